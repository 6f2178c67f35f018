#include "app/AudioAnalyser.h"

#include "app/AnalysisLoop.h"
#include "app/AudioFormats.h"
#include "beats/Beats.h"
#include "chords/Chords.h"
#include "dsp/AudioInputLimits.h"
#include "dsp/DestroyingPtr.h"
#include "dsp/NumericHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <climits>
#include <exception>

namespace
{

using ChordEnginePtr = DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>;
using TrackerPtr = DestroyingPtr<CpolSENA_If, CpolSENA_If::destroyInstance>;
using ChordResultPtr = DestroyingPtr<PelmoResultIf, PelmoResultIf::destroyInstance>;
using BeatResultPtr = DestroyingPtr<CpolSENAResultIf, CpolSENAResultIf::destroyInstance>;

// The context block's channels, each from the block's first frame, in the
// array the engines take.
float** channelPointers (const juce::dsp::ProcessContextReplacing<float>& context, std::vector<float*>& pointers)
{
    const auto& block = context.getOutputBlock();
    for (size_t channel = 0; channel < pointers.size(); ++channel)
        pointers[channel] = block.getChannelPointer (channel);
    return pointers.data();
}

// The chord engine, first in the analysis chain. Its engine is made for one
// file: prepare replaces it, and the length it is made with must be set
// before. A refused engine leaves none, and the processor then passes nothing
// on. The chain's bypass flags are never set.
class Pelmo final : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec) override
    {
        channels.resize (processSpec.numChannels);
        PelmoIf* created = nullptr;
        PelmoIf::createInstance (created, (float) processSpec.sampleRate, iFileSizeInFrames, (int) processSpec.numChannels);
        engine.reset (created);
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        if (engine != nullptr)
            engine->process (channelPointers (context, channels), (int) context.getOutputBlock().getNumSamples());
    }

    void reset() override {}

    PelmoIf* getEngine() const noexcept { return engine.get(); }
    void releaseEngine() noexcept { engine.reset(); }

    // The length the next engine is made with; the engine only checks it.
    int iFileSizeInFrames = 0;

private:
    ChordEnginePtr engine;
    std::vector<float*> channels;
};

// The beat tracker, second in the analysis chain: the bar-aware tracker with
// bar analyses over 30-second windows. A refused tracker (a sample rate below
// 11025 Hz) leaves none, and the processor then passes nothing on.
class polSENA final : public juce::dsp::ProcessorBase
{
public:
    void prepare (const juce::dsp::ProcessSpec& processSpec) override
    {
        channels.resize (processSpec.numChannels);
        CpolSENA_If* created = nullptr;
        creationStatus = CpolSENA_If::createInstance (created, (int) (float) processSpec.sampleRate,
                                                      (int) processSpec.numChannels, 1, 30.0f);
        tracker.reset (created);
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        if (tracker != nullptr)
            tracker->process (channelPointers (context, channels), (int) context.getOutputBlock().getNumSamples());
    }

    void reset() override {}

    CpolSENA_If* getTracker() const noexcept { return tracker.get(); }
    void releaseTracker() noexcept
    {
        tracker.reset();
        creationStatus = kBeatSuccess;
    }

    // The status the last tracker was made with.
    int getCreationStatus() const noexcept { return creationStatus; }

private:
    TrackerPtr tracker;
    int creationStatus = kBeatSuccess;
    std::vector<float*> channels;
};

} // namespace

struct AudioAnalyser::Impl
{
    ~Impl()
    {
        beatResult.reset();
        chordResult.reset();
        markers.clear();
        releaseEngines();
    }

    void analyseFile (const juce::File& file, AnalysisProgress& progress);
    void collectResults();
    void clear();

    void releaseEngines() noexcept
    {
        chain.get<0>().releaseEngine();
        chain.get<1>().releaseTracker();
    }

    juce::dsp::ProcessorChain<Pelmo, polSENA> chain;
    std::vector<ChordMarker> markers;
    juce::int32 chordMode = 1;
    AudioFileInfo fileInfo;
    juce::int64 numOfNonFiniteSamples = 0;
    juce::int64 numOfOutOfRangeSamples = 0;
    ChordResultPtr chordResult;
    BeatResultPtr beatResult;
    // True only while the engines hold the results of a completed analysis.
    bool analysed = false;
};

void AudioAnalyser::Impl::clear()
{
    beatResult.reset();
    chordResult.reset();
    markers.clear();
    analysed = false;
    fileInfo = {};
    numOfNonFiniteSamples = 0;
    numOfOutOfRangeSamples = 0;
    releaseEngines();
}

void AudioAnalyser::Impl::analyseFile (const juce::File& file, AnalysisProgress& progress)
{
    markers.clear();
    analysed = false;
    numOfNonFiniteSamples = 0;
    numOfOutOfRangeSamples = 0;

    try
    {
        juce::AudioFormatManager formats;
        registerAudioFormats (formats);
        auto* reader = formats.createReaderFor (file);

        // Nothing to analyse: engines kept from an earlier file would only
        // hold memory, as no analysis of theirs is complete any more.
        if (reader == nullptr)
        {
            clear();
            return;
        }

        juce::AudioFormatReaderSource source (reader, true);
        fileInfo = { reader->lengthInSamples, reader->sampleRate, (juce::int32) reader->numChannels };
        const auto length = fileInfo.iLengthInSamples;

        // No frames: the chord engine refuses them, and the progress would
        // be infinite.
        if (length <= 0)
        {
            releaseEngines();
            return;
        }

        juce::AudioBuffer<float> buffer (fileInfo.iNumOfChannels, analysisBlockSize);

        // A file of 2^31 frames or more still runs: the engine only checks
        // the length it is made with.
        chain.get<0>().iFileSizeInFrames = (int) std::min<juce::int64> (length, INT_MAX);
        chain.prepare ({ fileInfo.fSampleRate, (juce::uint32) analysisBlockSize, (juce::uint32) fileInfo.iNumOfChannels });

        auto* engine = chain.get<0>().getEngine();
        auto* tracker = chain.get<1>().getTracker();

        if (engine == nullptr)
            return;

        if (tracker != nullptr)
            tracker->setPreferQuadrupleMeter (true);

        runAnalysisLoop (
            source, buffer, length, progress,
            [this, &buffer] (int numFrames)
            {
                numOfNonFiniteSamples += countNonFinite (buffer.getArrayOfReadPointers(), buffer.getNumChannels(),
                                                         numFrames);
                numOfOutOfRangeSamples += countFiniteAbove (buffer.getArrayOfReadPointers(), buffer.getNumChannels(),
                                                            numFrames, kMaxSampleMagnitude);
                juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                                    (size_t) numFrames);
                chain.process (juce::dsp::ProcessContextReplacing<float> (block));
            },
            [engine] { engine->finishProcessing(); },
            [tracker]
            {
                if (tracker != nullptr)
                    tracker->finishProcessing (true);
            },
            [tracker]
            {
                if (tracker != nullptr)
                    tracker->trackBeats (0.0f, 0, false, false);
            },
            [this]
            {
                analysed = true;
                collectResults();
            });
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
    auto* engine = chain.get<0>().getEngine();
    auto* tracker = chain.get<1>().getTracker();

    try
    {
        engine->setDictionaryType (chordMode);

        // Without a tracker the chords have no beat grid. A tracker result
        // without beats is passed as it is: the engine reads it as no grid.
        if (tracker != nullptr)
        {
            CpolSENAResultIf* beats = nullptr;
            CpolSENAResultIf::createInstance (beats);
            beatResult.reset (beats);
            tracker->getResult (beatResult.get(), 0);
        }
        else
        {
            beatResult.reset();
        }

        engine->computeChords (beatResult.get(), false);

        PelmoResultIf* chords = nullptr;
        PelmoResultIf::createInstance (chords);
        chordResult.reset (chords);
        if (chordResult == nullptr)
            return;

        engine->getResult (chordResult.get(), false);

        const auto numChords = chordResult->getNumOfChords();
        markers.reserve ((size_t) numChords);
        for (int i = 0; i < numChords; ++i)
        {
            const auto entry = chordResult->getChord (i);
            markers.push_back ({ entry.getTime(), juce::String (entry.getChord().getName()), entry.getConfidence() });
        }
    }
    catch (const std::exception&)
    {
        // Out of memory: no chords, as for a step the engine refuses. The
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

    if (mode == 0 || mode == 1)
        impl->chordMode = mode;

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
    return impl->numOfNonFiniteSamples;
}

juce::int64 AudioAnalyser::getNumOfOutOfRangeSamples() const
{
    return impl->numOfOutOfRangeSamples;
}

juce::String AudioAnalyser::getBeatGridNote() const
{
    if (impl->chain.get<1>().getCreationStatus() == kBeatSampleRateTooLow)
        return "the beat grid needs at least " + juce::String (kBeatMinSampleRate) + " Hz";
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
