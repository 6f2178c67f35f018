#pragma once

#include "chords/base/DictionaryType.h"
#include "chords/decoder/Chromagram2ChordSequenceMapper.h"
#include "chords/engine/PelmoIf.h"
#include "chords/frontend/CFrameMatrix.h"
#include "chords/frontend/ChromagramExtractor.h"
#include "chords/handles/PelmoDictionary.h"
#include "chords/handles/PelmoGlobalsKey.h"
#include "nnet/ModelText.h"

#include <memory>

// The engine behind PelmoIf. It owns the front end with its network, keeps
// the network's output (the chromagram) once computed, and holds the decoder
// of the last computation and the settings of the next one.
class CPelmo : public PelmoIf
{
public:
    // Raises std::invalid_argument for an invalid argument and std::bad_alloc;
    // the network's loading errors pass through. Without modelText, the
    // embedded network, read once per process and shared.
    CPelmo(float fSampleRate, int iFileSizeInFrames, int iNumOfChannels);
    CPelmo(float fSampleRate, int iFileSizeInFrames, int iNumOfChannels, nnet::ModelText modelText);
    ~CPelmo() override;

    // PelmoIf::createInstance.
    static int create(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels);
    // The same with the network of modelText in place of the embedded one,
    // so that tests can give the engine another network.
    static int create(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels,
                      nnet::ModelText modelText);

    int setTuningFrequency(float fFrequency) override;
    int setKey(PelmoGlobals::Key key, float fKeyWeight) override;
    int setBassWeight(float fWeight) override;
    int setDictionaryType(int iType) override;
    int getDictionaryType() const override;
    int setDictionary(const PelmoDictionaryIf& dictionary) override;
    int process(float** ppfAudio, int iNumOfFrames) override;
    int finishProcessing() override;
    int computeChords(const CpolSENAResultIf* pBeats, bool bFavourChanges) override;
    int getResult(PelmoResultIf* pResult, bool bMerge) const override;
    int getTuningFrequency(float& fFrequency) const override;
    int getFeatureData(int* piBuffer, int iType) const override;
    std::int64_t getFeatureDataSize(int iType) const override;
    int setFeatureData(const int* piBuffer, int iSizeInBytes) override;

private:
    enum State : int
    {
        // A block or the closing of the input ran out of memory: the input
        // is incomplete and only an import can finish it.
        kStateFailed = -1,
        kStateNew = 0,
        kStateInputFinished = 1,
        kStateChordsComputed = 2,
    };

    int importFeatures(const int* piBuffer, int iSizeInBytes);

    ChromagramExtractor m_extractor;
    CFrameMatrix m_chromagram;
    // Set once the network has run or a chromagram was imported; an imported
    // chromagram may have no rows.
    bool m_hasChromagram = false;
    std::unique_ptr<Chromagram2ChordSequenceMapper> m_decoder;
    DictionaryType m_dictionaryType = DictionaryType::extended;
    std::unique_ptr<PelmoDictionary> m_dictionary;
    float m_trebleWeight = 0.42f;
    float m_keyWeight = 0.0f;
    PelmoGlobals::Key m_key;
    int m_state = kStateNew;
};
