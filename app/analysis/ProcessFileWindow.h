#pragma once

#include <juce_core/juce_core.h>

class AudioAnalyser;

// Analyses the file with the analyser on a worker thread, behind a modal
// window titled "Analyse" with a progress bar and a Cancel button, and
// returns when the worker has ended. Answers false when the user cancelled:
// the analysis then stops after the block or finishing step in progress and
// leaves no markers. The worker is always waited for, never killed. Message
// thread only.
bool analyseWithProgressWindow (const juce::File& file, AudioAnalyser& analyser);

// True on the message thread while analyseWithProgressWindow's modal loop
// runs: quitting from inside that loop would hang.
bool isAnalysisWindowRunning();
