/*
 * Mounts a size-limited tmpfs on a temporary folder and can fill it to an exact amount of free
 * space. The constructor records whether the mount worked, and both the destructor and fillLeaving
 * depend on that flag, so nothing is unmounted or filled on the ordinary disk beneath.
 */
#include "support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace zelvane::test
{
SmallDisk::SmallDisk (size_t sizeBytes)
{
    const auto options = "size=" + std::to_string (sizeBytes);
    const auto path = folder.get().getFullPathName();

    if (::mount ("tmpfs", path.toRawUTF8(), "tmpfs", 0, options.c_str()) == 0)
        mounted = true;
    else
        whyNot = "a small disk could not be mounted on " + path + ": " + juce::String (std::strerror (errno));
}

SmallDisk::~SmallDisk()
{
    // Runs before the folder member is destroyed, so the mount is gone when the folder is removed.
    // MNT_DETACH detaches it even while files on it are open.
    if (mounted)
        ::umount2 (folder.get().getFullPathName().toRawUTF8(), MNT_DETACH);
}

size_t SmallDisk::pageBytes()
{
    return (size_t) ::sysconf (_SC_PAGESIZE);
}

size_t SmallDisk::freeBytes() const
{
    struct statvfs disk {};

    if (::statvfs (folder.get().getFullPathName().toRawUTF8(), &disk) != 0)
        return 0;

    return (size_t) disk.f_bavail * (size_t) disk.f_frsize;
}

bool SmallDisk::fillLeaving (size_t wantedFree)
{
    if (! mounted)
        return false;

    const auto filler = (folder / "filler").getFullPathName();
    const auto descriptor = ::open (filler.toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);

    if (descriptor < 0)
        return false;

    // Page by page until the disk refuses, then as much given back as is to be left free.
    const std::vector<char> page (pageBytes(), 'f');

    while (::write (descriptor, page.data(), page.size()) > 0)
    {
    }

    // A full 65536-byte file with 8192 wanted free is cut to 57344. Wanting more than the file
    // holds makes kept negative, and the call returns false.
    const auto size = ::lseek (descriptor, 0, SEEK_END);
    const auto kept = size - (off_t) wantedFree;
    const auto truncated = kept >= 0 && ::ftruncate (descriptor, kept) == 0;
    ::close (descriptor);

    return truncated && freeBytes() == wantedFree;
}
} // namespace zelvane::test
