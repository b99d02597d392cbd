/*
 * Maps preset names to files in the user's folder, and writes, checks and reads those files. A
 * name is sanitised before it becomes a path, while the name as typed travels inside the document
 * as displayName and comes back on reading. Reading passes through ever narrower checks: the kind
 * and size of the file, XML, the root tag, then at least one known parameter. Failures come back
 * as sentences for the user, with long names shortened by nameForMessage.
 */
#include "presets/UserPresetFiles.h"

#include "files/UserFileReader.h"
#include "files/UserFileWriter.h"
#include "processor/OutsideXml.h"

#include <cwctype>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <locale.h>
 #if JUCE_MAC || JUCE_BSD
  #include <xlocale.h>
 #endif
#endif

namespace zelvane::presets
{
namespace
{
const char* const productFolderName = "Zelvane";
const char* const userFolderName = "User";
const char* const presetExtension = ".xml";
const char* const parameterStateTag = "PARAMS";

/** Letters and digits of every script. The C library's classification follows the global locale,
    which is "C" in a plug-in or a program that never sets it, and there every non-ASCII letter
    would count as a symbol; so the character is asked of a UTF-8 locale of our own. */
bool isLetterOrDigit (juce::juce_wchar character)
{
    // ASCII needs no locale, and the cast to char loses nothing below 0x80.
    if (character < 0x80)
        return juce::CharacterFunctions::isLetterOrDigit ((char) character);

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // Built once, on the first non-ASCII character, and kept for the life of the program. The
    // names are tried in turn because systems differ in which they offer; newlocale gives null for
    // one it lacks.
    static const locale_t unicodeLocale = []
    {
        for (const auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8" })
            if (auto locale = newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr))
                return locale;

        return (locale_t) nullptr;
    }();

    if (unicodeLocale != (locale_t) nullptr)
        return iswalnum_l ((wint_t) character, unicodeLocale) != 0;
   #endif

    // Reached where no such locale was found or the platform has no branch above; the answer then
    // follows the global locale.
    return std::iswalnum ((wint_t) character) != 0;
}

bool isKeptInFileName (juce::juce_wchar character)
{
    // Path separators are not in this set, so a name such as "a/b" cannot reach into another
    // folder.
    return isLetterOrDigit (character) || character == ' ' || character == '-' || character == '.'
        || character == '_';
}
} // namespace

juce::File getProductDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (productFolderName);
}

juce::File getUserPresetFolder()
{
    return getProductDataFolder().getChildFile (userFolderName);
}

juce::String sanitisePresetFileName (const juce::String& presetName)
{
    const auto trimmed = presetName.trim();

    // A blank name would otherwise leave a file name of nothing but the extension.
    if (trimmed.isEmpty())
        return "preset";

    juce::String fileName;
    // Enough for the whole result: a replaced character becomes a one-byte "_", so the text never
    // grows.
    fileName.preallocateBytes (trimmed.getNumBytesAsUTF8());

    for (auto pointer = trimmed.getCharPointer(); ! pointer.isEmpty();)
    {
        const auto character = pointer.getAndAdvance();
        fileName += isKeptInFileName (character) ? juce::String::charToString (character) : juce::String ("_");
    }

    // Dots at the start would hide the file on Unix-like systems. For "..a" the lengths 3 and 1
    // give 2 leading dots, so the result is "__a"; dots further in stay.
    const auto leadingDots = fileName.length() - fileName.trimCharactersAtStart (".").length();
    return juce::String::repeatedString ("_", leadingDots) + fileName.substring (leadingDots);
}

juce::String nameForMessage (const juce::String& name)
{
    const auto length = name.length();

    if (length <= maxNameLengthInMessages)
        return name;

    // One character goes to the ellipsis; the end, which carries the extension, keeps the odd one.
    constexpr int kept = maxNameLengthInMessages - 1;
    // With a limit of 10, kept is 9: 4 characters from the start, the ellipsis and 5 from the end
    // make 10 again.
    constexpr int start = kept / 2;
    return name.substring (0, start) + juce::String::charToString (0x2026) + name.substring (length - (kept - start));
}

juce::String pathForMessage (const juce::File& file)
{
    const auto separator = juce::File::getSeparatorString();
    // Each folder name is shortened on its own, so the path keeps its depth. A leading separator
    // yields an empty first part, which puts it back when the parts are joined.
    auto parts = juce::StringArray::fromTokens (file.getFullPathName(), separator, {});

    for (auto& part : parts)
        part = nameForMessage (part);

    return parts.joinIntoString (separator);
}

//==============================================================================
UserPresetFiles::UserPresetFiles (juce::File presetFolder, FolderOpener folderOpener)
    : folder (std::move (presetFolder)), opener (std::move (folderOpener))
{
    // A caller may pass its own opener; an empty one is replaced here, so revealFolder can call it
    // without a test.
    if (! opener)
    {
        opener = [] (const juce::File& toShow)
        {
           #if JUCE_LINUX || JUCE_BSD
            // The desktop's file browser for the folder itself (through xdg-open).
            return toShow.startAsProcess();
           #else
            // This call returns nothing, so success is reported whatever the desktop does.
            toShow.revealToUser();
            return true;
           #endif
        };
    }
}

juce::Result UserPresetFiles::createFolder() const
{
    if (folder.isDirectory())
        return juce::Result::ok();

    const auto created = folder.createDirectory();

    // Looks at the folder again rather than relying on the result alone, since the later write
    // needs it to be there.
    if (created.failed() || ! folder.isDirectory())
        return juce::Result::fail ("The preset folder " + pathForMessage (folder) + " could not be created.");

    return juce::Result::ok();
}

juce::File UserPresetFiles::fileForPreset (const juce::String& presetName) const
{
    // The extension is added after sanitising, so "murk.v2" becomes "murk.v2.xml". Different names
    // can share one file, which is why callers check before they replace.
    return folder.getChildFile (sanitisePresetFileName (presetName) + presetExtension);
}

juce::Result UserPresetFiles::writePresetFile (const juce::File& target, const juce::XmlElement& state,
                                               const juce::String& displayName)
{
    // Works on a copy, so the caller's state does not gain the displayName attribute.
    juce::XmlElement document (state);
    document.setAttribute ("displayName", displayName);
    const auto text = document.toString();  // declaration, UTF-8, CR LF line ends
    // Points into text, which must therefore live until the write is done. The size counts the
    // terminating null, hence the 1 taken off below: "abc" has size 4 and 3 bytes are written.
    const auto utf8 = text.toUTF8();

    if (auto written = files::writeUserFile (target, utf8.getAddress(), utf8.sizeInBytes() - 1); written.failed())
        return juce::Result::fail ("The preset could not be saved to " + pathForMessage (target) + ": "
                                   + written.getErrorMessage());

    return juce::Result::ok();
}

PresetFileContent UserPresetFiles::readPresetFile (const juce::File& file, const ParameterFilter& isKnownParameter)
{
    PresetFileContent content;
    // Moves content out, so each use must return at once; the state is cleared so that a refusal
    // never hands over a document.
    const auto refuse = [&content, &file] (const juce::String& why)
    {
        content.result = juce::Result::fail ("\"" + nameForMessage (file.getFileName()) + "\" was not loaded: " + why);
        content.state.reset();
        return std::move (content);
    };

    // The chooser lists a named pipe or a link to a device like any other file: read, the one
    // would wait for a writer for ever and the other might never end.
    const auto read = files::readUserFile (file, maxPresetFileBytes);

    // Every outcome is listed and there is no default, so a compiler can warn when a new one is
    // added.
    switch (read.outcome)
    {
        case files::UserFileRead::Outcome::read:        break;
        case files::UserFileRead::Outcome::tooLarge:    return refuse ("it is too large to be a preset.");
        case files::UserFileRead::Outcome::notRegular:
        case files::UserFileRead::Outcome::brokenLink:
        case files::UserFileRead::Outcome::missing:
        case files::UserFileRead::Outcome::unreadable:  return refuse (files::describeUserFileOutcome (read.outcome));
    }

    auto root = parseOutsideXml (read.bytes.getData(), read.bytes.getSize());

    if (root == nullptr)
        return refuse ("it is not valid XML text in UTF-8.");

    if (! root->hasTagName (parameterStateTag))
        return refuse ("it is not a preset.");

    bool namesAParameter = false;

    // One known id is enough, and unknown ones stay in the state. Without a filter no id counts as
    // known, so the file is refused.
    for (auto* child : root->getChildWithTagNameIterator ("PARAM"))
        if (isKnownParameter != nullptr && isKnownParameter (child->getStringAttribute ("id")))
            namesAParameter = true;

    if (! namesAParameter)
        return refuse ("it holds no setting of this instrument.");

    // Has to be read before root is moved away below. A displayName that is present but empty is
    // kept as it is; only an absent one falls back to the file name.
    content.name = root->hasAttribute ("displayName") ? root->getStringAttribute ("displayName")
                                                      : file.getFileNameWithoutExtension();
    content.state = std::move (root);
    return content;
}

juce::Result UserPresetFiles::revealFolder() const
{
    // The folder may not exist before the first save, and the opener needs something to show.
    if (auto created = createFolder(); created.failed())
        return created;

    if (! opener (folder))
        return juce::Result::fail ("The preset folder " + pathForMessage (folder) + " could not be shown.");

    return juce::Result::ok();
}
} // namespace zelvane::presets
