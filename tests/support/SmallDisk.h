#pragma once

#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

namespace zelvane::test
{
/** A small disk of its own for a test: a memory file system (tmpfs) of the given size mounted on
    a fresh temporary folder, unmounted and removed when the object goes. Mounting takes the right
    to mount (root); where that is missing the disk is not mounted and whyNotMounted() says why,
    for a test to skip with. Linux only. Test thread. */
class SmallDisk
{
public:
    /** sizeBytes is rounded up to whole pages by the system. */
    explicit SmallDisk (size_t sizeBytes);
    ~SmallDisk();

    bool isMounted() const noexcept { return mounted; }
    const juce::String& whyNotMounted() const noexcept { return whyNot; }

    const juce::File& get() const noexcept { return folder.get(); }
    juce::File operator/ (const juce::String& relativePath) const { return folder / relativePath; }

    /** Fills the disk with a file of its own ("filler", not hidden) until no more than freeBytes
        are left, a multiple of the page size; true when exactly that much is free. */
    bool fillLeaving (size_t freeBytes);

    /** Bytes still free for files. */
    size_t freeBytes() const;

    /** The size of a page, in which the disk hands out its space. */
    static size_t pageBytes();

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;

private:
    TemporaryFolder folder;
    bool mounted = false;
    juce::String whyNot;
};
} // namespace zelvane::test
