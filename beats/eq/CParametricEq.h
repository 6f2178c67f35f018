#pragma once

#include "beats/eq/BiquadSteps.h"
#include "beats/eq/CParametricEqIf.h"
#include "dsp/buffers/FloatArray.h"

namespace oParamEQ
{
// The biquad behind CParametricEqIf, in transposed direct form II per
// channel. Coefficients are computed in single precision when first needed
// after a change of type, parameter or state.
class CParametricEq : public CParametricEqIf
{
public:
    // Raises std::bad_alloc. The arguments are checked by createInstance.
    CParametricEq(float fSampleRate, int iNumOfChannels);
    ~CParametricEq() override = default;

    int process(float** ppfIn, float** ppfOut, int iNumOfFrames) override;
    int setFilterType(int iType) override;
    int getFilterType() override;
    int setParam(int iParam, float fValue) override;
    float getParam(int iParam) override;
    float getMagnitudeResponseInDb(float fFrequencyInHz) override;
    int setDenormalNoise(bool bOn) override;
    bool isDenormalNoiseOn() override;
    int setBypass(bool bOn) override;
    bool isBypassed() override;
    int reset() override;

    // Channel iChannel's filter as it stands, its coefficients brought up to
    // date, for a caller that filters sample by sample in a loop of its own;
    // putSteps stores the state it reached. The caller adds the noise when it
    // is on, and leaves a bypassed equaliser alone.
    BiquadSteps getSteps(int iChannel);
    void putSteps(int iChannel, const BiquadSteps& steps);

private:
    void computeCoefficients();

    float m_sampleRate;
    int m_numOfChannels;
    float m_params[kNumOfParams] = {1000.0f, 1.0f, 0.0f};
    float m_coefficients[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // b0, b1, b2, a1, a2
    FloatArray m_state;                                       // s1, s2 per channel
    float m_noise[kNoiseLength];
    bool m_coefficientsOutOfDate = true;
    bool m_noiseOn = true;
    bool m_bypass = false;
    int m_type = kLowPass;
};
} // namespace oParamEQ
