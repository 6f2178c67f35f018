// A peer for beats_compare.py: the complex-domain detection function and the
// two-stage tempo and beat tracker of Debian's libqm-dsp-dev, over the mono
// mix of an audio file; prints one beat time in seconds per line. GPL: built
// and run by the script only, never linked into this project.
#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/TempoTrackV2.h>
#include <sndfile.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    SF_INFO info{};
    SNDFILE* file = argc == 2 ? sf_open(argv[1], SFM_READ, &info) : nullptr;
    if (file == nullptr)
    {
        std::fprintf(stderr, "usage: qm_beats AUDIO (a file libsndfile reads)\n");
        return 1;
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<double> mono(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < info.channels; ++c)
            mono[i] += interleaved[i * info.channels + c] / info.channels;

    const int step = 512, frame = 1024;
    DetectionFunction detection(DFConfig{step, frame, DF_COMPLEXSD, 3.0, false, -1.0, -1.0});
    std::vector<double> df, padded(frame);
    for (size_t start = 0; start < mono.size(); start += step)
    {
        for (int k = 0; k < frame; ++k)
            padded[k] = start + k < mono.size() ? mono[start + k] : 0.0;
        df.push_back(detection.processTimeDomain(padded.data()));
    }
    // The library writes into these without resizing them.
    std::vector<double> beatPeriod(df.size()), tempi, beats;
    TempoTrackV2 tracker(static_cast<float>(info.samplerate), step);
    tracker.calculateBeatPeriod(df, beatPeriod, tempi);
    tracker.calculateBeats(df, beatPeriod, beats);
    for (double b : beats)
        std::printf("%.6f\n", b * step / info.samplerate);
    return 0;
}
