// Loads the built Zelvane.vst3 bundle through the framework's VST3 hosting, the way a digital audio
// workstation does, and checks what a host sees: the module's description, the published
// parameters, audio for MIDI at several sample rates and block sizes, saved state, and the editor
// window opened, resized and closed by the host.
//
// Everything here runs on the main thread, which is the host's message thread; processBlock is
// called from it too, as an offline render would.

#include "support/MessagePump.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

// The SDK's interface headers, for the program list; they shadow a member in one constructor.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <map>
#include <set>

namespace
{
const juce::File bundle { juce::String (ZELVANE_VST3_BUNDLE) };
constexpr int numParameters = 82;

struct ProcessorParameter
{
    juce::String id, name;
};

// The processor's own parameter list, written at build time by zelvane_parameter_list.
std::vector<ProcessorParameter> readProcessorParameters()
{
    juce::StringArray lines;
    juce::File (juce::String (ZELVANE_PARAMETER_LIST_FILE)).readLines (lines);
    lines.removeEmptyStrings();

    std::vector<ProcessorParameter> parameters;
    for (const auto& line : lines)
        parameters.push_back ({ line.upToFirstOccurrenceOf ("\t", false, false),
                                line.fromFirstOccurrenceOf ("\t", false, false) });
    return parameters;
}

// The VST3 parameter id under which the framework's plug-in client publishes a string identifier
// (its default, host-compatible 31-bit hash), as the hosted parameter reports it.
juce::String hostIdFor (const juce::String& parameterId)
{
    return juce::String (juce::VST3ClientExtensions::convertJuceParameterId (parameterId, true));
}

// The plug-in's own parameters as a host lists them: without the bypass and the hidden MIDI
// controller parameters that the framework's VST3 client adds.
std::vector<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> result;
    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter() && ! parameter->getName (64).startsWith ("MIDI CC "))
            result.push_back (parameter);
    return result;
}

std::map<juce::String, float> valuesById (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, float> values;
    for (auto* parameter : ownParameters (plugin))
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            values[hosted->getParameterID()] = parameter->getValue();
    return values;
}

bool isDiscrete (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getNumSteps() > 1 && parameter.getNumSteps() <= 1000;
}

class HostedZelvane : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        formats = std::make_unique<juce::AudioPluginFormatManager>();
        formats->addFormat (new juce::VST3PluginFormat());

        descriptions = std::make_unique<juce::OwnedArray<juce::PluginDescription>>();
        formats->getFormat (0)->findAllTypesForFile (*descriptions, bundle.getFullPathName());
    }

    static void TearDownTestSuite()
    {
        descriptions.reset();
        formats.reset();
    }

    static std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
    {
        if (descriptions->isEmpty())
            return nullptr;

        juce::String error;
        auto instance = formats->createPluginInstance (*descriptions->getFirst(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    void SetUp() override
    {
        ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName() << " was not built";
        ASSERT_EQ (descriptions->size(), 1) << "the bundle should hold exactly one instrument";
    }

    static std::unique_ptr<juce::AudioPluginFormatManager> formats;
    static std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> descriptions;
};

std::unique_ptr<juce::AudioPluginFormatManager> HostedZelvane::formats;
std::unique_ptr<juce::OwnedArray<juce::PluginDescription>> HostedZelvane::descriptions;

//==============================================================================
TEST_F (HostedZelvane, ScanDescribesAnInstrumentFromOstrimel)
{
    const auto& description = *descriptions->getFirst();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Zelvane");
    EXPECT_EQ (description.descriptiveName, "Zelvane");
    EXPECT_EQ (description.manufacturerName, "Ostrimel");
    EXPECT_EQ (description.version, ZELVANE_VERSION);
    EXPECT_EQ (description.version, "0.2.34");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_TRUE (description.category.contains ("Instrument")) << description.category;
    EXPECT_TRUE (description.category.contains ("Synth")) << description.category;
}

TEST_F (HostedZelvane, InstanceHasOneStereoOutputAndNoAudioInput)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Zelvane");
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Out");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
}

// A host (and the format's own validator) lists the module's programs through its unit
// information: every program of every list needs a name to show.
TEST_F (HostedZelvane, EveryProgramHasAName)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    struct UnitInfoVisitor final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            if (auto* component = client.getIComponentPtr())
                component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo));
        }

        Steinberg::Vst::IUnitInfo* unitInfo = nullptr;
    } visitor;

    plugin->getExtensions (visitor);
    ASSERT_NE (visitor.unitInfo, nullptr) << "no unit information";
    const std::unique_ptr<Steinberg::Vst::IUnitInfo, void (*) (Steinberg::Vst::IUnitInfo*)>
        unitInfo (visitor.unitInfo, [] (Steinberg::Vst::IUnitInfo* info) { info->release(); });

    ASSERT_EQ (unitInfo->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (unitInfo->getProgramListInfo (0, list), Steinberg::kResultOk);
    ASSERT_EQ (list.programCount, 1);

    for (Steinberg::int32 program = 0; program < list.programCount; ++program)
    {
        Steinberg::Vst::String128 name {};
        ASSERT_EQ (unitInfo->getProgramName (list.id, program, name), Steinberg::kResultOk);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default")
            << "program " << program;
    }
}

// Hosts that scan without loading read the module's moduleinfo.json; its class identifiers carry
// the manufacturer code "Ostm" and the plug-in code "Zlvn".
TEST_F (HostedZelvane, ModuleInfoNamesTheComponentAndController)
{
    const auto file = bundle.getChildFile ("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (file.existsAsFile());

    // The file is JSON5-like (trailing commas), which the framework's strict parser rejects.
    auto text = file.loadFileAsString().removeCharacters (" \t\r\n");
    text = text.replace (",}", "}").replace (",]", "]");
    const auto info = juce::JSON::parse (text);
    ASSERT_TRUE (info.isObject()) << "moduleinfo.json does not parse";

    EXPECT_EQ (info["Name"].toString(), "Zelvane");
    EXPECT_EQ (info["Version"].toString(), "0.2.34");
    EXPECT_EQ (info["FactoryInfo"]["Vendor"].toString(), "Ostrimel");

    const auto codes = juce::String::toHexString ("OstmZlvn", 8, 0).toUpperCase();
    std::set<juce::String> categories;

    if (auto* classes = info["Classes"].getArray())
    {
        for (const auto& entry : *classes)
        {
            const auto category = entry["Category"].toString();
            categories.insert (category);
            EXPECT_TRUE (entry["CID"].toString().endsWith (codes)) << category << ": " << entry["CID"].toString();
            EXPECT_EQ (entry["Name"].toString(), "Zelvane") << category;
            EXPECT_EQ (entry["Vendor"].toString(), "Ostrimel") << category;
            EXPECT_EQ (entry["Version"].toString(), "0.2.34") << category;
        }
    }

    EXPECT_EQ (categories.count ("AudioModuleClass"), 1u);
    EXPECT_EQ (categories.count ("ComponentControllerClass"), 1u);
}

//==============================================================================
TEST_F (HostedZelvane, PublishesEveryProcessorParameterUnderItsIdentifier)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);

    const auto expected = readProcessorParameters();
    ASSERT_EQ ((int) expected.size(), numParameters) << "parameter list of the processor";

    std::map<juce::String, juce::String> hostedNames;
    for (auto* parameter : ownParameters (*plugin))
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            hostedNames[hosted->getParameterID()] = parameter->getName (1024);

    EXPECT_EQ ((int) hostedNames.size(), numParameters);

    std::set<juce::String> expectedIds;
    for (const auto& parameter : expected)
    {
        const auto id = hostIdFor (parameter.id);
        expectedIds.insert (id);

        const auto hosted = hostedNames.find (id);
        if (hosted == hostedNames.end())
            ADD_FAILURE() << "the host does not see " << parameter.id;
        else
            EXPECT_EQ (hosted->second, parameter.name) << parameter.id;
    }

    for (const auto& [id, name] : hostedNames)
        EXPECT_EQ (expectedIds.count (id), 1u) << "the host sees a parameter the processor does not list: " << name;

    // Identifiers other parts of the system address directly.
    for (auto id : { "osc1Wave", "filterCutoff", "mod1Source", "mod4Amount", "matrix4Curve" })
        EXPECT_EQ (hostedNames.count (hostIdFor (id)), 1u) << id;

    EXPECT_NE (plugin->getBypassParameter(), nullptr) << "the framework's client adds a bypass";
}

//==============================================================================
struct RenderCase
{
    double sampleRate;
    int maximumBlockSize;
    std::vector<int> blockSizes;   // cycled through; a host may send any size up to the maximum
};

void PrintTo (const RenderCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, blocks up to " << c.maximumBlockSize;
}

struct RenderStats
{
    bool allFinite = true;
    float peakWhileHeld = 0.0f;
    float peakOverall = 0.0f;
};

// Renders about 0.6 s: a note with velocity 100 held for 0.35 s (bent, with mod wheel and a legato
// second note on the way), then released.
RenderStats renderPhrase (juce::AudioPluginInstance& plugin, const RenderCase& c)
{
    const auto at = [&] (double seconds) { return (int64_t) (seconds * c.sampleRate); };
    const auto total = at (0.6);

    struct Event { int64_t time; juce::MidiMessage message; };
    const std::vector<Event> events {
        { at (0.0) + 3, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) },
        { at (0.1), juce::MidiMessage::pitchWheel (1, 12000) },
        { at (0.15), juce::MidiMessage::controllerEvent (1, 1, 90) },
        { at (0.2), juce::MidiMessage::noteOn (1, 67, (juce::uint8) 80) },
        { at (0.3), juce::MidiMessage::noteOff (1, 67) },
        { at (0.35), juce::MidiMessage::noteOff (1, 60) },
    };

    RenderStats stats;
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), c.maximumBlockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    size_t blockIndex = 0;

    for (int64_t start = 0; start < total; )
    {
        const auto size = (int) juce::jmin<int64_t> (c.blockSizes[blockIndex++ % c.blockSizes.size()], total - start);

        midi.clear();
        for (; nextEvent < events.size() && events[nextEvent].time < start + size; ++nextEvent)
            midi.addEvent (events[nextEvent].message, (int) (events[nextEvent].time - start));

        buffer.setSize (buffer.getNumChannels(), size, false, false, true);
        buffer.clear();
        plugin.processBlock (buffer, midi);

        const bool held = start >= at (0.05) && start + size <= at (0.35);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            for (int i = 0; i < size; ++i)
            {
                const auto sample = buffer.getSample (ch, i);
                if (! std::isfinite (sample))
                {
                    stats.allFinite = false;
                    continue;
                }
                stats.peakOverall = juce::jmax (stats.peakOverall, std::abs (sample));
                if (held)
                    stats.peakWhileHeld = juce::jmax (stats.peakWhileHeld, std::abs (sample));
            }
        }

        start += size;
    }

    return stats;
}

class HostedZelvaneRendering : public HostedZelvane,
                               public ::testing::WithParamInterface<RenderCase>
{
};

TEST_P (HostedZelvaneRendering, PlaysFiniteSoundForMidi)
{
    const auto& c = GetParam();
    auto plugin = createInstance (c.sampleRate, c.maximumBlockSize);
    ASSERT_NE (plugin, nullptr);

    plugin->enableAllBuses();
    plugin->prepareToPlay (c.sampleRate, c.maximumBlockSize);

    const auto stats = renderPhrase (*plugin, c);
    EXPECT_TRUE (stats.allFinite);
    EXPECT_GT (stats.peakWhileHeld, 1.0e-3f) << "a held note should sound";
    EXPECT_LT (stats.peakOverall, 8.0f);

    // Prepared a second time, as hosts do when the device changes, the same instance plays again.
    plugin->releaseResources();
    plugin->prepareToPlay (c.sampleRate, c.maximumBlockSize);
    const auto again = renderPhrase (*plugin, c);
    EXPECT_TRUE (again.allFinite);
    EXPECT_GT (again.peakWhileHeld, 1.0e-3f);

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, HostedZelvaneRendering, ::testing::Values (
    RenderCase { 44100.0, 512, { 512 } },
    RenderCase { 48000.0, 480, { 480, 1, 17, 128 } },
    RenderCase { 96000.0, 1024, { 1024, 333 } },
    RenderCase { 192000.0, 64, { 64, 63, 1 } },
    RenderCase { 22050.0, 4096, { 4096, 100 } },
    RenderCase { 44100.0, 1, { 1 } }));

//==============================================================================
// Sets every own parameter of the plug-in to a value away from its default, as host automation
// would, and processes a block so the processor picks the values up.
void setDistinctValues (juce::AudioPluginInstance& plugin)
{
    int index = 0;
    for (auto* parameter : ownParameters (plugin))
    {
        ++index;
        float value;

        if (isDiscrete (*parameter))
        {
            const auto steps = parameter->getNumSteps();
            const auto step = (index * 7 + 1) % steps;
            value = (float) step / (float) (steps - 1);
            if (std::abs (value - parameter->getDefaultValue()) < 1.0e-6f)
                value = (float) ((step + 1) % steps) / (float) (steps - 1);
        }
        else
        {
            value = 0.05f + 0.9f * (float) std::fmod (index * 0.618034, 1.0);
            if (std::abs (value - parameter->getDefaultValue()) < 0.01f)
                value = std::fmod (value + 0.3f, 1.0f);
        }

        parameter->setValue (value);
    }

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state;
}

TEST_F (HostedZelvane, StateRoundTripsThroughTheHost)
{
    auto edited = createInstance();
    ASSERT_NE (edited, nullptr);
    edited->prepareToPlay (48000.0, 512);
    const auto defaults = valuesById (*edited);

    setDistinctValues (*edited);
    const auto intended = valuesById (*edited);
    const auto saved = stateOf (*edited);
    ASSERT_GT (saved.getSize(), 0u);

    // A new instance, as after reopening a project.
    auto restored = createInstance();
    ASSERT_NE (restored, nullptr);
    restored->prepareToPlay (48000.0, 512);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto loaded = valuesById (*restored);

    ASSERT_EQ (loaded.size(), intended.size());
    int changedFromDefault = 0;
    for (auto* parameter : ownParameters (*restored))
    {
        const auto id = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter)->getParameterID();
        const auto name = parameter->getName (64);
        const auto tolerance = isDiscrete (*parameter) ? 1.0e-4f : 2.0e-3f;
        EXPECT_NEAR (loaded.at (id), intended.at (id), tolerance) << name;
        if (std::abs (loaded.at (id) - defaults.at (id)) > 1.0e-4f)
            ++changedFromDefault;
    }
    EXPECT_EQ (changedFromDefault, (int) loaded.size()) << "every parameter should come back edited";

    // Saving the restored instance and loading that into a third gives the same values again.
    const auto resaved = stateOf (*restored);
    auto third = createInstance();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (resaved.getData(), (int) resaved.getSize());
    const auto reloaded = valuesById (*third);
    for (const auto& [id, value] : loaded)
        EXPECT_NEAR (reloaded.at (id), value, 1.0e-6f) << id;

    // The edited instance, reset to its own saved state after further edits, returns to it.
    for (auto* parameter : ownParameters (*edited))
        parameter->setValue (parameter->getDefaultValue());
    edited->setStateInformation (saved.getData(), (int) saved.getSize());
    for (const auto& [id, value] : valuesById (*edited))
        EXPECT_NEAR (value, loaded.at (id), 1.0e-6f) << id;
}

// The host's state blob wraps the plug-in component's own bytes; these are damaged inside an
// otherwise valid wrapper so that they reach the processor.
juce::MemoryBlock withDamagedComponentState (const juce::MemoryBlock& state,
                                            const std::function<void (juce::MemoryBlock&)>& damage)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return {};

    auto* component = xml->getChildByName ("IComponent");
    if (component == nullptr)
        return {};

    juce::MemoryBlock bytes;
    bytes.fromBase64Encoding (component->getAllSubText());
    damage (bytes);
    component->deleteAllTextElements();
    component->addTextElement (bytes.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

TEST_F (HostedZelvane, DamagedStateLeavesTheSoundAsItWas)
{
    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 256);
    setDistinctValues (*plugin);
    const auto good = stateOf (*plugin);
    const auto before = valuesById (*plugin);

    const std::vector<std::pair<const char*, std::function<void (juce::MemoryBlock&)>>> damages {
        { "truncated to half", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() / 2); } },
        { "emptied", [] (juce::MemoryBlock& b) { b.reset(); } },
        { "overwritten with noise", [] (juce::MemoryBlock& b)
          {
              juce::Random random (1234);
              for (size_t i = 0; i < b.getSize(); ++i)
                  b[i] = (char) random.nextInt (256);
          } },
        { "body corrupted", [] (juce::MemoryBlock& b)
          {
              for (size_t i = b.getSize() / 3; i < b.getSize(); i += 7)
                  b[i] = (char) 0xff;
          } },
    };

    for (const auto& [what, damage] : damages)
    {
        const auto damaged = withDamagedComponentState (good, damage);
        ASSERT_GT (damaged.getSize(), 0u) << what;
        plugin->setStateInformation (damaged.getData(), (int) damaged.getSize());

        for (const auto& [id, value] : valuesById (*plugin))
            EXPECT_NEAR (value, before.at (id), 1.0e-4f) << what << ": " << id;
    }

    // Garbage that is not even a host blob is ignored too.
    const char junk[] = "not a saved state";
    plugin->setStateInformation (junk, (int) sizeof (junk));

    const auto stats = renderPhrase (*plugin, { 44100.0, 256, { 256 } });
    EXPECT_TRUE (stats.allFinite);
}

TEST_F (HostedZelvane, EditorOpensAtItsSizeAndSnapsAHostResize)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "no display to open the editor on (scripts/test runs under Xvfb)";

    auto plugin = createInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    // Shown in a window of the host's, which attaches the plug-in's view.
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    zelvane::test::pumpMessagesFor (200);
    EXPECT_EQ (editor->getWidth(), 1332);
    EXPECT_EQ (editor->getHeight(), 900);
    EXPECT_TRUE (editor->isResizable());

    // The host proposes a size between two scales: the plug-in settles on the nearer one.
    editor->setSize (1400, 950);
    EXPECT_TRUE (zelvane::test::pumpMessagesUntil ([&] { return editor->getWidth() == 1332 && editor->getHeight() == 900; }, 3000))
        << editor->getWidth() << " x " << editor->getHeight();

    // Closing the window leaves an instrument that still plays. The framework's host-side X11
    // embedding answers a resize with an asynchronous call on itself, so the window's events are
    // let settle before it goes.
    zelvane::test::pumpMessagesFor (300);
    editor = nullptr;
    const auto stats = renderPhrase (*plugin, { 48000.0, 512, { 512 } });
    EXPECT_TRUE (stats.allFinite);
    EXPECT_GT (stats.peakWhileHeld, 0.0f);
}

} // namespace
