#pragma once

#include <cstdint>
#include <limits>

namespace rhythm
{
enum class Pattern
{
    clicks,        // a one-sample click on every beat
    bursts,        // a 5 ms noise burst on every beat
    drums,         // kick, snare and hi-hats; hats on every eighth
    drumsPadsBass, // drums, plus a chord change and a bass note on every bar start
    pads,          // chord pads with a short attack, changing on bar starts
    slowPads,      // chord pads whose slow attack makes no onset
    silence,
};

enum class Stereo
{
    identical, // every channel a bitwise copy of one
    panned,    // two channels, each voice panned to its own place
};

struct Perturbations
{
    double jitterMs = 0.0;        // sigma of normal timing jitter of the events
    double dropProbability = 0.0; // chance that an event is left out (never a pad)
    double extraPerBar = 0.0;     // mean count of extra events off the grid per bar
    double gainDb = 0.0;
    double snrDb = std::numeric_limits<double>::infinity(); // white noise; infinite is none
    double leadInSeconds = 0.0;                             // silence before the music
    double tailSeconds = 0.0;                               // silence after it
    Stereo stereo = Stereo::identical;
};

// Everything that defines a fixture. The tempo runs as a linear ramp in BPM
// from tempoStart at the music's start to tempoEnd at its end; the beats
// are where the integral of the tempo reaches whole beats, counted from the
// first beat at startOffset. The first beat starts the first bar.
struct RhythmCase
{
    int sampleRate = 44100; // 11025 to 192000 Hz
    int channels = 1;
    double seconds = 20.0;     // length of the music, without lead-in and tail
    double tempoStart = 120.0; // BPM
    double tempoEnd = 120.0;   // BPM
    int beatsPerBar = 4;       // 4/4 or 3/4
    double startOffset = 0.0;  // seconds from the music's start to the first beat
    Pattern pattern = Pattern::clicks;
    Perturbations perturb{};
    std::uint64_t seed = 1;
};

// The case's seed feeds one random stream per purpose.
enum RandomStream : std::uint64_t
{
    jitterStream = 1,
    dropStream,
    extraStream,
    voiceStream, // the noise of each event
    noiseStream, // the white noise over the file
};

// Raises std::invalid_argument naming the first field out of range.
void validate(const RhythmCase& c);

// The file's layout in whole samples: lead-in, music, tail.
std::int64_t leadInFrames(const RhythmCase& c);
std::int64_t musicFrames(const RhythmCase& c);
std::int64_t totalFrames(const RhythmCase& c);
} // namespace rhythm
