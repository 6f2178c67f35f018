#pragma once

#include "dsp/resample/ResampleBase.h"

#include <cstddef>
#include <xmmintrin.h>

// The resampler on 32-bit float samples with a float filter table.
class CResampleFloat final : public CResampleBase
{
public:
    int process(const void* in, void* out, float inRate, float outRate, int channels, int frames) override;
    int allocate() override;
    void release() override;
    ~CResampleFloat() override;
    // table[i] is the windowed sinc at i / 256 input samples; deltas[i] the
    // step to the next entry (0 after the last).
    void buildFilterTable(int length) override;

private:
    friend class CResampleBase;
    CResampleFloat(int order, int maxFrames, int channels);

    // One wing of an output: count coefficients read in order.
    struct Wing
    {
        const float* coefficients;
        int count;
    };

    // The taps of a row's left and right wing.
    struct RowTaps
    {
        int left;
        int right;
    };

    // An output's frame at or before its time and its two wings.
    struct Output
    {
        const float* frame;
        Wing left;
        Wing right;
    };

    float coefficient(int h) const;
    void useTapStep(int tapStep);
    const float* phaseRow(int first);
    void buildRow(float* row, int first);
    Wing leftWing(int phase);
    Wing rightWing(int phase);
    Output outputAt(const float* history, std::ptrdiff_t stride, double t);
    static void addFourMonoTaps(__m128& sums, const Output& a, const Output& b, int i);
    void filterChannel(float* out, int channel, const Block& block, float gain);

    float* m_table = nullptr;
    float* m_deltas = nullptr;
    // The taps of a wing lie tapStep apart in the interpolated table, so the
    // wing of every output starts at one of tapStep positions and reads the
    // coefficients that follow it at that step. Row r holds those of start r,
    // interpolated when an output first needs them; each output phase then
    // costs its products alone, however often it recurs.
    float* m_phaseRows = nullptr;
    RowTaps* m_rowTaps = nullptr; // none until the row is built
    int m_rowsTapStep = 0;
    int m_rowLength = 0;
};
