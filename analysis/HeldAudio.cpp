/*
 * Words a held length as seconds or, below 5 ms, as frames: at 48000 Hz, 240 frames give "0.01 s"
 * and 239 give "239 frames".
 */
#include "analysis/HeldAudio.h"

#include <cstdio>

std::string describeHeldAudio(std::int64_t frames, double sampleRate)
{
    char text[64];
    const double seconds = static_cast<double>(frames) / sampleRate;
    // Below 5 ms two decimals round to 0.00.
    if (seconds >= 0.005)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else
        std::snprintf(text, sizeof text, "%lld frame%s", static_cast<long long>(frames), frames == 1 ? "" : "s");
    return text;
}
