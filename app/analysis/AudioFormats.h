#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Registers every audio format the application reads. Every format manager of
// the application is filled here, so all of them read the same files.
void registerAudioFormats (juce::AudioFormatManager& manager);
