#pragma once

#include "dsp/memory/AlignedObject.h"

// A multichannel biquad equaliser: one filter type, three parameters
// (frequency in Hz, Q, gain in dB), a bypass and an analytic magnitude
// response. A fixed table of tiny noise values is added to the input so that
// the recursion never decays into denormal numbers.
class CParametricEqIf : public CAlignedObject
{
public:
    enum FilterType : int
    {
        kLowPass1 = 0, // first order
        kLowPass = 1,
        kHighPass1 = 2, // first order
        kHighPass = 3,
        kBandPass = 4,  // 0 dB at the centre
        kLowShelf1 = 5, // first order, inverted polarity
        kLowShelf = 6,
        kHighShelf1 = 7, // first order
        kHighShelf = 8,
        kPeak = 9,
        kNotch = 10,
        kAllPass1 = 11, // first order
        kAllPass = 12,
        kNumOfFilterTypes = 13,
    };

    enum Param : int
    {
        kFrequency = 0, // Hz, 10 to 20000
        kQ = 1,         // 0.1 to 24
        kGain = 2,      // dB, -96 to 24
        kNumOfParams = 3,
    };

    // The equaliser's answers: success, and its only failure.
    static constexpr int kSuccess = 0;
    static constexpr int kInvalidArgument = 2;

    // Builds an equaliser of type kLowPass at 1000 Hz, Q 1, gain 0 dB, noise
    // on, bypass off. pInstance is null first; kInvalidArgument for fewer than
    // one channel or a sample rate that is not a finite value above 0. Raises
    // std::bad_alloc.
    static int createInstance(CParametricEqIf*& pInstance, float fSampleRate, int iNumOfChannels);
    // kInvalidArgument for null; otherwise deletes and clears pInstance.
    static int destroyInstance(CParametricEqIf*& pInstance);

    // Filters iNumOfFrames frames of every channel; ppfIn and ppfOut may be
    // the same arrays. kInvalidArgument for null buffers or fewer than one
    // frame.
    virtual int process(float** ppfIn, float** ppfOut, int iNumOfFrames) = 0;
    // Any value is stored; a type outside 0..12 filters as identity.
    virtual int setFilterType(int iType) = 0;
    virtual int getFilterType() = 0;
    // kInvalidArgument, with nothing changed, for an index outside 0..2 or a
    // value outside the parameter's range (NaN included).
    virtual int setParam(int iParam, float fValue) = 0;
    // 0 for an index outside 0..2.
    virtual float getParam(int iParam) = 0;
    virtual float getMagnitudeResponseInDb(float fFrequencyInHz) = 0;
    virtual int setDenormalNoise(bool bOn) = 0;
    virtual bool isDenormalNoiseOn() = 0;
    // Bypassed, process copies the input and leaves the filter states alone.
    virtual int setBypass(bool bOn) = 0;
    virtual bool isBypassed() = 0;
    // Clears the filter states of every channel.
    virtual int reset() = 0;
    virtual ~CParametricEqIf() = default;

protected:
    CParametricEqIf() = default;
    CParametricEqIf(const CParametricEqIf&) = delete;
    CParametricEqIf& operator=(const CParametricEqIf&) = delete;
};
