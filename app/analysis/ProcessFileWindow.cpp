#include "app/analysis/ProcessFileWindow.h"

#include "app/analysis/AnalysisRecords.h"
#include "app/analysis/AudioAnalyser.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

// Set and read on the message thread only.
bool analysisWindowRunning = false;

// Runs the analysis on its worker thread, behind the framework's progress
// window. A cancel is waited for without limit: the framework ends a thread
// that outlasts its time-out by force, which could leave the engines, or a
// decoder, half way through a call. The analysis sees the request after the
// block or finishing step in progress.
class ProcessFileWindow final : public juce::ThreadWithProgressWindow
{
public:
    ProcessFileWindow (const juce::File& fileToAnalyse, AudioAnalyser& analyserToUse)
        : ThreadWithProgressWindow ("Analyse", true, true, -1), file (fileToAnalyse), analyser (&analyserToUse)
    {
    }

    void run() override
    {
        AnalysisProgress progress;
        progress.callback = [this, &progress] {
            setProgress ((double) progress.progress.load());
            progress.cancel.exchange (juce::Thread::currentThreadShouldExit());
        };
        analyser->analyse (juce::File (file), progress);
    }

private:
    juce::File file;
    AudioAnalyser* analyser;
};

} // namespace

bool analyseWithProgressWindow (const juce::File& file, AudioAnalyser& analyser)
{
    JUCE_ASSERT_MESSAGE_THREAD

    ProcessFileWindow window (file, analyser);
    const juce::ScopedValueSetter<bool> running (analysisWindowRunning, true);
    return window.runThread (juce::Thread::Priority::normal);
}

bool isAnalysisWindowRunning()
{
    return analysisWindowRunning;
}
