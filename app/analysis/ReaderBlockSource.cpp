/*
 * Serves a reader's audio as consecutive blocks, with position counted alongside the source's own.
 */
#include "app/analysis/ReaderBlockSource.h"

#include <algorithm>

ReaderBlockSource::ReaderBlockSource (juce::AudioFormatReader* reader) : source (reader, true) {}

double ReaderBlockSource::getSampleRate() const
{
    return source.getAudioFormatReader()->sampleRate;
}

int ReaderBlockSource::getNumOfChannels() const
{
    return (int) source.getAudioFormatReader()->numChannels;
}

std::int64_t ReaderBlockSource::getNumOfFrames() const
{
    return source.getAudioFormatReader()->lengthInSamples;
}

int ReaderBlockSource::readBlock (float* const* channels, int numFrames)
{
    // Refers to the caller's memory, so the source writes there directly.
    juce::AudioBuffer<float> block (channels, getNumOfChannels(), numFrames);
    source.getNextAudioBlock (juce::AudioSourceChannelInfo (block));
    // With 1000 frames and blocks of 512, calls return 512, 488, then 0, the negative difference
    // clamped.
    const auto due = std::clamp<juce::int64> (getNumOfFrames() - position, 0, numFrames);
    position += numFrames;
    return (int) due;
}
