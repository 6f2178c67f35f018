/*
 * Writes a rhythm case to disk as a group of files that share a name: the audio as WAV, the true
 * times as text with one number per line, and a short text with the tempo and the beats per bar.
 * writeFixture builds the paths and passes the data to writeWav and writeTimes. A failed write
 * raises std::runtime_error naming the file, and the files finished before it stay on disk.
 */
#include "tools/beats-fixtures/FixtureFiles.h"

#include <sndfile.h>

#include <charconv>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Does not return; writeWav relies on this when it uses sf right after the null check.
void fail(const std::filesystem::path& file, const std::string& why)
{
    throw std::runtime_error("cannot write " + file.string() + ": " + why);
}

std::ofstream openText(const std::filesystem::path& file)
{
    std::ofstream out(file);
    if (!out)
        fail(file, "cannot open");
    return out;
}

void close(std::ofstream& out, const std::filesystem::path& file)
{
    // Closing flushes what is still buffered, so a full disk may show only here. The stream also
    // remembers earlier failures, which is why the single writes go unchecked.
    out.close();
    if (!out)
        fail(file, "write error");
}

// Shortest text that reads back as the same double.
std::string shortest(double v)
{
    char text[32];
    // to_chars adds no terminating zero, so its end pointer bounds the string. The longest double,
    // such as -2.2250738585072014e-308, takes 24 characters.
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

std::filesystem::path withExtension(const std::filesystem::path& dir, std::string_view name, const char* ext)
{
    // Appended as text, since replacing an extension would cut a name with a dot: "swing.5"
    // becomes "swing.5.wav".
    return dir / (std::string(name) + ext);
}
} // namespace

void writeWav(const std::filesystem::path& file, const rhythm::Audio& audio, int sampleRate)
{
    const std::size_t channels = audio.size();
    // The first channel sets the length; the others must hold at least as many samples.
    const std::size_t frames = channels == 0 ? 0 : audio[0].size();
    std::vector<float> interleaved(frames * channels);
    // With two channels, sample 3 of channel 1 lands at 3 * 2 + 1 = 7.
    for (std::size_t ch = 0; ch < channels; ++ch)
        for (std::size_t i = 0; i < frames; ++i)
            interleaved[i * channels + ch] = audio[ch][i];

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = static_cast<int>(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    if (sf == nullptr)
        fail(file, sf_strerror(nullptr));
    // The peak chunk carries a time stamp; without it a case writes the same
    // bytes on every run.
    sf_command(sf, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto written = sf_writef_float(sf, interleaved.data(), static_cast<sf_count_t>(frames));
    // Copied before sf_close, which frees the handle the text is asked from.
    const std::string error = sf_strerror(sf);
    if (sf_close(sf) != 0 || written != static_cast<sf_count_t>(frames))
        fail(file, error);
}

void writeTimes(const std::filesystem::path& file, std::span<const double> seconds)
{
    std::ofstream out = openText(file);
    for (double t : seconds)
        out << shortest(t) << '\n';
    close(out, file);
}

void writeFixture(const std::filesystem::path& dir, std::string_view name, const rhythm::RhythmCase& c,
                  const rhythm::Fixture& fixture)
{
    const rhythm::Truth& truth = fixture.truth;
    writeWav(withExtension(dir, name, ".wav"), fixture.audio, c.sampleRate);

    std::vector<double> onsets;
    for (const rhythm::Onset& o : truth.onsets)
        onsets.push_back(o.seconds);
    writeTimes(withExtension(dir, name, ".onsets"), onsets);
    writeTimes(withExtension(dir, name, ".beats"), truth.beats);
    writeTimes(withExtension(dir, name, ".halfbeats"), truth.halfBeats);
    writeTimes(withExtension(dir, name, ".downbeats"), truth.barStarts);
    writeTimes(withExtension(dir, name, ".chordchanges"), truth.chordChanges);

    const auto metaFile = withExtension(dir, name, ".meta");
    std::ofstream meta = openText(metaFile);
    meta << "tempo_start " << shortest(c.tempoStart) << "\ntempo_end " << shortest(c.tempoEnd) << "\nbeats_per_bar "
         << c.beatsPerBar << '\n';
    close(meta, metaFile);
}
