#pragma once

#include "app/analysis/AnalysisRecords.h"

#include <memory>
#include <vector>

// Runs the chord engine and the beat tracker once over a whole audio file and
// keeps the recognised chords as markers. The file is read by the analysis
// itself, block by block, independently of playback. The engines of the last
// completed analysis are kept, so that a change of vocabulary only collects
// the chords again, without reading the audio.
//
// analyse runs on a worker thread while the message thread waits; everything
// else runs on the message thread. The analyser has no lock of its own.
class AudioAnalyser final
{
public:
    AudioAnalyser();
    ~AudioAnalyser();

    // Analyses the file on the calling thread, reporting through progress
    // and stopping when its cancel flag is set. The markers of the previous
    // file are gone from the start. A file that cannot be read (no format
    // accepts it), that holds no frames, or that the chord engine refuses
    // leaves no markers; a file whose rate the beat tracker refuses (below
    // 11025 Hz) gets chords without a beat grid.
    void analyse (const juce::File& file, AnalysisProgress& progress);

    // The vocabulary by its DictionaryType number (chords/Chords.h): 1 the
    // extended vocabulary, 0 major and minor chords only; another value keeps
    // the vocabulary. Collects the chords again with the kept engines; does
    // nothing unless the last analysis completed.
    void setChordMode (int mode);

    // Forgets the last analysis, as for a file that cannot be read: no
    // markers, no engines, a zeroed file info.
    void clear();

    const std::vector<ChordMarker>& getMarkers() const;

    // How many samples of the last analysis' file were NaN or infinite, as
    // far as it was read. The chord engine takes the frames that hold them
    // for silence, so the user is told rather than shown a file of "N".
    juce::int64 getNumOfNonFiniteSamples() const;

    // How many finite samples of the last analysis' file lay beyond
    // kMaxSampleMagnitude (dsp/signal/AudioInputLimits.h), as far as it was read:
    // the analysis overflows there, and its chords may be missing or wrong.
    juce::int64 getNumOfOutOfRangeSamples() const;

    // Why the last analysis' chords have no beat grid: the file's rate ("the
    // beat grid needs at least 11025 Hz"), or a tracker that found no beats
    // ("the beat tracker found no beats"); empty otherwise.
    juce::String getBeatGridNote() const;

    // The file whose analysis last started; zeroed when no reader could be
    // made for it.
    AudioFileInfo getFileInfo() const;

    // The chord engine's major and minor version: "2.0".
    static juce::String getLibraryVersion();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (AudioAnalyser)
};
