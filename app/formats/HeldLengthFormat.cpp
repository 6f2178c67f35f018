/*
 * Lets JUCE build its WAV or AIFF reader, then lowers that reader's length to the frames the
 * stream's bytes can hold. The header is parsed separately beforehand and the stream put back, so
 * that JUCE starts from the same position. The length is touched only where both parses agree.
 */
#include "app/formats/HeldLengthFormat.h"

#include "analysis/PcmHeader.h"
#include "app/formats/ShorterThanHeader.h"

#include <optional>

namespace
{

// The header as the stream holds it from its position on, which stays where
// it was.
std::optional<PcmHeader> readHeader (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto header = readPcmHeader ([&] (std::int64_t offset, void* buffer, std::size_t size) -> std::size_t {
        if (! stream.setPosition (start + offset))
            return 0;
        const auto read = stream.read (buffer, (int) size);
        return read > 0 ? (std::size_t) read : 0;
    });
    stream.setPosition (start);
    return header;
}

} // namespace

template <typename JuceFormat>
juce::AudioFormatReader* HeldLengthFormat<JuceFormat>::createReaderFor (juce::InputStream* sourceStream,
                                                                        bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;
    // Taken before JUCE gets the stream, which it moves and, on failure, may delete.
    const auto start = sourceStream->getPosition();
    const auto total = sourceStream->getTotalLength();
    const auto header = readHeader (*sourceStream);

    auto* reader = JuceFormat::createReaderFor (sourceStream, deleteStreamIfOpeningFails);
    // A header JUCE read otherwise, or a stream of unknown length, says
    // nothing of the file.
    if (reader == nullptr || ! header.has_value() || total < 0 || reader->lengthInSamples != header->claimedFrames
        || (int) reader->numChannels != header->numOfChannels
        || header->bytesPerFrame != (int) reader->numChannels * (int) reader->bitsPerSample / 8)
        return reader;

    // With 1000 bytes in all and a file starting at 100, framesHeld is given 900. The length is
    // only ever lowered.
    if (const auto held = header->framesHeld (total - start); held < reader->lengthInSamples)
    {
        reader->lengthInSamples = held;
        markShorterThanItsHeader (*reader);
    }
    return reader;
}

// The header declares these two extern, so their users link against the code instantiated here.
template class HeldLengthFormat<juce::WavAudioFormat>;
template class HeldLengthFormat<juce::AiffAudioFormat>;
