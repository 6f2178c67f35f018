#pragma once

#include "dsp/ResampleBase.h"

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

    float coefficient(int h) const;
    void filterChannel(float* out, int channel, const Block& block, float gain) const;

    float* m_table = nullptr;
    float* m_deltas = nullptr;
};
