#include "app/analysis/AudioAnalyser.h"

#include "analysis/AnalysisDriver.h"
#include "app/analysis/AudioFormats.h"
#include "app/analysis/ReaderBlockSource.h"
#include "app/formats/ShorterThanHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <exception>

struct AudioAnalyser::Impl
{
    void analyseFile (const juce::File& file, AnalysisProgress& progress);
    void collectResults();
    void clear();

    AnalysisDriver driver;
    std::vector<ChordMarker> markers;
    DictionaryType chordMode = DictionaryType::extended;
    AudioFileInfo fileInfo;
    // True only while the engines hold the results of a completed analysis.
    bool analysed = false;
    // The last collection's: the tracker ran and found no beats.
    bool noBeatsFound = false;
};

void AudioAnalyser::Impl::clear()
{
    markers.clear();
    analysed = false;
    noBeatsFound = false;
    fileInfo = {};
    driver.release();
}

void AudioAnalyser::Impl::analyseFile (const juce::File& file, AnalysisProgress& progress)
{
    markers.clear();
    analysed = false;
    noBeatsFound = false;
    // The engines of the last file hold memory and no analysis of this one;
    // released first, they also leave counts and notes of no file.
    driver.release();

    try
    {
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        auto* reader = formats.createReaderFor (file);

        if (reader == nullptr)
        {
            clear();
            return;
        }

        ReaderBlockSource source (reader);
        fileInfo = { reader->lengthInSamples, reader->sampleRate, (juce::int32) reader->numChannels,
                     isShorterThanItsHeader (*reader) };

        // No frames: the chord engine refuses them, and the progress would
        // be infinite.
        if (fileInfo.iLengthInSamples <= 0)
            return;

        driver.prepare (source, {});
        if (! driver.hasChordEngine() || ! driver.run (source, progress))
            return;

        analysed = true;
        collectResults();
    }
    catch (const std::exception&)
    {
        // Out of memory on the worker thread, where nothing may escape: the
        // file ends without chords, as when an engine refuses it.
        markers.clear();
        analysed = false;
    }
}

void AudioAnalyser::Impl::collectResults()
{
    try
    {
        // Without a tracker the chords have no beat grid.
        const auto result = driver.collect (chordMode, false);
        noBeatsFound = result.noBeatsFound;
        markers.reserve (result.chords.size());
        for (const auto& entry : result.chords)
            markers.push_back ({ entry.getTime(), juce::String (entry.getChord().getName()), entry.getConfidence() });
    }
    catch (const std::exception&)
    {
        // Out of memory, or a step the engine refuses: no chords. The
        // engines stay, so a later change of vocabulary may succeed.
        markers.clear();
    }
}

AudioAnalyser::AudioAnalyser() : impl (std::make_unique<Impl>()) {}

AudioAnalyser::~AudioAnalyser() = default;

void AudioAnalyser::analyse (const juce::File& file, AnalysisProgress& progress)
{
    impl->analyseFile (file, progress);
}

void AudioAnalyser::setChordMode (int mode)
{
    if (! impl->analysed)
        return;

    if (const auto type = builtInDictionaryType (mode))
        impl->chordMode = *type;

    impl->markers.clear();
    impl->collectResults();
}

void AudioAnalyser::clear()
{
    impl->clear();
}

const std::vector<ChordMarker>& AudioAnalyser::getMarkers() const
{
    return impl->markers;
}

juce::int64 AudioAnalyser::getNumOfNonFiniteSamples() const
{
    return impl->driver.getNumOfNonFiniteSamples();
}

juce::int64 AudioAnalyser::getNumOfOutOfRangeSamples() const
{
    return impl->driver.getNumOfOutOfRangeSamples();
}

juce::String AudioAnalyser::getBeatGridNote() const
{
    // Only the rate is the user's to know: another refusal is a fault of ours.
    if (impl->driver.getTrackerStatus() == kBeatSampleRateTooLow)
        return impl->driver.describeTrackerFailure();
    if (impl->noBeatsFound)
        return "the beat tracker found no beats";
    return {};
}

AudioFileInfo AudioAnalyser::getFileInfo() const
{
    return impl->fileInfo;
}

juce::String AudioAnalyser::getLibraryVersion()
{
    return juce::String (PelmoIf::getVersion (0)) + "." + juce::String (PelmoIf::getVersion (1));
}
