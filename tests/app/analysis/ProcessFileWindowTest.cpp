#include "app/analysis/AudioAnalyser.h"
#include "app/analysis/ProcessFileWindow.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>

// The analysis behind its modal progress window, on the test runner's
// message loop, as the program runs it.

namespace
{

// Whether any file descriptor of this process refers to the file: the
// analysis holds its file open through its reader until it returns.
bool isOpenInThisProcess (const juce::File& file)
{
    namespace fs = std::filesystem;
    const fs::path target (file.getFullPathName().toStdString());
    std::error_code error;
    for (const auto& entry : fs::directory_iterator ("/proc/self/fd", error))
        if (fs::read_symlink (entry.path(), error) == target)
            return true;
    return false;
}

// What the progress window shows, seen from the message loop while it runs,
// after which it cancels every modal component, as the window's Cancel
// button does for its own.
struct CancelWhileRunning final : private juce::Timer
{
    explicit CancelWhileRunning (int delayMs) { startTimer (delayMs); }
    ~CancelWhileRunning() override { stopTimer(); }

    bool fired = false;
    bool windowRunning = false;
    juce::String title;
    juce::StringArray buttons;
    int progressBars = 0;

private:
    void timerCallback() override
    {
        stopTimer();
        fired = true;
        windowRunning = isAnalysisWindowRunning();
        if (auto* window = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            title = window->getName();
            for (auto* child : window->getChildren())
            {
                if (auto* button = dynamic_cast<juce::TextButton*> (child))
                    buttons.add (button->getButtonText());
                if (dynamic_cast<juce::ProgressBar*> (child) != nullptr)
                    ++progressBars;
            }
        }
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    }
};

} // namespace

TEST (ProcessFileWindow, AnalysesTheFileAndAnswersTrue)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("triads.wav");
    writeFloatWav (file, triads (44100, 8.0));

    AudioAnalyser onThisThread;
    AnalysisProgress progress;
    onThisThread.analyse (file, progress);
    const auto& expected = onThisThread.getMarkers();
    ASSERT_FALSE (expected.empty());

    AudioAnalyser analyser;
    EXPECT_FALSE (isAnalysisWindowRunning());
    EXPECT_TRUE (analyseWithProgressWindow (file, analyser));
    EXPECT_FALSE (isAnalysisWindowRunning());

    const auto& markers = analyser.getMarkers();
    ASSERT_EQ (markers.size(), expected.size());
    for (size_t i = 0; i < markers.size(); ++i)
    {
        EXPECT_EQ (markers[i].fTimeInS, expected[i].fTimeInS);
        EXPECT_EQ (markers[i].label, expected[i].label);
        EXPECT_EQ (markers[i].fConfidence, expected[i].fConfidence);
    }
}

TEST (ProcessFileWindow, CancelEndsTheAnalysisWithoutChordsAndTheWorkerEndsByItself)
{
    TemporaryFolder folder;
    const auto earlier = folder.getChildFile ("earlier.wav");
    writeFloatWav (earlier, triads (44100, 6.0));
    // Long enough that the analysis is still reading when the cancel comes.
    const auto longAudio = triads (44100, 120.0);
    const auto longFile = folder.getChildFile ("long.wav");
    writeFloatWav (longFile, longAudio);

    AudioAnalyser analyser;
    ASSERT_TRUE (analyseWithProgressWindow (earlier, analyser));
    ASSERT_FALSE (analyser.getMarkers().empty());

    CancelWhileRunning cancel (100);
    EXPECT_FALSE (analyseWithProgressWindow (longFile, analyser));

    ASSERT_TRUE (cancel.fired);
    EXPECT_TRUE (cancel.windowRunning);
    EXPECT_FALSE (isAnalysisWindowRunning());
    EXPECT_EQ (cancel.title, "Analyse");
    EXPECT_EQ (cancel.buttons, juce::StringArray ("Cancel"));
    EXPECT_EQ (cancel.progressBars, 1);

    EXPECT_TRUE (analyser.getMarkers().empty());
    EXPECT_EQ (analyser.getFileInfo().iLengthInSamples, longAudio.numFrames());
    analyser.setChordMode (1);
    EXPECT_TRUE (analyser.getMarkers().empty());

    // The worker left the analysis by itself: it closed its reader on the
    // way out. A worker ended by force would have left the file open.
    EXPECT_FALSE (isOpenInThisProcess (longFile));
}
