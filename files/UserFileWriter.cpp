#include "files/UserFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelvane::files
{
namespace
{
/** A hidden file of a short name, not there yet, in the folder of the file given. The name owes
    nothing to the target's, so any name the folder takes for the target leaves room for it; its
    extension is none of the program's files'. */
juce::File hiddenFileBeside (const juce::File& target)
{
    const auto stem = ".saving-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    return target.getParentDirectory().getNonexistentChildFile (stem, ".tmp", false);
}

/** Writes every byte, or says why not. A write may take fewer bytes than it was given without an
    error of its own (the last free page of a disk); the rest is written again, and the system
    then gives its reason for stopping. */
juce::Result writeAll (juce::FileOutputStream& out, const char* bytes, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto before = out.getPosition();

        if (out.write (bytes, numBytes))
            return juce::Result::ok();

        if (out.getStatus().failed())
            return out.getStatus();

        const auto written = (size_t) (out.getPosition() - before);

        if (written == 0)
            return juce::Result::fail ("writing stopped part way.");

        bytes += written;
        numBytes -= written;
    }

    return juce::Result::ok();
}
} // namespace

juce::Result writeUserFile (const juce::File& target, const void* data, size_t numBytes)
{
    if (target.isDirectory())
        return juce::Result::fail ("a folder of that name is in the way.");

    if (! target.getParentDirectory().isDirectory())
        return juce::Result::fail ("its folder does not exist.");

    // The temporary file deletes itself unless it replaced the target.
    const juce::TemporaryFile temporary (target, hiddenFileBeside (target));

    {
        // Unbuffered: each write reports what the system took, where a buffered stream's flush
        // would pass a short write over in silence.
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (! out.openedOk())
            return out.getStatus();

        if (auto written = writeAll (out, static_cast<const char*> (data), numBytes); written.failed())
            return written;

        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();
    }

    // One rename puts the new file in the old one's place: a reader sees the one or the other,
    // never a mix. This is also where a name longer than the file system takes is refused.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail (std::strerror (errno));

    return juce::Result::ok();
}
} // namespace zelvane::files
