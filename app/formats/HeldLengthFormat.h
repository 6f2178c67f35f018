#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// JUCE's WAV or AIFF format whose readers take for their length the frames
// the file holds. JUCE's own take the header's claim, and read silence past
// the end of a file cut short; such a reader is marked as shorter than its
// header (app/formats/ShorterThanHeader.h). Otherwise the readers are JUCE's
// own, as they are.
template <typename JuceFormat>
class HeldLengthFormat final : public JuceFormat
{
public:
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;
};

extern template class HeldLengthFormat<juce::WavAudioFormat>;
extern template class HeldLengthFormat<juce::AiffAudioFormat>;
