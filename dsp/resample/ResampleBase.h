#pragma once

#include "dsp/memory/AlignedObject.h"

#include <algorithm>
#include <climits>
#include <cstddef>

// A streaming sample-rate converter by band-limited interpolation. Output
// frame j of the stream is the input evaluated at input time j / factor
// (factor = outRate / inRate; input time 0 is the first input frame, and the
// input before it counts as silence) through a Kaiser-windowed sinc held in a
// table of 256 entries per input sample, read with linear interpolation.
//
// The input is appended to a history window that keeps `guard` frames on each
// side of the time pointer; a call returns the outputs whose time has enough
// input to its right, so the first call returns about (frames - guard) x
// factor outputs and each later call about frames x factor. There is no
// flush: the last guard frames of input never reach the output. The chord
// engine's timing is built on exactly these per-call counts.
//
// A call longer than maxFrames runs in blocks of at most maxFrames frames and
// continues the same stream. Calls the window cannot hold (more channels than
// the instance was made for, rates that are not finite and positive, or a
// down-sampling ratio beyond the front reserve, about 500) return 0 outputs
// and change nothing.
class CResampleBase : public CAlignedObject
{
public:
    enum SampleType
    {
        kFloatSamples = 0,
        kInt16Samples = 1,
    };

    // Makes a float (type 0) or 16-bit (type 1) resampler with `order` input
    // samples per filter wing (1 to 120) for calls of up to maxFrames frames
    // of up to `channels` channels. *out is null unless 0 is returned; a
    // std::bad_alloc passes after the partial instance has been destroyed.
    static int createInstance(CResampleBase** out, int type, int order, int maxFrames, int channels);
    static int destroyInstance(CResampleBase* instance);

    CResampleBase(const CResampleBase&) = delete;
    CResampleBase& operator=(const CResampleBase&) = delete;

    // in holds frames interleaved frames; out receives the returned number of
    // interleaved output frames. Only the ratio of the rates matters.
    virtual int process(const void* in, void* out, float inRate, float outRate, int channels, int frames) = 0;
    // Back to a fresh stream over a silent history.
    virtual int reset();
    // Places frames interleaved frames at the start of the history window and
    // makes them the next read position; returns the samples copied.
    virtual int setInput(const void* in, int channels, int frames);
    // The number of frames the next process call with these arguments would
    // return; changes nothing.
    virtual int getOutputLength(int frames, float inRate, float outRate) const;
    virtual int allocate() = 0;
    virtual void release() = 0;
    virtual ~CResampleBase();
    virtual void buildFilterTable(int length) = 0;

protected:
    // The integer variant works out the guard and the output step in double
    // precision, the float variant in single precision.
    enum StepPrecision
    {
        kSingleStep,
        kDoubleStep,
    };

    // Where the stream stands in the history window. Frame j of the window
    // (interleaved, all channels) starts at history + channels x j; j runs
    // down to -guard.
    struct StreamPosition
    {
        int shift;   // whole frames taken out of the time at the end of the last block
        int guard;   // frames kept on each side of the time pointer
        int readPos; // with fill: where the next input is appended
        int centre;
        int fill;
        int headOffset; // samples the window start has moved into the front reserve
        int firstCall;
        double time; // output time in window frames
    };

    // One block of a call, worked out before any memory is touched.
    struct Block
    {
        StreamPosition next; // the position after the block
        int appendAt;        // window frame receiving the first input frame
        int count;           // outputs of every channel
        int tapStep;         // filter-table step per input sample, 1/128 entries
        double time;         // time of the first output
        double step;         // time from one output to the next
        int keepFrom;        // window frames keepFrom .. keepEnd - 1 receive
        int keepEnd;         // the frames moveBy above them
        int moveBy;
        bool filters; // false while a short first call only gathers input
    };

    CResampleBase(int order, int maxFrames, int channels, int sampleBytes, StepPrecision precision);

    float sinc(float x) const;
    float kaiserWindow(float x, float n) const;

    // Allocates the zeroed history (headRoom + tailRoom samples) and places
    // the window at the end of the front reserve.
    void allocateHistory();
    void releaseHistory();

    // Runs a call block by block. filter(out, channel, block, gain) writes one
    // channel's outputs of a block at out + channel, with the call's channel
    // count as stride.
    template <typename Sample, typename Filter>
    int streamBlocks(const void* in, void* out, float inRate, float outRate, int channels, int frames, Filter filter);

    int m_tableLength;
    int m_resolution = 256;
    int m_halfWidth;
    int m_headRoom;
    int m_channels;
    int m_tailRoom;
    int m_maxFrames;
    int m_maxChannels;
    int m_sampleBytes;
    StepPrecision m_precision;
    float m_cutoff;
    float m_beta = 9.0f;
    float m_windowScale; // 1 / I0(beta), the window's value at its centre made 1
    float m_gain = 0.99f;
    StreamPosition m_position;
    unsigned char* m_history = nullptr;
    unsigned char* m_historyBase = nullptr;

private:
    StreamPosition freshPosition() const;
    bool acceptsCall(float inRate, float outRate, int channels, int frames, float& factor) const;
    // Works out one block of frames input frames (steps of the stream
    // bookkeeping); false when the window cannot hold it.
    bool planBlock(const StreamPosition& position, float factor, int channels, int frames, Block& block) const;
    bool widenGuard(StreamPosition& p, float factor, float inverse, int channels) const;
    bool startBlock(float factor, float inverse, int channels, int frames, Block& block) const;
    bool countBlockOutputs(int nx, float factor, float inverse, int channels, int frames, Block& block,
                           double& time) const;
    static void advancePosition(StreamPosition& p, int nx, double time);
    bool planHistoryMove(int nx, int channels, Block& block) const;
    // The last frame the right wing of an output at time reads.
    long long lastRightFrame(double time, int tapStep) const;
    bool historyHolds(int headOffset, int channels, long long first, long long end) const;
    // Appends the block's input to the window at the block's coordinates.
    void beginBlock(const void* in, int channels, int frames, const Block& block);
    // Moves the kept history to the front and takes the new position.
    void endBlock(int channels, const Block& block);
};

// Builds a resampler (type 0 float, 1 16-bit); an order outside 1 to 120
// returns kDspInvalidArgument and leaves *out untouched. ignored is not used.
int resampleCreateInstance(CResampleBase** out, int order, int maxFrames, int channels, int type, int ignored);
// Returns the number of output frames written to out.
int resampleProcess(CResampleBase* instance, const void* in, void* out, float inRate, float outRate, int channels,
                    int frames);
// Destroys *p when it is not null and clears it.
int resampleDestroyInstance(CResampleBase** p);

template <typename Sample, typename Filter>
int CResampleBase::streamBlocks(const void* in, void* out, float inRate, float outRate, int channels, int frames,
                                Filter filter)
{
    float factor = 0.0f;
    if (!acceptsCall(inRate, outRate, channels, frames, factor) || (frames > 0 && (in == nullptr || out == nullptr)))
        return 0;
    m_channels = channels;
    // Down-sampling attenuates by the ratio, which the stretched filter's gain
    // of 1 / factor makes up for.
    const float gain = factor < 1.0f ? m_gain * factor : m_gain;
    const auto* src = static_cast<const Sample*>(in);
    auto* dst = static_cast<Sample*>(out);
    int written = 0;
    int done = 0;
    do
    {
        const int frameCount = std::min(frames - done, m_maxFrames);
        Block block;
        if (!planBlock(m_position, factor, channels, frameCount, block) || block.count > INT_MAX / channels - written)
            break;
        beginBlock(src + static_cast<std::ptrdiff_t>(done) * channels, channels, frameCount, block);
        if (block.filters)
        {
            for (int c = 0; c < channels; ++c)
                filter(dst + static_cast<std::ptrdiff_t>(written) * channels, c, block, gain);
        }
        endBlock(channels, block);
        written += block.count;
        done += frameCount;
    } while (done < frames);
    return written;
}
