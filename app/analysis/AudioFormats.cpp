#include "app/analysis/AudioFormats.h"

#include "app/ffmpeg/FfmpegAudioFormat.h"
#include "app/formats/HeldLengthFormat.h"

void registerAudioFormats (juce::AudioFormatManager& manager)
{
    // JUCE's basic formats, with WAV and AIFF read for the frames a file
    // holds.
    manager.registerFormat (new HeldLengthFormat<juce::WavAudioFormat>(), true);
    manager.registerFormat (new HeldLengthFormat<juce::AiffAudioFormat>(), false);
#if JUCE_USE_FLAC
    manager.registerFormat (new juce::FlacAudioFormat(), false);
#endif
#if JUCE_USE_OGGVORBIS
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
#endif
    // Last: a stream with no file name is offered to every format in turn, and
    // WAV and AIFF stay with JUCE's own readers.
    manager.registerFormat (new FfmpegAudioFormat(), false);
}
