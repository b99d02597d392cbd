/*
 * Checks the embedded factory presets as text, as parsed values and as state loaded into a
 * processor, without rendering any audio. Both tests start from the catalogue's entries and fetch
 * each preset's XML from the binary's resources. The first holds every file to one exact line
 * layout, taken from the processor's own parameter order, then loads it and reads the parameters
 * back. The second leaves the processor out and compares the parsed values and modulation slots of
 * selected presets with a table. Changing the parameter set or order therefore means changing the
 * preset files and the counts here together.
 */
#include "presets/Catalogue.h"
#include "processor/OutsideXml.h"
#include "processor/ZelvaneAudioProcessor.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>

using namespace zelvane::presets;

namespace
{
// The six parameters every factory file leaves out, so that a factory load resets them.
const juce::StringArray omittedIds { "subRouting", "driveEnabled", "drivePosition",
                                     "filterEnabled", "lfoSyncBpm", "lfo1Retrig" };

// Resource names cannot hold dots, so "a.xml" is looked up as "a_xml". An unknown name gives an
// empty string, which the layout test rejects at its check for a final newline.
juce::String presetText (const Entry& entry)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (entry.xml.replaceCharacter ('.', '_').toRawUTF8(), size);
    return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
}

/** The parameter values of a factory preset, keyed by identifier. */
std::map<juce::String, double> presetValues (const Entry& entry)
{
    // Starts empty and stays so when the text does not parse, so a caller's at() then throws and
    // the test fails. If an id occurs twice, the later value wins.
    std::map<juce::String, double> values;
    const auto text = presetText (entry);
    if (const auto root = zelvane::parseOutsideXml (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        for (const auto* param : root->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

// Throws instead of returning null, so callers can use the reference unchecked; GoogleTest reports
// the exception as a failure. The match is exact, including case.
const Entry& entryNamed (const Catalogue& catalogue, const juce::String& name)
{
    for (const auto* entry : catalogue.allEntries())
        if (entry->displayName == name)
            return *entry;
    throw std::runtime_error ("no factory preset " + name.toStdString());
}

/** True when one of the four slots routes source to destination with an amount of that sign. */
bool routes (const std::map<juce::String, double>& values, int source, int destination, double sign = 1.0)
{
    // Slots count from 1, as in "mod1Source". The sign test is strict: an amount of 0.3 passes
    // with sign 1 and fails with -1, and an amount of 0 counts as no route with either.
    for (int slot = 1; slot <= 4; ++slot)
    {
        const juce::String n (slot);
        if ((int) values.at ("mod" + n + "Source") == source && (int) values.at ("mod" + n + "Dest") == destination
            && values.at ("mod" + n + "Amount") * sign > 0.0)
            return true;
    }
    return false;
}
} // namespace

TEST (FactoryPresetFiles, EveryFileListsTheSameParametersInLayoutOrderAndFormat)
{
    ZelvaneAudioProcessor processor;
    const auto catalogue = Catalogue::loadEmbeddedManifest();
    ASSERT_EQ (catalogue.totalCount(), 64);

    // Keeps the processor's order, so entry i here must be the parameter on line i + 2 of every
    // file.
    std::vector<juce::RangedAudioParameter*> listed;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (! omittedIds.contains (ranged->getParameterID()))
                listed.push_back (ranged);
    // Stops here on a mismatch, because the line indices below are built on 76 parameters.
    ASSERT_EQ (listed.size(), 76u);

    // Digits are needed on both sides of the point: "-6.0" passes, "-6" and "1e-3" do not.
    const std::regex floatText ("-?[0-9]+\\.[0-9]+");
    const std::regex integerText ("[0-9]+");
    // Fixes the two-space indent, the attribute order and the missing space before the slash as
    // well.
    const std::regex paramLine ("  <PARAM id=\"([A-Za-z0-9]+)\" value=\"([^\"]*)\"/>");

    for (const auto* entry : catalogue.allEntries())
    {
        SCOPED_TRACE (entry->xml.toStdString());
        const auto text = presetText (*entry);
        ASSERT_TRUE (text.endsWithChar ('\n'));
        EXPECT_FALSE (text.containsChar ('\r'));

        // The final newline is dropped first, as it would otherwise yield an empty 80th line. The
        // 79 left are two opening lines, 76 parameters at indices 2 to 77, and the closing tag at
        // 78.
        const auto lines = juce::StringArray::fromTokens (text.dropLastCharacters (1), "\n", "");
        ASSERT_EQ (lines.size(), 2 + 76 + 1);
        EXPECT_EQ (lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        EXPECT_EQ (lines[1], "<PARAMS>");
        EXPECT_EQ (lines[78], "</PARAMS>");

        for (std::size_t i = 0; i < listed.size(); ++i)
        {
            const auto line = lines[(int) i + 2].toStdString();
            std::smatch match;
            ASSERT_TRUE (std::regex_match (line, match, paramLine)) << line;
            EXPECT_EQ (juce::String (match[1].str()), listed[i]->getParameterID()) << line;

            const auto valueText = match[2].str();
            // Narrowed to float because the range's ends are floats: 0.7f is about 0.69999999, so
            // a double 0.7 would land above an end of 0.7f. Text that does not start with a number
            // throws here.
            const auto value = (float) std::stod (valueText);
            const auto& range = listed[i]->getNormalisableRange();
            // Parameters of any other type, such as choices and switches, are stored as unsigned
            // whole numbers.
            const bool isFloat = dynamic_cast<juce::AudioParameterFloat*> (listed[i]) != nullptr;
            EXPECT_TRUE (std::regex_match (valueText, isFloat ? floatText : integerText)) << line;
            EXPECT_GE (value, range.start) << line;
            EXPECT_LE (value, range.end) << line;
        }

        // Applied, every listed value is taken as it stands (nothing clamped or snapped) and the
        // six left out come back to their defaults.
        for (const auto& id : omittedIds)
            if (auto* parameter = processor.apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->getDefaultValue() > 0.5f ? 0.0f : 1.0f);

        // The six omitted parameters now sit away from their defaults (a normalised default above
        // 0.5 went to 0, any other to 1), so a load that failed to reset them would show below.
        const auto root = zelvane::parseOutsideXml (text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_NE (root, nullptr);
        processor.applyStateXml (*root);

        const auto values = presetValues (*entry);
        for (auto* parameter : listed)
        {
            const auto loaded = parameter->convertFrom0to1 (parameter->getValue());
            // The tolerance grows with the value to absorb float rounding through the 0 to 1
            // range: 0.001 at zero, about 20 at 20000.
            EXPECT_NEAR (loaded, values.at (parameter->getParameterID()), 1.0e-3 * (1.0 + std::abs (loaded)))
                << parameter->getParameterID();
        }
        for (const auto& id : omittedIds)
            EXPECT_EQ (processor.apvts.getParameter (id)->getValue(), processor.apvts.getParameter (id)->getDefaultValue()) << id;
    }
}

TEST (FactoryPresetFiles, FlagshipsSoundAsTheirSignaturesSay)
{
    const auto catalogue = Catalogue::loadEmbeddedManifest();
    // Plain enums, so the names convert to the int indices that the mod slots store.
    enum { velocity = 1, wheel = 3, pressure = 4, lfo = 5 };
    enum { cutoff = 1, drive = 2, osc1Dcw = 4, osc2Dcw = 5, osc2DetuneHz = 11 };

    struct Expectation
    {
        const char* preset;
        std::map<juce::String, double> values;
        // An empty list checks no routing; it does not claim that the preset has none.
        std::vector<std::pair<int, int>> routings; // (source, destination), positive amounts
    };

    const std::vector<Expectation> flagships {
        { "murk line", { { "osc2Detune", 5.0 }, { "filterCutoff", 700.0 }, { "drive", 4.0 }, { "subLevel", -6.0 },
                         { "filterModel", 0 } }, { { wheel, cutoff } } },
        { "constant beat", { { "detuneMode", 1 }, { "osc2DetuneHz", 2.5 }, { "filterCutoff", 760.0 }, { "drive", 3.0 },
                             { "subLevel", -9.0 } }, { { wheel, osc2DetuneHz } } },
        { "foundation sine", { { "subMode", 0 }, { "subLevel", 0.0 }, { "drive", 0.0 },
                               { "filterCutoff", 20000.0 }, { "glideTime", 0.04 }, { "noiseLevel", -90.0 } }, {} },
        { "concrete edge", { { "drive", 12.0 }, { "driveMode", 0 }, { "osc1Wave", 1 }, { "osc2Wave", 1 },
                             { "filterCutoff", 760.0 }, { "subLevel", -120.0 } }, {} },
        { "pulse well", { { "lfo1Rate", 4.0 }, { "lfo1Shape", 2 }, { "drive", 3.0 }, { "filterReso", 0.42 },
                          { "subLevel", -9.0 } }, { { lfo, cutoff } } },
        { "acid runner", { { "filterModel", 1 }, { "filterReso", 0.85 }, { "filterEnvAmount", 36.0 }, { "glideTime", 0.04 } },
          { { wheel, cutoff } } },
        { "glass cry", { { "glideTime", 0.06 }, { "osc2Detune", 3.0 }, { "filterCutoff", 3200.0 }, { "drive", 2.0 } },
          { { pressure, osc1Dcw } } },
        { "tide bed", { { "lfo1Rate", 0.1 }, { "ampAttack", 0.5 }, { "ampRelease", 1.0 }, { "subLevel", -9.0 } },
          { { lfo, cutoff }, { lfo, osc1Dcw } } },
    };

    for (const auto& flagship : flagships)
    {
        SCOPED_TRACE (flagship.preset);
        const auto& entry = entryNamed (catalogue, flagship.preset);
        EXPECT_TRUE (entry.flagship);
        const auto values = presetValues (entry);

        // Compares numbers parsed straight from the text, with no trip through a float parameter,
        // so the tolerance can be tight. Only the listed ids are checked, and one absent from the
        // file throws.
        for (const auto& [id, expected] : flagship.values)
            EXPECT_NEAR (values.at (id), expected, 1.0e-6) << id;
        for (const auto& [source, destination] : flagship.routings)
            EXPECT_TRUE (routes (values, source, destination)) << source << " -> " << destination;
    }

    // Velocity pushes the drive of the mid bass and the accent of the acid line.
    EXPECT_GT (presetValues (entryNamed (catalogue, "concrete edge")).at ("velToDrive"), 0.0);
    EXPECT_GT (presetValues (entryNamed (catalogue, "acid runner")).at ("velToFilterEnv"), 0.0);
    // Destination 3 has no name in the enum above, so its stored index is passed directly.
    EXPECT_TRUE (routes (presetValues (entryNamed (catalogue, "acid runner")), velocity, 3));
}
