/*
 * Exercises how the processor saves, loads and applies its state: the binary blob, the XML inside
 * it, the controller map, the preset information and the edited flag. A shared fixture prepares
 * one processor at 48 kHz, and its helpers change parameters or render a block of MIDI, since
 * controllers and note changes act only while audio is rendered. A typical test puts the processor
 * in a known state, loads good or damaged data, and then compares saved bytes, parameter values or
 * rendered samples. Extra processors serve as fresh receivers or as an undisturbed reference.
 */
#include "processor/ZelvaneAudioProcessor.h"
#include "tests/support/ProcessorRender.h"
#include "tests/support/StateBlobs.h"
#include "processor/OutsideXml.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace zelvane::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

// Strips the 8 header bytes and the single closing zero byte, so a 109-byte block yields 100 bytes
// of text. The block must hold at least 9 bytes, or the length goes negative.
juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

// Builds a complete blob from child elements alone, so a test spells out only the part it cares
// about. Passing another root tests how a foreign document is treated.
juce::MemoryBlock wrapParams (const juce::String& children, const juce::String& root = "PARAMS")
{
    return wrapStateText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + root + ">" + children + "</" + root + ">");
}

// GoogleTest builds a new fixture for each test, so no parameter, map entry or held note leaks
// from one test to the next.
class ProcessorState : public ::testing::Test
{
protected:
    void SetUp() override { zelvane::test::prepareProcessor (processor, sampleRate, blockSize); }

    // Places the messages at sample 0 of one 256-sample block. An empty list still renders a
    // block, which is how tests let work deferred to the audio callback take place.
    void play (std::vector<juce::MidiMessage> messages)
    {
        std::vector<zelvane::test::TimedMidi> events;
        for (auto& message : messages)
            events.push_back ({ 0, message });
        zelvane::test::renderProcessor (processor, events, blockSize, blockSize);
    }

    // Reads the plain value, not the 0 to 1 one. The id must exist, because the tree returns a
    // null pointer for an unknown id and this dereferences it.
    float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }
    void set (const char* id, float plain) { zelvane::test::setParameter (processor, id, plain); }

    /** Gives the processor a state that differs from a fresh one in every kind of field. */
    void makeEverythingNonDefault()
    {
        set ("filterCutoff", 1234.5f);
        set ("osc1Wave", 5.0f);
        set ("legato", 1.0f);
        set ("ampRelease", 1.5f);
        set ("mod3Amount", -0.75f);
        processor.beginMidiLearn ("drive");
        // The first controller to arrive while a learn is pending gets bound, so each learn needs
        // its own rendered block. This one ties controller 20 to drive, and the next ties
        // controller 7 to filterReso.
        play ({ juce::MidiMessage::controllerEvent (1, 20, 0) });
        processor.beginMidiLearn ("filterReso");
        play ({ juce::MidiMessage::controllerEvent (1, 7, 0) });
        // Setting the preset information clears the edited flag, so the parameter change that
        // raises it again has to come afterwards.
        processor.setPresetInfo ("Glass Pad", "factory:glass_pad.xml");
        set ("outputGain", -3.0f); // marks the preset edited
    }

    ZelvaneAudioProcessor processor;
};
} // namespace

TEST_F (ProcessorState, BlobLayout)
{
    processor.setPresetInfo ("Bass", "user:/tmp/Bass.xml");
    const auto block = saveState (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Stops the test here if the block is too short, since the reads below assume a header, some
    // text and a terminator.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The length field counts the text only. Of the 9 bytes left out, 8 are the header and 1 is
    // the closing zero.
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    ASSERT_EQ (xml->getNumChildElements(), 83); // 82 PARAM, no MIDILEARN with an empty map, UISTATE

    // One PARAM per parameter, in the tree's own order.
    juce::StringArray savedIds, parameterIds;
    // Indices 0 to 81 are the parameters, which leaves index 82 for UISTATE.
    for (int index = 0; index < 82; ++index)
    {
        const auto* param = xml->getChildElement (index);
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getNumAttributes(), 2);
        EXPECT_EQ (param->getAttributeName (0), "id");
        EXPECT_EQ (param->getAttributeName (1), "value");
        savedIds.add (param->getStringAttribute ("id"));
        // Compares with the live tree position by position, so a save that reordered the
        // parameters fails here even if it lost none.
        EXPECT_EQ (param->getStringAttribute ("id"), processor.apvts.state.getChild (index).getProperty ("id").toString());
    }
    for (auto* parameter : processor.getParameters())
        parameterIds.add (dynamic_cast<juce::RangedAudioParameter*> (parameter)->paramID);
    // Both lists are sorted because the processor's parameter order need not match the tree's.
    // Equal lists then mean that nothing is missing, doubled or extra.
    savedIds.sort (false);
    parameterIds.sort (false);
    EXPECT_EQ (savedIds, parameterIds);

    // The fallback of -1 keeps a missing attribute from passing as the expected 0.
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "osc1Wave")->getDoubleAttribute ("value", -1.0), 0.0);
    EXPECT_DOUBLE_EQ (xml->getChildByAttribute ("id", "filterCutoff")->getDoubleAttribute ("value"), 20000.0);
    EXPECT_EQ (xml->getChildByName ("MIDILEARN"), nullptr);

    const auto* ui = xml->getChildByName ("UISTATE");
    ASSERT_NE (ui, nullptr);
    ASSERT_EQ (ui->getNumAttributes(), 4);
    // Attribute order matters because other tests compare saved states byte for byte and search
    // for whole UISTATE elements as text.
    const char* order[] { "presetName", "presetSource", "presetDirty", "activeView" };
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ (ui->getAttributeName (index), order[index]);
    EXPECT_EQ (ui->getStringAttribute ("presetName"), "Bass");
    EXPECT_EQ (ui->getStringAttribute ("presetDirty"), "0");
    EXPECT_EQ (ui->getStringAttribute ("activeView"), "0");

    // An empty name and source leave their attributes out.
    ZelvaneAudioProcessor fresh;
    const auto freshXml = juce::parseXML (textOf (saveState (fresh)));
    const auto* freshUi = freshXml->getChildByName ("UISTATE");
    // The two that remain are presetDirty and activeView, which are written even at their zero
    // values.
    EXPECT_EQ (freshUi->getNumAttributes(), 2);
    EXPECT_FALSE (freshUi->hasAttribute ("presetName"));
}

TEST_F (ProcessorState, SaveLoadSaveIsIdentical)
{
    makeEverythingNonDefault();
    // activeView is only ever carried from a loaded state to the next save.
    auto withView = juce::parseXML (textOf (saveState (processor)));
    // Editing the saved XML is how this test gets a view number into the processor: 3 goes in
    // through the load and has to come out in the next save.
    withView->getChildByName ("UISTATE")->setAttribute ("activeView", 3);
    juce::MemoryBlock seeded;
    juce::AudioProcessor::copyXmlToBinary (*withView, seeded);
    loadState (processor, seeded);

    // Taken after a load, so the comparison below covers a state that has already been through one
    // round trip.
    const auto first = saveState (processor);
    const auto firstText = textOf (first);
    // Entries come out in controller order, not in the order learned: 20 was learned first, yet 7
    // is written first.
    EXPECT_TRUE (firstText.contains ("<MIDILEARN><MAP cc=\"7\" param=\"filterReso\"/><MAP cc=\"20\" param=\"drive\"/></MIDILEARN>"));
    EXPECT_TRUE (firstText.contains ("<UISTATE presetName=\"Glass Pad\" presetSource=\"factory:glass_pad.xml\" presetDirty=\"1\" activeView=\"3\"/>"));

    ZelvaneAudioProcessor other;
    loadState (other, first);
    // Compares whole blobs, so a difference in number formatting, attribute order or child order
    // fails as well as a changed value.
    EXPECT_EQ (saveState (other), first);
    EXPECT_EQ (other.getPresetName(), "Glass Pad");
    EXPECT_EQ (other.getPresetSource(), "factory:glass_pad.xml");
    EXPECT_TRUE (other.isPresetDirty());
    // A tolerance is needed because the value passes through the normalised 0 to 1 form and may
    // come back slightly rounded.
    EXPECT_NEAR (other.apvts.getRawParameterValue ("filterCutoff")->load(), 1234.5f, 0.01f);
    EXPECT_EQ (other.apvts.getRawParameterValue ("osc1Wave")->load(), 5.0f);

    // The loaded map drives the same parameters.
    zelvane::test::prepareProcessor (other, sampleRate, blockSize);
    // Controller value 127 is the top of its range, so it must land on drive's maximum of 24.
    zelvane::test::renderProcessor (other, { { 0, juce::MidiMessage::controllerEvent (1, 20, 127) } }, blockSize, blockSize);
    EXPECT_EQ (other.apvts.getRawParameterValue ("drive")->load(), 24.0f);

    // The tree never keeps the bookkeeping children, so a later save holds one of each.
    EXPECT_FALSE (other.apvts.state.getChildWithName ("UISTATE").isValid());
    EXPECT_FALSE (other.apvts.state.getChildWithName ("MIDILEARN").isValid());
    EXPECT_EQ (other.apvts.state.getType().toString(), "PARAMS");
}

TEST_F (ProcessorState, ALaterSaveShowsTheChangedPresetAndMap)
{
    makeEverythingNonDefault();
    // Loading its own save first means the processor has already taken in a UISTATE and a
    // MIDILEARN. The changes below must replace those, not add to them.
    loadState (processor, saveState (processor));

    processor.setPresetInfo ("Other", "user:/x/Other.xml");
    processor.beginMidiLearn ("drive");
    play ({ juce::MidiMessage::controllerEvent (1, 33, 0) });

    ZelvaneAudioProcessor reloaded;
    loadState (reloaded, saveState (processor));
    const auto xml = juce::parseXML (textOf (saveState (reloaded)));

    EXPECT_EQ (reloaded.getPresetName(), "Other");
    EXPECT_FALSE (reloaded.isPresetDirty());
    const auto* map = xml->getChildByName ("MIDILEARN");
    ASSERT_NE (map, nullptr);
    EXPECT_EQ (map->getNumChildElements(), 3); // 7, 20 and 33 (20 and 33 both drive "drive")

    // Looking children up by name finds only the first match, so duplicates are counted by walking
    // all children.
    int uiStates = 0, maps = 0;
    for (auto* child : xml->getChildIterator())
    {
        uiStates += child->hasTagName ("UISTATE") ? 1 : 0;
        maps += child->hasTagName ("MIDILEARN") ? 1 : 0;
    }
    EXPECT_EQ (uiStates, 1);
    EXPECT_EQ (maps, 1);
}

TEST_F (ProcessorState, BadBlobsChangeNothing)
{
    makeEverythingNonDefault();
    // A held note makes a wrongly accepted load audible even where the saved state would look the
    // same.
    play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });
    const auto before = saveState (processor);

    // Takes the block by value, so patching the length leaves the caller's copy alone. Element 1
    // of the 32-bit view is bytes 4 to 7, the little-endian length.
    auto withLength = [] (juce::MemoryBlock block, juce::uint32 length)
    {
        static_cast<juce::uint32*> (block.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return block;
    };

    // Its cutoff of 100 differs from the 1234.5 set above, so a damaged variant that got through
    // would change the saved state.
    const auto good = wrapParams ("<PARAM id=\"filterCutoff\" value=\"100\"/>");
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[3] = '?';

    struct Case { const char* name; juce::MemoryBlock data; };
    // The cases fail at successive stages: too few bytes for a header, a wrong magic, an unusable
    // length, and then text that is not a complete XML document. The length 0x80000010 is negative
    // when read as a signed 32-bit number.
    const std::vector<Case> cases {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "length zero", withLength (good, 0) },
        { "length with its sign bit set", withLength (good, 0x80000010u) },
        { "unparsable text", wrapStateText ("<PARAMS><PARAM id=") },
        { "plain text", wrapStateText ("hello") },
        { "only a declaration", wrapStateText ("<?xml version=\"1.0\"?>") },
        { "random bytes", juce::MemoryBlock ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10) },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        loadState (processor, testCase.data);
        EXPECT_EQ (saveState (processor), before);
    }

    // A null pointer with a positive size must be refused before any byte is read.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (saveState (processor), before);

    // Not even the held note is dropped.
    play ({});
    // Held notes are dropped only at the block after a load, so the empty block just played is
    // what makes this check meaningful.
    EXPECT_EQ (processor.engine.currentNote, 60);
}

TEST_F (ProcessorState, NonFiniteValuesTakeTheDefault)
{
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, and -1e400 overflows
    // even a double. Checking only the spelling, or only the double, would let one of them
    // through.
    const char* badValues[] { "nan", "NaN", "inf", "-inf", "1e39", "-1e400" };

    for (const auto* badValue : badValues)
    {
        SCOPED_TRACE (badValue);
        // Each parameter is moved off its default first. Otherwise, ignoring the bad value and
        // keeping the old one would look the same as taking the default.
        set ("filterCutoff", 500.0f);
        set ("octave", 4.0f);
        set ("ampAttack", 2.0f);
        loadState (processor, wrapParams (juce::String ("<PARAM id=\"filterCutoff\" value=\"") + badValue + "\"/>"
                                     + "<PARAM id=\"octave\" value=\"" + badValue + "\"/>"
                                     + "<PARAM id=\"ampAttack\" value=\"" + badValue + "\"/>"));
        EXPECT_EQ (raw ("filterCutoff"), 20000.0f);
        EXPECT_EQ (raw ("octave"), 2.0f);
        EXPECT_NEAR (raw ("ampAttack"), 0.005f, 1.0e-6f);
    }
}

TEST_F (ProcessorState, SanitiseTouchesOnlyNonFiniteParameterValues)
{
    // The tree is built by hand and passed straight to the sanitiser, so the range clamping done
    // by a full load cannot hide what this step does by itself.
    juce::ValueTree state ("PARAMS");
    auto addChild = [&] (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree child (type);
        for (auto& [name, value] : properties)
            child.setProperty (name, value, nullptr);
        state.appendChild (child, nullptr);
    };

    addChild ("PARAM", { { "id", "filterCutoff" }, { "value", "nan" } });
    // An unknown id has no default to fall back on, so its text stays as it was.
    addChild ("PARAM", { { "id", "unknownThing" }, { "value", "inf" } });
    // 99 is above drive's maximum of 24 but finite, so it is left for the parameter itself to
    // limit.
    addChild ("PARAM", { { "id", "drive" }, { "value", 99.0 } });
    // With no value present there is nothing to repair, and the sanitiser must not add one.
    addChild ("PARAM", { { "id", "outputGain" } });
    addChild ("OTHER", { { "id", "glideTime" }, { "value", "-inf" } });

    processor.sanitiseState (state);

    EXPECT_DOUBLE_EQ ((double) state.getChild (0).getProperty ("value"), 20000.0);
    EXPECT_EQ (state.getChild (1).getProperty ("value").toString(), "inf");
    EXPECT_DOUBLE_EQ ((double) state.getChild (2).getProperty ("value"), 99.0);
    EXPECT_FALSE (state.getChild (3).hasProperty ("value"));
    // Any child with both attributes counts, whatever its tag.
    EXPECT_DOUBLE_EQ ((double) state.getChild (4).getProperty ("value"), 0.0);
}

TEST_F (ProcessorState, MissingParametersTakeDefaultsAndOddValuesAreMadeLegal)
{
    makeEverythingNonDefault();
    // Out of range is clamped (100 becomes 24), between steps is rounded (3.4 becomes 3), and a
    // switch at 0.7 counts as on. The unknown id and the unknown element are ignored without
    // spoiling the rest.
    loadState (processor, wrapParams ("<PARAM id=\"drive\" value=\"100\"/>"
                                 "<PARAM id=\"octave\" value=\"3.4\"/>"
                                 "<PARAM id=\"legato\" value=\"0.7\"/>"
                                 "<PARAM id=\"noSuchParameter\" value=\"5\"/>"
                                 "<SOMETHING else=\"1\"/>"));

    EXPECT_EQ (raw ("drive"), 24.0f);
    EXPECT_EQ (raw ("octave"), 3.0f);
    EXPECT_EQ (raw ("legato"), 1.0f);
    // The cutoff stood at 1234.5 before the load, so reading 20000 shows that an absent parameter
    // is reset, not left alone.
    EXPECT_EQ (raw ("filterCutoff"), 20000.0f);
    EXPECT_EQ (raw ("osc1Wave"), 0.0f);
    EXPECT_EQ (raw ("outputGain"), -6.0f);

    // No MIDILEARN and no UISTATE: empty map, empty preset information.
    EXPECT_EQ (processor.getPresetName(), "");
    EXPECT_EQ (processor.getPresetSource(), "");
    EXPECT_FALSE (processor.isPresetDirty());
    EXPECT_FALSE (textOf (saveState (processor)).contains ("MIDILEARN"));
    EXPECT_TRUE (textOf (saveState (processor)).contains ("<UISTATE presetDirty=\"0\" activeView=\"0\"/>"));
}

TEST_F (ProcessorState, MapEntriesAreCheckedOneByOne)
{
    // Entries are dropped for a controller outside 0 to 127, a missing controller or parameter, an
    // unknown parameter, or a tag other than MAP. When a controller appears twice the later entry
    // wins, and a second MIDILEARN element is not read.
    loadState (processor, wrapParams ("<MIDILEARN>"
                                 "<MAP cc=\"-1\" param=\"drive\"/>"
                                 "<MAP cc=\"128\" param=\"drive\"/>"
                                 "<MAP param=\"drive\"/>"
                                 "<MAP cc=\"10\" param=\"noSuchParameter\"/>"
                                 "<MAP cc=\"11\"/>"
                                 "<OTHER cc=\"12\" param=\"drive\"/>"
                                 "<MAP cc=\"13\" param=\"drive\"/>"
                                 "<MAP cc=\"13\" param=\"filterReso\"/>"
                                 "<MAP cc=\"127\" param=\"oscDrift\"/>"
                                 "</MIDILEARN>"
                                 "<MIDILEARN><MAP cc=\"14\" param=\"drive\"/></MIDILEARN>"));

    const auto xml = juce::parseXML (textOf (saveState (processor)));
    const auto* map = xml->getChildByName ("MIDILEARN");
    ASSERT_NE (map, nullptr);
    // Ten entries go in and two survive. A missing cc is not taken for controller 0, which would
    // have given a third.
    ASSERT_EQ (map->getNumChildElements(), 2);
    EXPECT_EQ (map->getChildElement (0)->getIntAttribute ("cc"), 13);
    EXPECT_EQ (map->getChildElement (0)->getStringAttribute ("param"), "filterReso");
    EXPECT_EQ (map->getChildElement (1)->getIntAttribute ("cc"), 127);
    EXPECT_EQ (map->getChildElement (1)->getStringAttribute ("param"), "oscDrift");
}

TEST_F (ProcessorState, LoadingDropsHeldNotesAtTheNextBlockButKeepsAPendingLearn)
{
    // Saved before any note sounds, so the load changes no parameter and the note drop is due to
    // the load alone.
    const auto state = saveState (processor);
    // Two keys are held so that releasing the upper one would fall back to 60 if the list of held
    // notes had survived.
    play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) });
    processor.beginMidiLearn ("drive");

    loadState (processor, state);
    EXPECT_TRUE (processor.isMidiLearnPending ("drive"));

    // The load itself does not silence the engine; the next rendered block does. A current note of
    // -1 means none is sounding.
    play ({});
    EXPECT_EQ (processor.engine.currentNote, -1);
    play ({ juce::MidiMessage::noteOff (1, 64) }); // nothing left to return to
    EXPECT_EQ (processor.engine.currentNote, -1);
}

TEST_F (ProcessorState, ApplyingAPresetKeepsMapNameAndNotes)
{
    makeEverythingNonDefault();
    play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100) });

    // Carries a map, a preset name, an edited flag and a view on purpose. Applying a preset must
    // take the parameters and ignore all four.
    const auto preset = juce::parseXML ("<PARAMS displayName=\"Lead\"><PARAM id=\"drive\" value=\"6\"/>"
                                        "<PARAM id=\"filterCutoff\" value=\"nan\"/>"
                                        "<MIDILEARN><MAP cc=\"50\" param=\"oscDrift\"/></MIDILEARN>"
                                        "<UISTATE presetName=\"Sneaky\" presetDirty=\"1\" activeView=\"9\"/></PARAMS>");
    processor.applyStateXml (*preset);

    EXPECT_EQ (raw ("drive"), 6.0f);
    EXPECT_EQ (raw ("filterCutoff"), 20000.0f);
    EXPECT_EQ (raw ("osc1Wave"), 0.0f); // absent, so default
    // The set-up left the flag raised, so this shows that applying a preset clears it.
    EXPECT_FALSE (processor.isPresetDirty());
    EXPECT_EQ (processor.getPresetName(), "Glass Pad");
    // Applying a preset must not leave an undo step behind.
    EXPECT_FALSE (processor.undoManager.canUndo());

    const auto text = textOf (saveState (processor));
    EXPECT_TRUE (text.contains ("<MAP cc=\"7\" param=\"filterReso\"/><MAP cc=\"20\" param=\"drive\"/></MIDILEARN>"));
    EXPECT_TRUE (text.contains ("activeView=\"0\""));
    EXPECT_FALSE (text.contains ("Sneaky"));

    play ({});
    // Unlike a full state load, applying a preset lets the held note ring on, even after another
    // block.
    EXPECT_EQ (processor.engine.currentNote, 60);

    // Changing a knob afterwards marks the preset edited.
    set ("drive", 3.0f);
    EXPECT_TRUE (processor.isPresetDirty());
}

TEST_F (ProcessorState, AForeignRootTagNeverRenamesTheTree)
{
    // A full load is lenient about the root: the parameters are read, but the tree keeps its own
    // type, so later saves still start with PARAMS.
    loadState (processor, wrapParams ("<PARAM id=\"drive\" value=\"12\"/>", "SOMETHING"));
    EXPECT_EQ (raw ("drive"), 12.0f);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMS");
    EXPECT_EQ (processor.getStateXml()->getTagName(), "PARAMS");
    EXPECT_EQ (juce::parseXML (textOf (saveState (processor)))->getTagName(), "PARAMS");

    // A preset under another root is not a preset: refused, nothing changes, no flag clears.
    set ("drive", 7.0f);
    // Applying a preset is strict where loading is lenient. The caller learns of the refusal from
    // the false result, and drive stays at 7 with the edited flag still raised.
    EXPECT_FALSE (processor.applyStateXml (*juce::parseXML ("<PRESET><PARAM id=\"drive\" value=\"5\"/></PRESET>")));
    EXPECT_EQ (raw ("drive"), 7.0f);
    EXPECT_TRUE (processor.isPresetDirty());
    EXPECT_EQ (processor.apvts.state.getType().toString(), "PARAMS");
    EXPECT_TRUE (processor.applyStateXml (*juce::parseXML ("<PARAMS><PARAM id=\"drive\" value=\"5\"/></PARAMS>")));
    EXPECT_EQ (raw ("drive"), 5.0f);
    EXPECT_FALSE (processor.isPresetDirty());
}

TEST_F (ProcessorState, StateXmlHoldsOnlyParameters)
{
    makeEverythingNonDefault();
    const auto xml = processor.getStateXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMS");
    // The set-up created a map and preset information, so a count of exactly 82 shows that neither
    // reaches this XML.
    EXPECT_EQ (xml->getNumChildElements(), 82);
    EXPECT_NEAR (xml->getChildByAttribute ("id", "filterCutoff")->getDoubleAttribute ("value"), 1234.5, 0.01);

    // Applying it to another processor reproduces the sound.
    ZelvaneAudioProcessor other;
    other.applyStateXml (*xml);
    // Comparing the text is stricter than comparing values: order and number formatting must match
    // too.
    EXPECT_EQ (other.getStateXml()->toString(), xml->toString());
}

TEST_F (ProcessorState, EditedFlagFollowsChangesButNotLoads)
{
    EXPECT_FALSE (processor.isPresetDirty());
    set ("drive", 3.0f);
    EXPECT_TRUE (processor.isPresetDirty());

    processor.setPresetInfo ("A", "factory:a.xml");
    EXPECT_FALSE (processor.isPresetDirty());
    // Renaming replaces only the name. The source from the earlier call stays, and the edited flag
    // is not raised.
    processor.setPresetName ("B");
    EXPECT_FALSE (processor.isPresetDirty());
    EXPECT_EQ (processor.getPresetName(), "B");
    EXPECT_EQ (processor.getPresetSource(), "factory:a.xml");

    // A load changes many parameters without marking anything.
    loadState (processor, wrapParams ("<PARAM id=\"drive\" value=\"9\"/><UISTATE presetName=\"C\"/>"));
    EXPECT_FALSE (processor.isPresetDirty());
    // The loaded UISTATE has no source, so the old one must be emptied; keeping it would pair
    // preset C with the file of preset A.
    EXPECT_EQ (processor.getPresetSource(), "");
}

TEST_F (ProcessorState, LearnedValueIsSavedBeforeAndAfterTheTimer)
{
    processor.beginMidiLearn ("filterReso");
    play ({ juce::MidiMessage::controllerEvent (1, 71, 0) });
    // Done after the learn so that the edited flag starts out clear, and only the controller move
    // below can raise it.
    processor.setPresetInfo ("Clean", "factory:clean.xml");

    // Records the latest callback. Its starting value of -1 lies outside filterReso's range, so it
    // cannot be mistaken for a reported value.
    struct Watcher final : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String& id, float value) override { lastId = id; lastValue = value; }
        juce::String lastId;
        float lastValue = -1.0f;
    } watcher;
    processor.apvts.addParameterListener ("filterReso", &watcher);

    play ({ juce::MidiMessage::controllerEvent (1, 71, 127) });

    // Before the timer: the engine already hears it and a save already holds it.
    ZelvaneAudioProcessor early;
    loadState (early, saveState (processor));
    EXPECT_EQ (early.apvts.getRawParameterValue ("filterReso")->load(), 1.0f);
    // Rendering alone does not raise the flag. That waits for the timer callback, which the test
    // calls by hand to fix the moment it happens.
    EXPECT_FALSE (processor.isPresetDirty());

    // The timer passes it on: parameter, tree, tree listeners and the edited flag.
    processor.timerCallback();
    // The normalised value, the plain value, the listener and the tree are checked separately
    // because each could lag behind the others.
    EXPECT_EQ (processor.apvts.getParameter ("filterReso")->getValue(), 1.0f);
    EXPECT_EQ (raw ("filterReso"), 1.0f);
    EXPECT_TRUE (processor.isPresetDirty());
    EXPECT_EQ (watcher.lastId, "filterReso");
    EXPECT_EQ (watcher.lastValue, 1.0f);
    EXPECT_DOUBLE_EQ ((double) processor.apvts.copyState().getChildWithProperty ("id", "filterReso").getProperty ("value"), 1.0);

    ZelvaneAudioProcessor late;
    loadState (late, saveState (processor));
    EXPECT_EQ (late.apvts.getRawParameterValue ("filterReso")->load(), 1.0f);
    // The edited flag travels with the state, so it is set in the receiving processor although
    // nobody changed anything there.
    EXPECT_TRUE (late.isPresetDirty());

    // Moving the controller back to a value the parameter had before is passed on too.
    play ({ juce::MidiMessage::controllerEvent (1, 71, 0) });
    processor.timerCallback();
    EXPECT_EQ (processor.apvts.getParameter ("filterReso")->getValue(), 0.0f);
    EXPECT_EQ (watcher.lastValue, 0.0f);

    // The watcher lives on this function's stack while the processor outlives it, so it must be
    // unregistered. Removing it here also keeps filterReso callbacks out of the loop below.
    processor.apvts.removeParameterListener ("filterReso", &watcher);

    // Every kind of value reaches the tree's listeners: a choice, a switch, a wide float range.
    const struct { const char* id; int controller; int value; } others[] {
        { "octave", 72, 127 }, { "octave", 72, 0 }, { "legato", 73, 127 }, { "filterCutoff", 74, 127 },
        { "filterCutoff", 74, 1 }, { "outputGain", 75, 0 }, { "mod2Amount", 76, 64 },
    };

    for (const auto& other : others)
    {
        SCOPED_TRACE (other.id);
        // The first event binds the controller, and the watcher is added only after that has
        // settled. Any callback seen below therefore comes from the second event.
        processor.beginMidiLearn (other.id);
        play ({ juce::MidiMessage::controllerEvent (1, other.controller, other.value) });
        processor.timerCallback();
        processor.apvts.addParameterListener (other.id, &watcher);
        // Cleared each time because octave and filterCutoff appear twice in a row, and an id left
        // from the previous pass would hide a missing callback.
        watcher.lastId = {};
        play ({ juce::MidiMessage::controllerEvent (1, other.controller, other.value) });
        processor.timerCallback();
        EXPECT_EQ (watcher.lastId, other.id);
        const auto* parameter = processor.apvts.getParameter (other.id);
        EXPECT_EQ (raw (other.id), parameter->convertFrom0to1 (parameter->getValue()));
        processor.apvts.removeParameterListener (other.id, &watcher);
    }
}

TEST_F (ProcessorState, ALoadIsNotOverwrittenByAnOlderLearnedValue)
{
    processor.beginMidiLearn ("drive");
    play ({ juce::MidiMessage::controllerEvent (1, 21, 0) });
    // Includes the same mapping, so controller 21 still drives the parameter in the second half of
    // the test.
    const auto state = wrapParams ("<PARAM id=\"drive\" value=\"6\"/><MIDILEARN><MAP cc=\"21\" param=\"drive\"/></MIDILEARN>");

    // Leaves a value of 24 waiting for the timer. The load then sets 6, and the timer must discard
    // the 24 instead of writing it over the newer value.
    play ({ juce::MidiMessage::controllerEvent (1, 21, 127) });
    loadState (processor, state);
    processor.timerCallback();
    EXPECT_EQ (raw ("drive"), 6.0f);
    EXPECT_EQ (processor.apvts.getParameter ("drive")->convertFrom0to1 (processor.apvts.getParameter ("drive")->getValue()), 6.0f);

    play ({ juce::MidiMessage::controllerEvent (1, 21, 127) });
    // The same race with a preset: 24 is waiting again, and the applied 3 must win.
    processor.applyStateXml (*juce::parseXML ("<PARAMS><PARAM id=\"drive\" value=\"3\"/></PARAMS>"));
    processor.timerCallback();
    EXPECT_EQ (raw ("drive"), 3.0f);
}

TEST_F (ProcessorState, RandomAndDamagedBlobsNeverCrash)
{
    makeEverythingNonDefault();
    const auto valid = saveState (processor);
    // A fixed seed repeats the same blobs on each run, so the round number in a failure message is
    // enough to find the case again.
    juce::Random random (0x5eed);
    int readableCount = 0, unreadableCount = 0;

    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock blob;

        if (round % 3 == 0)
        {
            // Pure noise, sometimes behind a correct magic and length.
            blob.setSize ((size_t) random.nextInt (64), true);
            random.fillBitsRandomly (blob.getData(), blob.getSize());

            // Within the noise rounds this picks the even ones, so round 6 may get a valid header
            // and round 3 does not. Pure noise would almost never get past the magic.
            if (round % 2 == 0 && blob.getSize() > 8)
            {
                static_cast<juce::uint32*> (blob.getData())[0] = juce::ByteOrder::swapIfBigEndian (0x21324356u);
                // Claims everything after the 8 header bytes as text: a 40-byte blob gets a length
                // of 32.
                static_cast<juce::uint32*> (blob.getData())[1] = juce::ByteOrder::swapIfBigEndian ((juce::uint32) blob.getSize() - 8);
            }
        }
        else
        {
            // A real state with a few bytes flipped, inserted or cut.
            blob = valid;
            // Fetched after the copy and used only before the cut below, since resizing the block
            // may move its memory.
            auto* bytes = static_cast<juce::uint8*> (blob.getData());
            const int flips = 1 + random.nextInt (4);

            for (int flip = 0; flip < flips; ++flip)
                bytes[random.nextInt ((int) blob.getSize())] = (juce::uint8) random.nextInt (256);

            // Cuts to a random shorter length, possibly zero. The header still states the full
            // length, so it no longer fits the data.
            if (round % 5 == 0)
                blob.setSize ((size_t) random.nextInt ((int) blob.getSize()));
        }

        // Taken anew each round, because earlier readable blobs may have changed the state.
        const auto before = saveState (processor);
        // Asks the parser directly, so the test knows in advance whether the load must leave
        // everything alone or may change it.
        const bool readable = zelvane::parseStateBlob (blob.getData(), (int) blob.getSize()) != nullptr;
        loadState (processor, blob);

        (readable ? readableCount : unreadableCount)++;

        if (! readable)
        {
            ASSERT_EQ (saveState (processor), before) << "round " << round;
            continue;
        }

        // A readable state may change the sound, but every value stays legal and the processor
        // keeps working.
        for (auto* parameter : processor.getParameters())
        {
            // This is the normalised value, so 0 to 1 is the legal range for every parameter,
            // whatever its plain range.
            const float value = parameter->getValue();
            ASSERT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << "round " << round;
        }

        ASSERT_EQ (processor.apvts.state.getType().toString(), "PARAMS");
        // Renders a block with a note and a mapped controller, so that bad values or map entries
        // taken from the blob would be put to use.
        play ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::controllerEvent (1, 7, 64) });

        if (round % 50 == 1)
            loadState (processor, valid);
    }

    // Both kinds of outcome were exercised.
    EXPECT_GT (readableCount, 100);
    // Noise fills exactly 1000 of the 3000 rounds, so a count above 1000 means that damaged copies
    // of a real state were refused as well.
    EXPECT_GT (unreadableCount, 1000);
}

TEST_F (ProcessorState, CutOffAndMalformedTextLeavesTheSoundUnchanged)
{
    // A twin that never sees the damaged states plays the same notes; the two must stay identical
    // to the sample, held note included.
    ZelvaneAudioProcessor twin;
    zelvane::test::prepareProcessor (twin, sampleRate, blockSize);
    makeEverythingNonDefault();
    // Gives the twin the same parameters, map and preset information before either plays a note.
    // The load comes first because it would drop a held note.
    loadState (twin, saveState (processor));

    const std::vector<TimedMidi> note { { 0, juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100) } };
    constexpr int chunk = 64;
    // Both render the same note in the same block size, so their engines reach the same point
    // before the damaged loads begin.
    renderProcessor (processor, note, chunk, chunk);
    renderProcessor (twin, note, chunk, chunk);
    const auto before = saveState (processor);

    const auto other = nonAsciiSavedState();
    // Leaves out the closing zero byte, so the text runs from byte 8 up to here.
    const auto textEnd = other.getSize() - 1;
    std::vector<juce::MemoryBlock> damaged;

    // Tries every shorter prefix, from an empty blob to one lacking only the last text byte. This
    // covers cuts in the header, inside a tag and inside a multi-byte character.
    for (size_t length = 0; length < textEnd; ++length)
        damaged.push_back (firstBytes (other, length));

    // Malformed sequences inside an otherwise complete state, in place of the snowman.
    const auto otherText = std::string (static_cast<const char*> (other.getData()) + 8, textEnd - 8);
    const auto snowman = otherText.find ("\xe2\x98\x83");
    // Without the character there is no position to replace at, and the malformed cases below
    // could not be built.
    ASSERT_NE (snowman, std::string::npos);

    // In order: a three-byte sequence missing its end, an overlong slash, a surrogate (U+D800), a
    // code point above U+10FFFF, a lone continuation byte, and a byte that UTF-8 never uses.
    for (const std::string replacement : { "\xe2\x98", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80", "\xff" })
    {
        auto text = otherText;
        text.replace (snowman, 3, replacement);
        // Wrapping again after the replacement gives a blob built for the new text size, which
        // leaves the malformed bytes as the only reason to refuse it.
        damaged.push_back (wrapStateBytes (text.data(), text.size()));
    }

    // Any load that got through would change the saved state or drop the held note (a load
    // always does), so checking once after all of them is enough.
    for (const auto& blob : damaged)
        loadState (processor, blob);

    EXPECT_EQ (saveState (processor), before);
    // Renders 256 samples in four blocks of 64 for each processor, long enough for a dropped note
    // or a changed parameter to show.
    const auto damagedRender = renderProcessor (processor, {}, 4 * chunk, chunk);
    const auto twinRender = renderProcessor (twin, {}, 4 * chunk, chunk);
    EXPECT_EQ (processor.engine.currentNote, 57);

    // Exact equality is right here because both processors run the same code on the same input. A
    // tolerance could hide a small change of state.
    for (int channel = 0; channel < 2; ++channel)
        for (int sample = 0; sample < damagedRender.getNumSamples(); ++sample)
            ASSERT_EQ (damagedRender.getSample (channel, sample), twinRender.getSample (channel, sample)) << "sample " << sample;
}
