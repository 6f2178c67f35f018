#pragma once

#include "dsp/resample/ResampleBase.h"

#include <cstdint>

// The resampler on 16-bit samples with a Q15 filter table. Outputs beyond the
// 16-bit range saturate.
class CResampleInt final : public CResampleBase
{
public:
    int process(const void* in, void* out, float inRate, float outRate, int channels, int frames) override;
    int allocate() override;
    void release() override;
    ~CResampleInt() override;
    // The float variant's table scaled by 32767 and rounded.
    void buildFilterTable(int length) override;

private:
    friend class CResampleBase;
    CResampleInt(int order, int maxFrames, int channels);

    int coefficient(int h) const;
    void filterChannel(std::int16_t* out, int channel, const Block& block, float gain) const;

    std::int16_t* m_table = nullptr;
    std::int16_t* m_deltas = nullptr;
};
