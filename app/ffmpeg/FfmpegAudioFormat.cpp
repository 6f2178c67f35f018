#include "app/ffmpeg/FfmpegAudioFormat.h"

#include "app/ffmpeg/FfmpegAudioReader.h"

FfmpegAudioFormat::FfmpegAudioFormat() : AudioFormat ("MP3/WMA file", ".mp3 .wma") {}

juce::AudioFormatReader* FfmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                             bool deleteStreamIfOpeningFails)
{
    if (auto reader = FfmpegAudioReader::open (sourceStream, getFormatName()))
        return reader.release();
    // The manager hands a stream it keeps to the next format.
    if (deleteStreamIfOpeningFails)
        delete sourceStream;
    return nullptr;
}
