#pragma once

#include "beats/results/BeatEntry.h"
#include "beats/results/CpolSENAResultIf.h"
#include "dsp/memory/CScopedPtr.h"

#include <cstdint>

class CpolSENAResult : public CpolSENAResultIf
{
public:
    // A counted block of beats; the record and the block both come from the
    // aligned allocator.
    class BeatArray : public CAlignedObject
    {
    public:
        // Every entry starts as zeros. Raises std::bad_alloc.
        explicit BeatArray(int numOfBeats);
        virtual ~BeatArray();

        BeatArray(const BeatArray&) = delete;
        BeatArray& operator=(const BeatArray&) = delete;

        std::int32_t count;
        BeatEntry* entries;
    };

    CpolSENAResult() = default;

    bool reset() override;
    int getNumOfBeats() const override;
    float getBeatValue(int iBeat, int iField) const override;
    float getTempo() const override { return m_tempo; }
    int getBeatsPerBar() const override { return m_beatsPerBar; }
    int getFirstDownbeatIndex() const override { return m_firstDownbeatIndex; }
    bool setTempo(float fTempo) override;
    bool setBeatsPerBar(int iBeatsPerBar) override;
    bool setFirstDownbeatIndex(int iIndex) override;
    bool setNumOfBeats(int iNumOfBeats) override;
    bool setBeat(int iBeat, float fTimeInS, float fTempo, float fWeight) override;

private:
    // Null for a beat outside the array or when there is none.
    BeatEntry* findBeat(int iBeat) const;

    float m_tempo = 0.0f;
    std::int32_t m_firstDownbeatIndex = 0;
    std::int32_t m_beatsPerBar = 0;
    CScopedPtr<BeatArray> m_beats;
};
