#include "processor/ZelvaneAudioProcessor.h"
#include <iostream>

// Writes the processor's parameters, one "identifier<TAB>name" line each in the processor's own
// order, to the file named by the only argument. Runs at build time for the VST3 host check.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: zelvane_parameter_list OUTPUT_FILE\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    juce::String text;

    {
        ZelvaneAudioProcessor processor;

        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                text << withId->getParameterID() << '\t' << parameter->getName (1024) << '\n';
    }

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    return output.replaceWithText (text) ? 0 : 1;
}
