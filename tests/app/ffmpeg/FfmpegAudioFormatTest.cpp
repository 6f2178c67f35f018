#include "app/analysis/AudioFormats.h"
#include "app/ffmpeg/FfmpegAudioFormat.h"
#include "app/ffmpeg/FfmpegDecoder.h"
#include "app/formats/ShorterThanHeader.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ffmpeg/ReaderFixtures.h"
#include "tools/audio/SoundFile.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// The mp3 and wma reader: exact lengths against the formula the fixtures were
// encoded from, seeks against the sequential decode, the ends, hostile input,
// and its place among the program's formats.

namespace
{

using readerFixtures::file;
using readerFixtures::readAll;
using readerFixtures::sourceFrames;

std::unique_ptr<juce::AudioFormatReader> openWithFormat (const juce::File& source)
{
    FfmpegAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::FileInputStream (source), true));
}

std::unique_ptr<juce::AudioFormatReader> openFromMemory (const juce::MemoryBlock& data)
{
    FfmpegAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (
        format.createReaderFor (new juce::MemoryInputStream (data, true), true));
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int fromInB)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel, fromInB),
                         sizeof (float) * static_cast<size_t> (a.getNumSamples()))
            != 0)
            return false;
    return true;
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    return a.getNumChannels() == b.getNumChannels() && a.getNumSamples() == b.getNumSamples() && identical (a, b, 0);
}

// One full decode: everything a fresh decoder delivers from opening to the
// end, with no rewind or seek. The reader's length and reads must agree with
// it; empty when the data does not open or holds no audio.
juce::AudioBuffer<float> decodeAll (const juce::MemoryBlock& data)
{
    juce::MemoryInputStream stream (data, false);
    auto decoder = FfmpegDecoder::open (stream);
    if (decoder == nullptr || decoder->getNumFrames() == 0)
        return {};
    std::vector<std::vector<float>> channels (static_cast<size_t> (decoder->getNumChannels()));
    do
        for (size_t channel = 0; channel < channels.size(); ++channel)
            channels[channel].insert (channels[channel].end(), decoder->getChannel (static_cast<int> (channel)),
                                      decoder->getChannel (static_cast<int> (channel)) + decoder->getNumFrames());
    while (decoder->decodeNextFrame());

    juce::AudioBuffer<float> all (static_cast<int> (channels.size()), static_cast<int> (channels[0].size()));
    for (size_t channel = 0; channel < channels.size(); ++channel)
        std::copy (channels[channel].begin(), channels[channel].end(),
                   all.getWritePointer (static_cast<int> (channel)));
    return all;
}

juce::MemoryBlock load (const juce::File& source)
{
    juce::MemoryBlock data;
    source.loadFileAsData (data);
    return data;
}

// The lag in [-maxLag, maxLag] at which signal best matches reference over
// reference's frames [from, from + length): signal[from + lag + i] against
// reference[from + i]. Frames outside signal count as silence.
int correlationPeak (const float* signal, int signalLength, const float* reference, int from, int length, int maxLag)
{
    int best = 0;
    double bestValue = -1.0e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const auto at = from + lag + i;
            if (at >= 0 && at < signalLength)
                sum += static_cast<double> (signal[at]) * reference[from + i];
        }
        if (sum > bestValue)
        {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}

std::vector<float> formulaChannel (int channel, std::int64_t frames)
{
    std::vector<float> samples (static_cast<size_t> (frames));
    for (std::int64_t i = 0; i < frames; ++i)
        samples[static_cast<size_t> (i)] = static_cast<float> (readerFixtures::formula (channel, i));
    return samples;
}

struct FixtureCase
{
    const char* name;
    double sampleRate;
    unsigned int channels;
    std::int64_t length; // what the reader reports, and delivers
    int lag;             // where the decode best matches the formula
};

class Fixture : public testing::TestWithParam<FixtureCase>
{
};

std::string caseName (const testing::TestParamInfo<FixtureCase>& info)
{
    auto name = juce::String (info.param.name)
                    .upToLastOccurrenceOf (".", false, false)
                    .retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
    return (name + juce::File (info.param.name).getFileExtension().substring (1)).toStdString();
}

// The MPEG-2 and 2.5 files (8 to 24 kHz) have 576-frame frames, so their
// encoder's delay (1105 frames) spans two of them. Without a LAME/Xing tag nothing tells the encoder's delay and
// padding (1105 and 271 frames): the reader delivers them, and the music starts 1105 frames late. FFmpeg's wma codec
// pair loses the first 2048-frame block and ends on a whole block.
const FixtureCase fixtureCases[] {
    { "chirps-cbr128.mp3", 44100.0, 2, sourceFrames, 0 },
    { "chirps-vbr.mp3", 44100.0, 2, sourceFrames, 0 },
    { "chirps-48k-mono.mp3", 48000.0, 1, sourceFrames, 0 },
    { "chirps-8000-cbr-stereo.mp3", 8000.0, 2, sourceFrames, 0 },
    { "chirps-8000-vbr-mono.mp3", 8000.0, 1, sourceFrames, 0 },
    { "chirps-11025-cbr-mono.mp3", 11025.0, 1, sourceFrames, 0 },
    { "chirps-11025-vbr-stereo.mp3", 11025.0, 2, sourceFrames, 0 },
    { "chirps-12000-cbr-stereo.mp3", 12000.0, 2, sourceFrames, 0 },
    { "chirps-12000-vbr-mono.mp3", 12000.0, 1, sourceFrames, 0 },
    { "chirps-16000-cbr-mono.mp3", 16000.0, 1, sourceFrames, 0 },
    { "chirps-16000-vbr-stereo.mp3", 16000.0, 2, sourceFrames, 0 },
    { "chirps-22050-cbr-stereo.mp3", 22050.0, 2, sourceFrames, 0 },
    { "chirps-22050-vbr-mono.mp3", 22050.0, 1, sourceFrames, 0 },
    { "chirps-24000-cbr-mono.mp3", 24000.0, 1, sourceFrames, 0 },
    { "chirps-24000-vbr-stereo.mp3", 24000.0, 2, sourceFrames, 0 },
    { "chirps-no-xing.mp3", 44100.0, 2, 101376, 1105 },
    { "chirps-wmav2.wma", 44100.0, 2, 98304, -2048 },
};

} // namespace

TEST_P (Fixture, LengthIsTheFramesDeliveredAndTheAudioIsTheFormula)
{
    const auto& expected = GetParam();
    const auto source = file (expected.name);
    auto reader = openWithFormat (source);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, expected.sampleRate);
    EXPECT_EQ (reader->numChannels, expected.channels);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->lengthInSamples, expected.length);
    EXPECT_FALSE (isShorterThanItsHeader (*reader));

    // Decoded once through, independently of the reader's count and seeks.
    const auto audio = readAll (*reader);
    const auto decoded = decodeAll (load (source));
    EXPECT_EQ (decoded.getNumSamples(), expected.length);
    EXPECT_TRUE (sameAudio (audio, decoded));
    const auto length = static_cast<int> (expected.length);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        SCOPED_TRACE (channel);
        const auto reference = formulaChannel (channel, sourceFrames);
        // A middle stretch, where both chirps are loud; the chirps never
        // repeat, so the peak is unique.
        EXPECT_EQ (correlationPeak (audio.getReadPointer (channel), length, reference.data(), 30000, 8192, 2500),
                   expected.lag);
    }
    // The last frames are music, not padding: the length ends where the
    // decoded audio does.
    EXPECT_GT (audio.getMagnitude (length - 4096, 4096), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Reader, Fixture, testing::ValuesIn (fixtureCases), caseName);

namespace
{

// Positions 0, 20 random ones over the whole file (in random order, so seeks
// go both ways) and the last block, each read as 4096 frames.
std::vector<std::int64_t> seekPositions (std::int64_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<std::int64_t> anywhere (1, length - 1);
    std::vector<std::int64_t> positions { 0 };
    for (int i = 0; i < 20; ++i)
        positions.push_back (anywhere (random));
    positions.push_back (length - 4096);
    return positions;
}

juce::AudioBuffer<float> readAt (juce::AudioFormatReader& reader, std::int64_t start, int frames)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), frames);
    reader.read (&buffer, 0, frames, start, true, true);
    return buffer;
}

// The whole file read in blocks of 1024 frames, as playback and the analysis
// read it.
juce::AudioBuffer<float> readSequentially (juce::AudioFormatReader& reader)
{
    const auto length = static_cast<int> (reader.lengthInSamples);
    juce::AudioBuffer<float> all (static_cast<int> (reader.numChannels), length);
    for (int start = 0; start < length; start += 1024)
        reader.read (&all, start, std::min (1024, length - start), start, true, true);
    return all;
}

bool silent (const juce::AudioBuffer<float>& buffer, int from, int count)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = from; i < from + count; ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;
    return true;
}

} // namespace

TEST (Reader, Mp3SeeksGiveTheSequentialDecodeBitForBit)
{
    for (const auto& fixture : fixtureCases)
    {
        const auto* name = fixture.name;
        if (! juce::String (name).endsWith (".mp3"))
            continue;
        SCOPED_TRACE (name);
        auto reader = openWithFormat (file (name));
        ASSERT_NE (reader, nullptr);
        const auto sequential = readSequentially (*reader);
        for (const auto position : seekPositions (reader->lengthInSamples, 33))
        {
            SCOPED_TRACE (position);
            const auto frames = static_cast<int> (std::min<std::int64_t> (4096, reader->lengthInSamples - position));
            EXPECT_TRUE (identical (readAt (*reader, position, frames), sequential, static_cast<int> (position)));
        }
    }
}

namespace
{

// The frames the analyser's reader (libsndfile) reads from the file.
std::int64_t framesTheAnalyserReads (const juce::File& source)
{
    SoundFile audio (source.getFullPathName().toStdString());
    std::vector<std::vector<float>> channels (static_cast<size_t> (audio.getNumOfChannels()),
                                              std::vector<float> (4096));
    std::vector<float*> pointers;
    for (auto& channel : channels)
        pointers.push_back (channel.data());
    std::int64_t frames = 0;
    for (int read; (read = audio.read (pointers.data(), 4096)) > 0;)
        frames += read;
    return frames;
}

} // namespace

// An mp3 cut short in the middle of a frame holds as many frames for the
// program as for the analyser, and both say it is shorter than its header
// claims (the analyser: tools/analyse).
TEST (Reader, AnMp3CutShortHoldsForTheProgramWhatItHoldsForTheAnalyser)
{
    TemporaryFolder folder;
    for (const auto& fixture : fixtureCases)
    {
        if (! juce::String (fixture.name).endsWith (".mp3"))
            continue;
        SCOPED_TRACE (fixture.name);
        const auto whole = load (file (fixture.name));
        const auto cut = folder.getChildFile (fixture.name);
        ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() * 11 / 20 + 1));
        auto reader = openWithFormat (cut);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, framesTheAnalyserReads (cut));
        EXPECT_TRUE (isShorterThanItsHeader (*reader));
    }
}

// The fixture script's damaged copies: bytes in the middle overwritten, or
// taken out. The decoder refuses frames that the demuxer counts, and the time
// stamps after them run ahead of the decoded frames; still the length and
// every read, in sequence, after a seek either way and after a rewind, are
// those of one full decode, and the lost frames leave the file shorter than
// its Xing header claims. So they are for a second reader of the file, which
// takes what the first one's decode found.
TEST (Reader, DamagedMp3LengthAndSeeksFollowOneFullDecode)
{
    for (const auto* name :
         { "chirps-cbr128-overwritten.mp3", "chirps-cbr128-cut-out.mp3", "chirps-8000-cbr-stereo-overwritten.mp3",
           "chirps-8000-cbr-stereo-cut-out.mp3", "chirps-22050-vbr-mono-overwritten.mp3",
           "chirps-22050-vbr-mono-cut-out.mp3", "chirps-cbr128-overwritten.mp3" })
    {
        SCOPED_TRACE (name);
        const auto decoded = decodeAll (load (file (name)));
        auto reader = openWithFormat (file (name));
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, decoded.getNumSamples());
        EXPECT_TRUE (isShorterThanItsHeader (*reader));
        EXPECT_TRUE (sameAudio (readSequentially (*reader), decoded));
        for (const auto position : seekPositions (reader->lengthInSamples, 36))
        {
            SCOPED_TRACE (position);
            const auto frames = static_cast<int> (std::min<std::int64_t> (4096, reader->lengthInSamples - position));
            EXPECT_TRUE (identical (readAt (*reader, position, frames), decoded, static_cast<int> (position)));
        }
        EXPECT_TRUE (identical (readAt (*reader, 0, 4096), decoded, 0));
    }
}

// A file that changed since a reader opened it is decoded again by the next
// one: its length is the new file's.
TEST (Reader, AFileThatChangedIsCountedAgain)
{
    TemporaryFolder folder;
    const auto changing = folder.getChildFile ("changing.mp3");
    for (const auto* name : { "chirps-cbr128.mp3", "chirps-cbr128-overwritten.mp3", "chirps-cbr128.mp3" })
    {
        SCOPED_TRACE (name);
        const auto data = load (file (name));
        ASSERT_TRUE (changing.replaceWithData (data.getData(), data.getSize()));
        auto reader = openWithFormat (changing);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, decodeAll (data).getNumSamples());
    }
}

// ASF time stamps count whole milliseconds, which place no frame exactly:
// a seek lands on the frame a stamp names all the same, and reads the
// sequential decode's samples.
TEST (Reader, WmaSeeksGiveTheSequentialDecodeBitForBit)
{
    auto reader = openWithFormat (file ("chirps-wmav2.wma"));
    ASSERT_NE (reader, nullptr);
    const auto sequential = readSequentially (*reader);
    const auto length = reader->lengthInSamples;
    for (const auto position : seekPositions (length, 34))
    {
        SCOPED_TRACE (position);
        const auto frames = static_cast<int> (std::min<std::int64_t> (4096, length - position));
        EXPECT_TRUE (identical (readAt (*reader, position, frames), sequential, static_cast<int> (position)));
    }
}

TEST (Reader, ReadsBeyondEitherEndGiveZeros)
{
    for (const auto* name : { "chirps-cbr128.mp3", "chirps-wmav2.wma" })
    {
        SCOPED_TRACE (name);
        auto reader = openWithFormat (file (name));
        ASSERT_NE (reader, nullptr);
        const auto sequential = readSequentially (*reader);
        const auto length = reader->lengthInSamples;

        // Straddling the end: samples, then zeros.
        const auto straddling = readAt (*reader, length - 300, 1000);
        juce::AudioBuffer<float> samples (straddling.getNumChannels(), 300);
        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
            samples.copyFrom (channel, 0, straddling, channel, 0, 300);
        EXPECT_TRUE (identical (samples, sequential, static_cast<int> (length - 300)));
        EXPECT_TRUE (silent (straddling, 300, 700));

        // Wholly past the end, into a buffer that held something.
        juce::AudioBuffer<float> past (straddling.getNumChannels(), 1000);
        for (int channel = 0; channel < past.getNumChannels(); ++channel)
            juce::FloatVectorOperations::fill (past.getWritePointer (channel), 1.0f, 1000);
        reader->read (&past, 0, 1000, length + 10, true, true);
        EXPECT_TRUE (silent (past, 0, 1000));

        // A negative start: zeros, then the file's first samples.
        const auto before = readAt (*reader, -300, 1000);
        EXPECT_TRUE (silent (before, 0, 300));
        juce::AudioBuffer<float> first (before.getNumChannels(), 700);
        for (int channel = 0; channel < first.getNumChannels(); ++channel)
            first.copyFrom (channel, 0, before, channel, 300, 700);
        EXPECT_TRUE (identical (first, sequential, 0));
    }
}

namespace
{

juce::MemoryBlock randomBytes (size_t size, unsigned seed)
{
    std::mt19937 random (seed);
    juce::MemoryBlock data (size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<char> (random() & 0xff);
    return data;
}

// Opens, reads everything in blocks, seeks about: nothing may crash, a
// reader's length must be what it delivers, and what it delivers is one full
// decode, in sequence, after its rewinds and after every seek.
void openAndReadHostile (const juce::MemoryBlock& data, std::int64_t maxLength)
{
    auto reader = openFromMemory (data);
    if (reader == nullptr)
        return;
    // Headers cut before the first packet hold no audio: a reader of no
    // length, only there (HeadersWithoutAudioGiveAReaderOfNoLength).
    const auto decoded = decodeAll (data);
    EXPECT_EQ (reader->lengthInSamples == 0, decoded.getNumSamples() == 0);
    if (reader->lengthInSamples == 0)
        return;
    EXPECT_LE (reader->lengthInSamples, maxLength);
    const auto sequential = readSequentially (*reader);
    ASSERT_EQ (decoded.getNumChannels(), sequential.getNumChannels());
    EXPECT_EQ (reader->lengthInSamples, decoded.getNumSamples());
    const auto common = std::min (sequential.getNumSamples(), decoded.getNumSamples());
    juce::AudioBuffer<float> start (sequential.getNumChannels(), common);
    for (int channel = 0; channel < start.getNumChannels(); ++channel)
        start.copyFrom (channel, 0, sequential, channel, 0, common);
    EXPECT_TRUE (identical (start, decoded, 0));
    for (const auto position : seekPositions (reader->lengthInSamples + 1, 7))
    {
        const auto read = readAt (*reader, position, 1500);
        const auto inside = static_cast<int> (std::clamp<std::int64_t> (common - position, 0, 1500));
        if (position < 0 || inside == 0)
            continue;
        juce::AudioBuffer<float> samples (read.getNumChannels(), inside);
        for (int channel = 0; channel < samples.getNumChannels(); ++channel)
            samples.copyFrom (channel, 0, read, channel, 0, inside);
        EXPECT_TRUE (identical (samples, decoded, static_cast<int> (position))) << "seek to " << position;
    }
}

// Writes one second of noise through one of JUCE's writers.
void writeWithJuce (juce::AudioFormat& format, const juce::File& target)
{
    juce::AudioBuffer<float> noise (2, 44100);
    juce::Random random (3);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (channel, i, random.nextFloat() - 0.5f);
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples()));
}

// A stream that tells when it is destroyed.
class RecordingStream final : public juce::MemoryInputStream
{
public:
    RecordingStream (const juce::MemoryBlock& data, bool& destroyedFlag)
        : MemoryInputStream (data, false), destroyed (destroyedFlag)
    {
    }
    ~RecordingStream() override { destroyed = true; }

private:
    bool& destroyed;
};

} // namespace

TEST (Reader, RefusesWhatIsNotMp3OrWma)
{
    TemporaryFolder folder;
    const auto wav = folder.getChildFile ("noise.mp3");
    juce::WavAudioFormat wavFormat;
    writeWithJuce (wavFormat, wav);
    const auto ogg = folder.getChildFile ("noise.wma");
    juce::OggVorbisAudioFormat oggFormat;
    writeWithJuce (oggFormat, ogg);

    EXPECT_EQ (openFromMemory (load (wav)), nullptr);
    EXPECT_EQ (openFromMemory (load (ogg)), nullptr);
    EXPECT_EQ (openFromMemory (juce::MemoryBlock()), nullptr);
    for (unsigned seed = 1; seed <= 3; ++seed)
        EXPECT_EQ (openFromMemory (randomBytes (40000, seed)), nullptr);

    // The manager asks only the formats of the file's extension: a renamed
    // file is not read at all.
    juce::AudioFormatManager manager;
    registerAudioFormats (manager);
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (wav)), nullptr);
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (ogg)), nullptr);
    for (const auto* name : { "random.mp3", "random.wma" })
    {
        const auto noise = folder.getChildFile (name);
        const auto bytes = randomBytes (40000, 4);
        ASSERT_TRUE (noise.replaceWithData (bytes.getData(), bytes.getSize()));
        EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (manager.createReaderFor (noise)), nullptr) << name;
    }
}

TEST (Reader, DamagedFilesGiveNoReaderOrAnExactShorterOne)
{
    for (const auto& fixture : fixtureCases)
    {
        SCOPED_TRACE (fixture.name);
        const auto whole = load (file (fixture.name));

        // Cut in half, in the middle of a frame: what is left is read
        // exactly, and the reader says the file is shorter than its header
        // claims.
        const juce::MemoryBlock half (whole.getData(), whole.getSize() / 2);
        if (auto reader = openFromMemory (half))
        {
            EXPECT_LT (reader->lengthInSamples, fixture.length);
            EXPECT_TRUE (isShorterThanItsHeader (*reader));
            const auto audio = readAll (*reader);
            const auto decoded = decodeAll (half);
            EXPECT_TRUE (sameAudio (audio, decoded));
            EXPECT_GT (audio.getMagnitude (audio.getNumSamples() - 1024, 1024), 0.0f);
        }

        // Cut anywhere in the headers and the first frames.
        for (size_t size = 0; size < std::min<size_t> (whole.getSize(), 6000); size += 97)
            openAndReadHostile (juce::MemoryBlock (whole.getData(), size), fixture.length);

        // Bytes overwritten at random, a few or many.
        std::mt19937 random (static_cast<unsigned> (whole.getSize()));
        for (int variant = 0; variant < 24; ++variant)
        {
            auto damaged = whole;
            std::uniform_int_distribution<size_t> anywhere (0, damaged.getSize() - 1);
            const auto count = variant < 12 ? 4 : 400;
            for (int i = 0; i < count; ++i)
                damaged[anywhere (random)] = static_cast<char> (random() & 0xff);
            openAndReadHostile (damaged, std::numeric_limits<std::int64_t>::max());
        }
    }
}

// Headers that end cleanly before any audio are a file of no audio, as a WAV
// of a header alone is: a reader of no length, with the headers' rate and
// channels, whose reads give zeros. The program refuses it by its length.
// The mp3 demuxer refuses an mp3 of an ID3v2 tag and an Info frame alone,
// which is such a file all the same.
TEST (Reader, HeadersWithoutAudioGiveAReaderOfNoLength)
{
    for (const auto* name : { "header-only.wma", "header-only.mp3" })
    {
        SCOPED_TRACE (name);
        auto reader = openWithFormat (file (name));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 0);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 1u);
        juce::AudioBuffer<float> buffer (1, 1000);
        buffer.clear();
        buffer.setSample (0, 500, 1.0f);
        reader->read (&buffer, 0, 1000, 0, true, true);
        EXPECT_TRUE (silent (buffer, 0, 1000));
    }

    // The frame must be the whole of what follows the tag, and carry its tag:
    // else the file is damaged, or a frame of audio that does not open.
    const auto whole = load (file ("header-only.mp3"));
    auto cut = whole;
    cut.setSize (whole.getSize() - 1);
    auto longer = whole;
    longer.append ("\0", 1);
    auto untagged = whole;
    const auto info = std::string_view (static_cast<const char*> (whole.getData()), whole.getSize()).find ("Info");
    ASSERT_NE (info, std::string_view::npos);
    untagged[info] = 'X';
    for (const auto& [name, data] : { std::pair { "cut", cut }, { "longer", longer }, { "untagged", untagged } })
        EXPECT_EQ (openFromMemory (data), nullptr) << name;
}

TEST (Reader, AFailedOpenLeavesTheStreamToTheCallerUnlessAskedToDeleteIt)
{
    FfmpegAudioFormat format;
    const auto noise = randomBytes (4000, 9);

    bool destroyed = false;
    auto* kept = new RecordingStream (noise, destroyed);
    EXPECT_EQ (format.createReaderFor (kept, false), nullptr);
    EXPECT_FALSE (destroyed);
    delete kept;
    EXPECT_TRUE (destroyed);

    destroyed = false;
    EXPECT_EQ (format.createReaderFor (new RecordingStream (noise, destroyed), true), nullptr);
    EXPECT_TRUE (destroyed);

    // On success the reader owns the stream, whatever the flag said.
    const auto mp3 = load (file ("chirps-cbr128.mp3"));
    destroyed = false;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new RecordingStream (mp3, destroyed), false));
    ASSERT_NE (reader, nullptr);
    EXPECT_FALSE (destroyed);
    reader.reset();
    EXPECT_TRUE (destroyed);
}

TEST (Reader, WritesNothing)
{
    FfmpegAudioFormat format;
    juce::MemoryOutputStream stream;
    EXPECT_EQ (format.createWriterFor (&stream, 44100.0, 2, 16, {}, 0), nullptr);
    EXPECT_EQ (format.createWriterFor (&stream, 44100.0, juce::AudioChannelSet::stereo(), 16, {}, 0), nullptr);
    EXPECT_EQ (format.getFileExtensions(), juce::StringArray (".mp3", ".wma"));
}

TEST (Reader, TheManagerKeepsWavWithJuceAndOpensMp3BothWays)
{
    TemporaryFolder folder;
    const auto wav = folder.getChildFile ("noise.wav");
    juce::WavAudioFormat wavFormat;
    writeWithJuce (wavFormat, wav);

    juce::AudioFormatManager manager;
    registerAudioFormats (manager);
    FfmpegAudioFormat ours;

    std::unique_ptr<juce::AudioFormatReader> fromWavFile (manager.createReaderFor (wav));
    ASSERT_NE (fromWavFile, nullptr);
    EXPECT_EQ (fromWavFile->getFormatName(), wavFormat.getFormatName());
    // A stream has no extension: every format is offered it in turn.
    std::unique_ptr<juce::AudioFormatReader> fromWavStream (
        manager.createReaderFor (std::make_unique<juce::FileInputStream> (wav)));
    ASSERT_NE (fromWavStream, nullptr);
    EXPECT_EQ (fromWavStream->getFormatName(), wavFormat.getFormatName());

    const auto mp3 = file ("chirps-cbr128.mp3");
    std::unique_ptr<juce::AudioFormatReader> fromFile (manager.createReaderFor (mp3));
    std::unique_ptr<juce::AudioFormatReader> fromStream (
        manager.createReaderFor (std::make_unique<juce::FileInputStream> (mp3)));
    for (auto* reader : { fromFile.get(), fromStream.get() })
    {
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), ours.getFormatName());
        EXPECT_EQ (reader->lengthInSamples, sourceFrames);
    }
    EXPECT_TRUE (identical (readAll (*fromFile), readAll (*fromStream), 0));
}

TEST (Reader, ReadersOnOneFileInThreeThreadsEachGiveTheSequentialDecode)
{
    const auto mp3 = file ("chirps-vbr.mp3");
    auto reference = openWithFormat (mp3);
    ASSERT_NE (reference, nullptr);
    const auto sequential = readSequentially (*reference);

    std::vector<std::unique_ptr<juce::AudioFormatReader>> readers;
    for (int i = 0; i < 3; ++i)
        readers.push_back (openWithFormat (mp3));
    std::vector<juce::AudioBuffer<float>> results (3);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < 3; ++i)
        threads.emplace_back ([&, i] {
            if (readers[i] != nullptr)
                results[i] = readSequentially (*readers[i]);
        });
    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
    {
        ASSERT_EQ (result.getNumSamples(), sequential.getNumSamples());
        EXPECT_TRUE (identical (result, sequential, 0));
    }
}

TEST (Reader, WaveformSummaryOfAnMp3LoadsFully)
{
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    juce::AudioThumbnailCache cache (4);
    juce::AudioThumbnail thumbnail (512, formats, cache);
    ASSERT_TRUE (thumbnail.setSource (new juce::FileInputSource (file ("chirps-cbr128.mp3"))));

    const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
    while (! thumbnail.isFullyLoaded() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_TRUE (thumbnail.isFullyLoaded());
    EXPECT_DOUBLE_EQ (thumbnail.getTotalLength(), static_cast<double> (sourceFrames) / 44100.0);
    EXPECT_EQ (thumbnail.getNumChannels(), 2);
    EXPECT_NEAR (thumbnail.getApproximatePeak(), 0.45f, 0.05f);
}

namespace
{

// Whether a read of the reader's at the position is the sequential decode's
// there, bit for bit (past the decode's end, zeros).
bool isDecodeAt (const juce::AudioBuffer<float>& read, std::int64_t position, const juce::AudioBuffer<float>& decoded)
{
    bool same = read.getNumChannels() == decoded.getNumChannels();
    for (int channel = 0; same && channel < read.getNumChannels(); ++channel)
        for (int i = 0; same && i < read.getNumSamples(); ++i)
        {
            const auto at = position + i;
            const auto expected =
                at >= 0 && at < decoded.getNumSamples() ? decoded.getSample (channel, static_cast<int> (at)) : 0.0f;
            same = std::memcmp (read.getReadPointer (channel, i), &expected, sizeof (float)) == 0;
        }
    return same;
}

// The bytes opened twice, each time from a stream of their own: every read
// after each seek of the sequence, then the whole file read in blocks, are
// the sequential decode's, bit for bit. The second open must not differ from
// the first, whatever the first left behind.
void expectEveryOpenAndSeekFollowsOneDecode (const juce::MemoryBlock& data, const std::vector<std::int64_t>& positions)
{
    const auto decoded = decodeAll (data);
    for (int open = 0; open < 2; ++open)
    {
        SCOPED_TRACE ("open " + std::to_string (open));
        auto reader = openFromMemory (data);
        if (decoded.getNumSamples() == 0)
        {
            EXPECT_TRUE (reader == nullptr || reader->lengthInSamples == 0);
            continue;
        }
        ASSERT_NE (reader, nullptr);
        ASSERT_EQ (reader->lengthInSamples, decoded.getNumSamples());
        for (const auto position : positions)
            EXPECT_TRUE (isDecodeAt (readAt (*reader, position, 1500), position, decoded)) << "read at " << position;
        EXPECT_TRUE (sameAudio (readSequentially (*reader), decoded));
    }
}

} // namespace

// Files a fuzzer made, where the reader once placed a read one frame early
// after an earlier seek (the first packet then decoded as the damaged last
// one had left the decoder), read a second open one frame late, or took
// another file's length for its own: each file is read as one sequential
// decode of its own bytes, whatever came before, and B after A is B.
TEST (Reader, FuzzedMp3FilesReadAsOneDecodeWhateverCameBefore)
{
    expectEveryOpenAndSeekFollowsOneDecode (load (file ("fuzzed-seek-after-seek.mp3")), { 5184, 8000, 0, 9000, 5184 });
    expectEveryOpenAndSeekFollowsOneDecode (load (file ("fuzzed-second-open.mp3")), { 0, 1000, 500 });
    for (const auto* name : { "fuzzed-same-key-a.mp3", "fuzzed-same-key-b.mp3", "fuzzed-same-key-a.mp3" })
    {
        SCOPED_TRACE (name);
        expectEveryOpenAndSeekFollowsOneDecode (load (file (name)), { 103942, 0, 130000, 60000 });
    }
}

// Valid files with bytes overwritten, zeroed or taken out at random: for
// each, a random sequence of seeks, each followed by a read, and a second
// open, against one sequential decode.
TEST (Reader, RandomlyDamagedFilesReadAsOneDecodeAfterEverySeekAndOnEveryOpen)
{
    std::mt19937 random (88);
    for (const auto* name : { "chirps-cbr128.mp3", "chirps-vbr.mp3", "chirps-8000-cbr-stereo.mp3",
                              "chirps-22050-vbr-mono.mp3", "chirps-wmav2.wma" })
    {
        const auto whole = load (file (name));
        for (int variant = 0; variant < 4; ++variant)
        {
            SCOPED_TRACE (std::string (name) + " variant " + std::to_string (variant));
            auto damaged = whole;
            for (int event = 0; event < 3; ++event)
            {
                const auto at = std::uniform_int_distribution<size_t> (0, damaged.getSize() - 64) (random);
                const auto length = 1 + random() % 48;
                switch (random() % 3)
                {
                    case 0:
                        for (size_t i = 0; i < length; ++i)
                            damaged[at + i] = static_cast<char> (random() & 0xff);
                        break;
                    case 1: std::fill_n (static_cast<char*> (damaged.getData()) + at, length, 0); break;
                    default: damaged.removeSection (at, length); break;
                }
            }
            std::uniform_int_distribution<std::int64_t> position (-500, sourceFrames + 500);
            std::vector<std::int64_t> positions;
            for (int i = 0; i < 12; ++i)
                positions.push_back (position (random));
            expectEveryOpenAndSeekFollowsOneDecode (damaged, positions);
        }
    }
}
