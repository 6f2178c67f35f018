/*
 * Fills the caller's format manager with JUCE's basic audio formats.
 */
#include "app/AudioFormats.h"

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
}
