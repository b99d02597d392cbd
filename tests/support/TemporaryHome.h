#pragma once

#include "support/TemporaryFolder.h"

#include <cstdlib>

namespace zelvane::test
{
/** Points HOME, and with it the settings file and the user presets in ~/.config/Zelvane, at a
    fresh temporary folder while it lives; the previous HOME comes back when it goes. */
class TemporaryHome
{
public:
    TemporaryHome() : previous (std::getenv ("HOME"))
    {
        ::setenv ("HOME", folder.get().getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome() { ::setenv ("HOME", previous.toRawUTF8(), 1); }

    /** HOME as it was before, where the tests' own home folder is. */
    const juce::String& previousHome() const noexcept { return previous; }

    juce::File operator/ (const juce::String& relativePath) const { return folder / relativePath; }

    TemporaryHome (const TemporaryHome&) = delete;
    TemporaryHome& operator= (const TemporaryHome&) = delete;

private:
    TemporaryFolder folder;
    juce::String previous;
};
} // namespace zelvane::test
