#pragma once

#include "dsp/buffers/FloatArray.h"
#include "dsp/buffers/IntArray.h"
#include "dsp/fft/FftPtr.h"
#include "dsp/memory/AlignedObject.h"

class CorvfFFT_If;

// One frequency band of the tempo pre-estimation: turns magnitude spectra
// into an onset function, finds that function's periodicity by an FFT
// autocorrelation and rates how much the strongest period stands out from
// the rest (the salience).
class COnset : public CAlignedObject
{
public:
    // A band of iNumOfBins bins from iStartBin for an onset function of
    // iNumOfFrames values (at most 2^27). Answers kBeatInvalidArgument (and p
    // null) for a band without bins or a frame count outside 1..2^27; memory
    // exhaustion raises std::bad_alloc.
    static int createInstance(COnset*& p, int iStartBin, int iNumOfBins, int iNumOfFrames);
    virtual ~COnset();

    // Forgets the kept spectra and the last period, for a new estimation.
    void reset();

    // Takes the band's bins of the magnitude spectrum of frame iFrame into the
    // four kept spectra and answers the band's onset value: the summed rises
    // of bins that climb above the peak of their neighbourhood two and three
    // frames back and stay below their neighbours' minimum in the newest
    // frame. 0 for the first three frames.
    float computeOnset(const float* pfMagnitudes, int iFrame);

    // Autocorrelates the onset function (the frame count of values), finds
    // its peaks, sets the period to the lag of the strongest harmonic series
    // and answers the salience: that series' strength over the strength of
    // the series around the strongest peak outside it.
    float computePeriodicity(const float* pfOnsetFunction);

    // Records every strict local maximum of pfValues from its first strict
    // local minimum (searched from index 2) up to iEnd - 2, exclusive; answers
    // the number of peaks. iEnd is taken as at most the frame count.
    int findPeaks(const float* pfValues, int iEnd);

    // The mean of pfValues around the multiples and integer fractions of the
    // lag of the first strongest peak found last, which becomes the best lag;
    // 0 when no peak was found. pfValues holds at least frames + 1 values.
    float harmonicSum(const float* pfValues);

    // Zeroes the value of every peak that falls on or next to one of the lags
    // of the last harmonic sum, walking both in ascending order.
    void removeHarmonicPeaks();

    // Turns the period from frames into samples.
    void convertToSamples(int iHopSize);

    // The period, -1 when no period was found.
    int getPeriod() const;
    float getSalience() const { return m_salience; }
    int getStartBin() const { return m_startBin; }
    int getNumOfBins() const { return m_numOfBins; }

    // The unnormalised autocorrelation of the last onset function: one value
    // per lag up to the FFT length (2 x nextPowerOfTwo (frames), at least 4),
    // each that length times the plain sum of products.
    const float* getAutocorrelation() const { return m_autocorrelation.data; }
    int getNumOfPeaks() const { return m_numOfPeaks; }
    int getPeakLag(int i) const { return m_peakLags[i]; }
    float getPeakValue(int i) const { return m_peakValues[i]; }

private:
    static constexpr int kNumOfSpectra = 4;

    COnset(int iStartBin, int iNumOfBins, int iNumOfFrames);
    // Allocates every array; raises std::bad_alloc.
    void allocate();

    int m_startBin;
    int m_numOfBins;
    int m_numOfFrames;
    int m_fftSize; // 2 x nextPowerOfTwo (frames), at least 4
    FloatArray m_spectra[kNumOfSpectra];
    float* m_ring[kNumOfSpectra] = {}; // newest first
    FftPtr m_fft;
    FloatArray m_spectrum;
    FloatArray m_autocorrelation;
    IntArray m_peakLags;
    IntArray m_harmonicLags;
    FloatArray m_peakValues;
    int m_numOfPeaks = 0;
    int m_numOfHarmonics = 0;
    int m_bestLag = -1;
    int m_period = 0;
    float m_salience = 0.0f;
};
