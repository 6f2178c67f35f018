// Runs the pelmo-analyse executable on audio written by the test.

#include "tests/chords/EngineSupport.h"
#include "tests/chords/TextLines.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pelmoAnalyseToolTest
{
namespace
{
namespace fs = std::filesystem;
constexpr int kRate = 44100;

struct ToolRun
{
    int exitCode;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PelmoAnalyseTool : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new fs::path(fs::temp_directory_path() / ("pelmo-analyse-test-" + std::to_string(::getpid())));
        fs::create_directories(*s_dir);
        const enginetest::Channels audio = enginetest::chordAudio(3.3, static_cast<float>(kRate));
        std::vector<float> interleaved;
        for (std::size_t i = 0; i < audio[0].size(); ++i)
            for (const auto& channel : audio)
                interleaved.push_back(channel[i]);
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(wav().c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        const auto frames = static_cast<sf_count_t>(audio[0].size());
        ASSERT_EQ(sf_writef_float(f, interleaved.data(), frames), frames);
        sf_close(f);
        s_frames = static_cast<double>(audio[0].size());
    }

    static void TearDownTestSuite()
    {
        fs::remove_all(*s_dir);
        delete s_dir;
    }

    static fs::path wav() { return *s_dir / "chords.wav"; }

    // launcher, when given, starts the analyser (a time limit).
    static ToolRun run(const std::string& arguments, const std::string& launcher = "")
    {
        const fs::path out = *s_dir / "out.txt";
        const fs::path err = *s_dir / "err.txt";
        const std::string command =
            launcher + std::string(PELMO_ANALYSE_PATH) + " " + arguments + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
    }

    struct Segment
    {
        double start;
        double end;
        std::string label;
        double confidence;
    };

    // Parses and checks the output: four tab-separated fields per line,
    // segments in time order from 0 to the end of the file, each ending
    // where the next starts.
    static std::vector<Segment> segments(const std::string& out, const std::vector<std::string>& types)
    {
        std::vector<Segment> list;
        std::istringstream lines(out);
        for (std::string text; std::getline(lines, text);)
        {
            std::vector<std::string> fields;
            std::istringstream line(text);
            for (std::string field; std::getline(line, field, '\t');)
                fields.push_back(field);
            EXPECT_EQ(fields.size(), 4u) << text;
            if (fields.size() != 4)
                continue;
            for (int k : {0, 1, 3})
                EXPECT_TRUE(isDecimal(fields[k])) << text;
            list.push_back({std::stod(fields[0]), std::stod(fields[1]), fields[2], std::stod(fields[3])});
            EXPECT_TRUE(enginetest::isChordLabel(list.back().label, types)) << text;
            EXPECT_LT(list.back().start, list.back().end) << text;
            EXPECT_LE(list.back().confidence, 1.0) << text;
        }
        EXPECT_FALSE(list.empty());
        if (list.empty())
            return list;
        EXPECT_EQ(list.front().start, 0.0);
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_EQ(list[i].start, list[i - 1].end) << i;
        EXPECT_NEAR(list.back().end, s_frames / kRate, 1e-6);
        return list;
    }

    // Digits, a point and digits.
    static bool isDecimal(const std::string& text)
    {
        const std::size_t point = text.find('.');
        const auto digits = [&](std::size_t from, std::size_t to) {
            return from < to && text.find_first_not_of("0123456789", from) >= to;
        };
        return point != std::string::npos && digits(0, point) && digits(point + 1, text.size());
    }

    static inline fs::path* s_dir = nullptr;
    static inline double s_frames = 0.0;
};

using enginetest::kExtendedTypes;
using enginetest::kMajorMinorTypes;
// Writes audio as a 32-bit float WAV at kRate, every sample x of channel ch
// at frame i replaced by change(ch, i, x); answers how many of the written
// samples count(x) holds for.
template <typename Change, typename Count>
long long writeChangedWav(const fs::path& file, const enginetest::Channels& audio, Change change, Count count)
{
    std::vector<float> interleaved;
    long long counted = 0;
    for (std::size_t i = 0; i < audio[0].size(); ++i)
        for (std::size_t ch = 0; ch < audio.size(); ++ch)
        {
            const float x = change(ch, i, audio[ch][i]);
            counted += count(x) ? 1 : 0;
            interleaved.push_back(x);
        }
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = static_cast<int>(audio.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (f == nullptr)
    {
        ADD_FAILURE() << "cannot write " << file;
        return 0;
    }
    const auto frames = static_cast<sf_count_t>(audio[0].size());
    EXPECT_EQ(sf_writef_float(f, interleaved.data(), frames), frames);
    sf_close(f);
    return counted;
}
} // namespace

TEST_F(PelmoAnalyseTool, PrintsTimeOrderedSegmentsCoveringTheFile)
{
    const ToolRun plain = run(wav().string());
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    const auto extended = segments(plain.out, kExtendedTypes);

    const ToolRun merged = run("--merge " + wav().string());
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_LE(segments(merged.out, kExtendedTypes).size(), extended.size());

    const ToolRun triads = run("--vocabulary 0 " + wav().string());
    ASSERT_EQ(triads.exitCode, 0) << triads.err;
    segments(triads.out, kMajorMinorTypes);
}

TEST_F(PelmoAnalyseTool, ChangesChordsOnlyOnTheGivenBeats)
{
    const fs::path beats = *s_dir / "beats.txt";
    std::ofstream(beats) << "0.5\n\n1.25\n2.0\n2.75\n";
    const ToolRun r = run("--beats " + beats.string() + " " + wav().string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const Segment& s : segments(r.out, kExtendedTypes))
    {
        const bool onBeat = s.start == 0.5 || s.start == 1.25 || s.start == 2.0 || s.start == 2.75;
        EXPECT_TRUE(s.start == 0.0 || onBeat) << s.start;
    }
}

TEST_F(PelmoAnalyseTool, ReportsUnreadableInputOnOneLine)
{
    const fs::path text = *s_dir / "not-audio.wav";
    std::ofstream(text) << "this is not audio\n";
    const fs::path badBeats = *s_dir / "bad-beats.txt";
    std::ofstream(badBeats) << "0.5\nsoon\n";
    const std::string badBeatsRun = "--beats " + badBeats.string() + " " + wav().string();
    for (const std::string& arguments : {text.string(), (*s_dir / "missing.wav").string(), badBeatsRun})
    {
        const ToolRun r = run(arguments);
        EXPECT_EQ(r.exitCode, 1) << arguments;
        EXPECT_EQ(r.out, "") << arguments;
        ASSERT_FALSE(r.err.empty()) << arguments;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("pelmo-analyse: ", 0), 0u) << r.err;
    }
    for (const std::string& arguments :
         {std::string(""), "--vocabulary 2 " + wav().string(), "--bogus " + wav().string()})
        EXPECT_EQ(run(arguments).exitCode, 2) << arguments;
}

namespace
{
// Big-endian and little-endian fields of the hand-written headers below.
void putBig(std::string& s, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void putLittle(std::string& s, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit AIFF of frames frames whose rate field (an 80-bit extended
// float) is 0, as a damaged header has it.
std::string aiffAtRateZero(int frames)
{
    std::string comm = "COMM";
    putBig(comm, 18, 4);
    putBig(comm, 1, 2);      // channels
    putBig(comm, frames, 4); // sample frames
    putBig(comm, 16, 2);     // bits
    comm.append(10, '\0');   // sample rate 0
    std::string ssnd = "SSND";
    putBig(ssnd, 8 + 2 * static_cast<std::uint64_t>(frames), 4);
    putBig(ssnd, 0, 8); // offset and block size
    for (int i = 0; i < frames; ++i)
        putBig(ssnd, static_cast<std::uint16_t>((i % 64) * 256), 2);
    std::string file = "FORM";
    putBig(file, 4 + comm.size() + ssnd.size(), 4);
    return file + "AIFF" + comm + ssnd;
}

// A mono 16-bit WAV of frames frames at rate Hz.
std::string wavAt(std::uint32_t rate, int frames)
{
    std::string fmt = "fmt ";
    putLittle(fmt, 16, 4);
    putLittle(fmt, 1, 2); // PCM
    putLittle(fmt, 1, 2); // channels
    putLittle(fmt, rate, 4);
    putLittle(fmt, 2 * static_cast<std::uint64_t>(rate), 4);
    putLittle(fmt, 2, 2);
    putLittle(fmt, 16, 2);
    std::string data = "data";
    putLittle(data, 2 * static_cast<std::uint64_t>(frames), 4);
    for (int i = 0; i < frames; ++i)
        putLittle(data, static_cast<std::uint16_t>((i % 64) * 256), 2);
    std::string file = "RIFF";
    putLittle(file, 4 + fmt.size() + data.size(), 4);
    return file + "WAVE" + fmt + data;
}
} // namespace

// A header's rate of 0 (read as 1 Hz) or 1 Hz would make a tiny file hours
// of audio; it is refused with one line before any engine exists, whatever
// the options, and so is a rate above the supported range.
TEST_F(PelmoAnalyseTool, RefusesRatesOutsideTheSupportedRangeOnOneLine)
{
    const std::pair<std::string, std::string> files[] = {
        {"rate-zero.aiff", aiffAtRateZero(44000)},
        {"rate-one.wav", wavAt(1, 100000)},
        {"rate-3999.wav", wavAt(3999, 4000)},
        {"rate-768001.wav", wavAt(768001, 4000)},
    };
    for (const auto& [name, bytes] : files)
    {
        const fs::path path = *s_dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        for (const std::string& options : {std::string(""), std::string("--print-beats "), std::string("--no-grid ")})
        {
            const ToolRun r = run(options + path.string());
            EXPECT_EQ(r.exitCode, 1) << name << " " << options;
            EXPECT_EQ(r.out, "") << name << " " << options;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
            EXPECT_EQ(r.err.rfind("pelmo-analyse: " + path.string() + ": the sample rate of ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find("lies outside the supported 4000 Hz to 768000 Hz"), std::string::npos) << r.err;
        }
    }
    // The bounds themselves are supported.
    for (const std::uint32_t rate : {4000u, 768000u})
    {
        const fs::path path = *s_dir / ("rate-" + std::to_string(rate) + ".wav");
        std::ofstream(path, std::ios::binary) << wavAt(rate, 2 * static_cast<int>(rate));
        const ToolRun r = run("--no-grid " + path.string());
        EXPECT_EQ(r.exitCode, 0) << rate << " " << r.err;
        EXPECT_FALSE(r.out.empty()) << rate;
    }
}

// Beats outside the audio say nothing about it and are dropped. A file whose
// beats all lie outside, or at 0 alone, leaves no grid: the chords are those
// without one, with one line on stderr. An empty file is no grid, silently.
TEST_F(PelmoAnalyseTool, BeatsOutsideTheAudioAreDropped)
{
    const ToolRun free = run("--no-grid " + wav().string());
    ASSERT_EQ(free.exitCode, 0) << free.err;
    const fs::path inside = *s_dir / "inside.beats";
    std::ofstream(inside) << "0.5\n1.25\n2.0\n2.75\n";
    const ToolRun onBeats = run("--beats " + inside.string() + " " + wav().string());
    ASSERT_EQ(onBeats.exitCode, 0) << onBeats.err;
    ASSERT_NE(onBeats.out, free.out); // the grid matters for this file

    const struct
    {
        const char* name;
        const char* beats;
        const std::string* expected;
        bool warned;
    } cases[] = {
        {"all negative", "-3\n-2\n-1\n-0.001\n", &free.out, true},
        {"all past the end", "3.31\n4\n1e30\n", &free.out, true},
        {"a single 0", "0\n", &free.out, true},
        {"only 0 and outside", "-1\n0\n0\n5\n", &free.out, true},
        {"empty", "", &free.out, false},
        {"outside around the inside", "-1\n-0.5\n0.5\n1.25\n2.0\n2.75\n3.4\n100\n", &onBeats.out, false},
        {"0 with the inside", "0\n0.5\n1.25\n2.0\n2.75\n", &onBeats.out, false},
    };
    for (const auto& c : cases)
    {
        const fs::path beats = *s_dir / "case.beats";
        std::ofstream(beats) << c.beats;
        const ToolRun r = run("--beats " + beats.string() + " " + wav().string());
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, *c.expected) << c.name;
        if (c.warned)
        {
            EXPECT_EQ(r.err.rfind("pelmo-analyse: ", 0), 0u) << c.name << ": " << r.err;
            EXPECT_NE(r.err.find("chords without a beat grid"), std::string::npos) << c.name << ": " << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.name << ": " << r.err;
        }
        else
        {
            EXPECT_EQ(r.err, "") << c.name;
        }
    }
}

// A beat file is read with bounds: a line without end (/dev/zero) or a file
// beyond 64 MB ends in one clear line and exit status 1, not in gigabytes.
TEST_F(PelmoAnalyseTool, BeatFilesAreReadWithinBounds)
{
    const fs::path longLine = *s_dir / "long-line.beats";
    std::ofstream(longLine) << "0.5\n" << std::string(257, '1') << "\n";
    const fs::path atLimit = *s_dir / "at-limit.beats";
    std::ofstream(atLimit) << "0.5\n" << std::string(255, ' ') << "1\n";
    const fs::path large = *s_dir / "large.beats";
    {
        std::ofstream out(large, std::ios::binary);
        const std::string blanks(1 << 20, '\n');
        for (int i = 0; i < 64; ++i)
            out << blanks;
        out << "\n";
    }
    const struct
    {
        fs::path beats;
        int exitCode;
        const char* message;
    } cases[] = {
        {"/dev/zero", 1, "/dev/zero:1: longer than 256 characters"},
        {longLine, 1, "long-line.beats:2: longer than 256 characters"},
        {large, 1, "large.beats: larger than 64 MB"},
        {atLimit, 0, ""},
    };
    for (const auto& c : cases)
    {
        const ToolRun r = run("--beats " + c.beats.string() + " " + wav().string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.beats << ": " << r.err;
        if (c.exitCode == 0)
        {
            EXPECT_EQ(r.err, "") << c.beats;
            continue;
        }
        EXPECT_EQ(r.out, "") << c.beats;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    fs::remove(large);
}

namespace
{
// The line on stderr of a file too short for the tracker to find beats in.
std::string noBeatsLine(const fs::path& file, bool beatsOnly)
{
    return "pelmo-analyse: " + file.string() + ": the beat tracker found no beats" +
           (beatsOnly ? "" : "; chords without a beat grid") + "\n";
}

// The frames libsndfile reads from the file, to its end.
sf_count_t framesReadBack(const fs::path& file)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (f == nullptr)
        return -1;
    std::vector<float> block(static_cast<std::size_t>(4096 * info.channels));
    sf_count_t total = 0;
    for (sf_count_t n; (n = sf_readf_float(f, block.data(), 4096)) > 0;)
        total += n;
    sf_close(f);
    return total;
}
} // namespace

// A file cut short keeps a header that claims more: the analyser reads what
// the file holds (as libsndfile reads it), ends the chords there and says in
// one line that the file is shorter than its header claims. A WAV and an
// AIFF cut in the middle of a frame, and an MP3 in the middle of an MP3 frame
// (its Xing header claims the length); whole, they say nothing.
TEST_F(PelmoAnalyseTool, AFileShorterThanItsHeaderIsAnalysedForWhatItHoldsAndSaidSo)
{
    const enginetest::Channels audio = enginetest::chordAudio(6.0, static_cast<float>(kRate));
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < audio[0].size(); ++i)
        for (const auto& channel : audio)
            interleaved.push_back(channel[i]);
    const struct
    {
        const char* name;
        int format;
    } cases[] = {
        {"whole.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"whole.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"whole.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path whole = *s_dir / c.name;
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 2;
        info.format = c.format;
        SNDFILE* f = sf_open(whole.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        const auto frames = static_cast<sf_count_t>(audio[0].size());
        ASSERT_EQ(sf_writef_float(f, interleaved.data(), frames), frames);
        sf_close(f);
        const ToolRun wholeRun = run(whole.string());
        EXPECT_EQ(wholeRun.exitCode, 0);
        EXPECT_EQ(wholeRun.err, "");

        const fs::path cut = *s_dir / ("cut-" + std::string(c.name));
        const std::string bytes = readFile(whole);
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 11 / 20 + 1);
        const sf_count_t held = framesReadBack(cut);
        ASSERT_GT(held, 0);
        ASSERT_LT(held, frames * 3 / 5);

        const ToolRun r = run(cut.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(held) / kRate);
        EXPECT_NE(r.err.find("pelmo-analyse: " + cut.string() + ": shorter than its header claims: it holds " +
                             seconds + " s of audio\n"),
                  std::string::npos)
            << r.err;
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        EXPECT_NEAR(std::stod(last.substr(last.find('\t') + 1)), static_cast<double>(held) / kRate, 1e-6) << last;
    }
}

// An MP3 damaged in the middle (random bytes over it, zeros over it, bytes
// cut out of it) plays on past the damage in a player: the analyser reads
// it through as well, says that it is shorter than its header claims, and
// prints its chords up to what it holds. Standard error holds its own lines
// only: nothing of the decoder's.
TEST_F(PelmoAnalyseTool, ADamagedMp3IsAnalysedPastTheDamageInItsOwnWords)
{
    const enginetest::Channels audio = enginetest::chordAudio(12.0, static_cast<float>(kRate));
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < audio[0].size(); ++i)
        for (const auto& channel : audio)
            interleaved.push_back(channel[i]);
    const fs::path whole = *s_dir / "whole-for-damage.mp3";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(whole.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<sf_count_t>(audio[0].size());
    ASSERT_EQ(sf_writef_float(f, interleaved.data(), frames), frames);
    sf_close(f);
    const std::string bytes = readFile(whole);
    const std::size_t middle = bytes.size() / 2;

    std::mt19937 random(88);
    std::string noise(4000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random() & 0xff);
    const std::pair<const char*, std::string> cases[] = {
        {"random-bytes.mp3", bytes.substr(0, middle) + noise + bytes.substr(middle + noise.size())},
        {"zero-bytes.mp3", bytes.substr(0, middle) + std::string(20000, '\0') + bytes.substr(middle + 20000)},
        {"cut-out.mp3", bytes.substr(0, middle) + bytes.substr(middle + 20000)},
    };
    for (const auto& [name, damaged] : cases)
    {
        SCOPED_TRACE(name);
        const fs::path path = *s_dir / name;
        std::ofstream(path, std::ios::binary) << damaged;
        const ToolRun r = run(path.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string own = "pelmo-analyse: " + path.string() + ": ";
        for (const std::string& line : linesOf(r.err))
            EXPECT_EQ(line.rfind(own, 0), 0u) << line;
        EXPECT_NE(r.err.find(own + "shorter than its header claims: it holds "), std::string::npos) << r.err;
        // The damage took at most a few seconds' worth of frames.
        ASSERT_FALSE(r.out.empty());
        const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
        const double end = std::stod(last.substr(last.find('\t') + 1));
        EXPECT_GT(end, 9.0) << last;
        EXPECT_LT(end, 12.0) << last;
    }
}

// What is not a regular file is refused before it is opened, in one line
// that says what it is: opening a named pipe would wait for a writer for
// ever, and a socket or a device holds no file. A symbolic link is followed.
TEST_F(PelmoAnalyseTool, RefusesWhatIsNotARegularFileBeforeOpeningIt)
{
    const fs::path fifo = *s_dir / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path socketPath = *s_dir / "sock.wav";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const fs::path link = *s_dir / "link-to-fifo.wav";
    fs::create_symlink(fifo, link);
    const fs::path wavLink = *s_dir / "link-to-chords.wav";
    fs::create_symlink(wav(), wavLink);

    const std::pair<fs::path, std::string> cases[] = {
        {fifo, "a named pipe, not an audio file"},
        {link, "a named pipe, not an audio file"},
        {socketPath, "a socket, not an audio file"},
        {"/dev/null", "a device, not an audio file"},
    };
    for (const auto& [path, reason] : cases)
    {
        // With a time limit: the pipe hung the run before it was refused.
        const ToolRun r = run(path.string(), "timeout 60 ");
        EXPECT_EQ(r.exitCode, 1) << path;
        EXPECT_EQ(r.out, "") << path;
        EXPECT_EQ(r.err, "pelmo-analyse: " + path.string() + ": " + reason + "\n");
    }
    ::close(sock);
    EXPECT_EQ(run(wavLink.string()).exitCode, 0);
}

// A file cut down to a frame or a few holds less than 0.01 s: the note counts
// its frames rather than saying it holds 0.00 s.
TEST_F(PelmoAnalyseTool, AFileCutToAFewFramesSaysHowManyItHolds)
{
    for (const int frames : {1, 7})
    {
        std::string bytes = wavAt(kRate, frames);
        // The data chunk's size, after the RIFF header and the format chunk,
        // claims a second.
        std::string claim;
        putLittle(claim, 2 * kRate, 4);
        bytes.replace(40, 4, claim);
        const fs::path path = *s_dir / ("few-" + std::to_string(frames) + ".wav");
        std::ofstream(path, std::ios::binary) << bytes;
        const ToolRun r = run("--no-grid " + path.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "pelmo-analyse: " + path.string() + ": shorter than its header claims: it holds " +
                             std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " of audio\n");
    }
}

// More channels than the analysis takes: the header's count, with the bounds,
// as for a rate outside them, not the reader's own words.
TEST_F(PelmoAnalyseTool, RefusesAChannelCountOutsideTheSupportedRangeInTheBoundsWords)
{
    std::string fmt = "fmt ";
    putLittle(fmt, 16, 4);
    putLittle(fmt, 1, 2);    // PCM
    putLittle(fmt, 1025, 2); // channels
    putLittle(fmt, kRate, 4);
    putLittle(fmt, 2 * 1025 * static_cast<std::uint64_t>(kRate), 4);
    putLittle(fmt, 2 * 1025, 2);
    putLittle(fmt, 16, 2);
    std::string data = "data";
    putLittle(data, 2 * 1025 * 100, 4);
    data.append(2 * 1025 * 100, '\0');
    std::string file = "RIFF";
    putLittle(file, 4 + fmt.size() + data.size(), 4);
    const fs::path path = *s_dir / "channels-1025.wav";
    std::ofstream(path, std::ios::binary) << file + "WAVE" + fmt + data;

    const ToolRun r = run(path.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "pelmo-analyse: " + path.string() + ": the channel count of 1025 lies outside the supported 1 to 1024\n");
}

// NaN and infinite samples are counted on stderr, in one line beside the
// note that two seconds hold no beats; the chords are still printed.
TEST_F(PelmoAnalyseTool, NonFiniteSamplesAreCounted)
{
    const enginetest::Channels audio = enginetest::chordAudio(2.0, static_cast<float>(kRate));
    const fs::path file = *s_dir / "non-finite.wav";
    const long long expected = writeChangedWav(
        file, audio,
        [](std::size_t ch, std::size_t i, float x) {
            if (ch == 0 && i % 1000 == 999)
                return std::numeric_limits<float>::quiet_NaN();
            if (ch == 1 && i % 5000 == 17)
                return i % 10000 == 17 ? std::numeric_limits<float>::infinity()
                                       : -std::numeric_limits<float>::infinity();
            return x;
        },
        [](float x) { return !std::isfinite(x); });
    ASSERT_GT(expected, 100);

    for (const std::string option : {"", "--print-marks "})
    {
        const ToolRun r = run(option + file.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(r.out.empty() && option.empty());
        const std::string count = ": " + std::to_string(expected) + " samples that are NaN or infinite";
        const std::string noBeats = noBeatsLine(file, !option.empty());
        ASSERT_EQ(r.err.rfind(noBeats, 0), 0u) << r.err;
        const std::string rest = r.err.substr(noBeats.size());
        EXPECT_NE(rest.find(count), std::string::npos) << r.err;
        EXPECT_EQ(rest.find('\n'), rest.size() - 1) << r.err;
    }
}

// Finite samples beyond 2^32 in magnitude make the analysis overflow: a wave
// scaled by 1e17 would come out as "N" without a word. They are counted on
// stderr, in one line; a wave whose peak lies just below 2^32 says nothing of
// them (only that two seconds hold no beats).
TEST_F(PelmoAnalyseTool, SamplesBeyondTheHandledMagnitudeAreCounted)
{
    const enginetest::Channels audio = enginetest::chordAudio(2.0, static_cast<float>(kRate));
    const auto writeScaled = [&](const fs::path& file, float scale) {
        return writeChangedWav(
            file, audio, [scale](std::size_t, std::size_t, float x) { return x * scale; },
            [](float x) { return std::fabs(x) > 4294967296.0f; });
    };

    const fs::path huge = *s_dir / "huge.wav";
    const long long expected = writeScaled(huge, 1.0e17f);
    ASSERT_GT(expected, 1000);
    for (const std::string option : {"", "--print-beats "})
    {
        const ToolRun r = run(option + huge.string());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, noBeatsLine(huge, !option.empty()) + "pelmo-analyse: " + huge.string() + ": " +
                             std::to_string(expected) +
                             " samples beyond 4294967296 in magnitude, outside the range the analysis handles; the " +
                             (option.empty() ? "chords and beats" : "beats") + " may be missing or wrong\n");
    }

    const fs::path peak = *s_dir / "peak.wav";
    float largest = 0.0f;
    for (const auto& channel : audio)
        for (const float x : channel)
            largest = std::max(largest, std::fabs(x));
    // A power of two: the peak lands within a factor of two below 2^32.
    ASSERT_EQ(writeScaled(peak, std::ldexp(1.0f, 31 - std::ilogb(largest))), 0);
    const ToolRun r = run(peak.string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, noBeatsLine(peak, false));
    EXPECT_FALSE(r.out.empty());
}

} // namespace pelmoAnalyseToolTest
