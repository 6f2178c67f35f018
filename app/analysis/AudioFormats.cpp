#include "app/analysis/AudioFormats.h"

#include "app/ffmpeg/FfmpegAudioFormat.h"

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    manager.registerBasicFormats();
    // Last: a stream with no file name is offered to every format in turn, and
    // WAV and AIFF stay with JUCE's own readers.
    manager.registerFormat (new FfmpegAudioFormat(), false);
}
