#include "chords/engine/CPelmo.h"

#include "chords/base/PelmoStatus.h"
#include "chords/results/FeatureData.h"
#include "dsp/vectorops/VectorOps.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace
{
constexpr int kTrebleOffset = 0;
constexpr int kBassOffset = 12;
constexpr float kNoChordFactor = 0.8f;

// The engine lives on the aligned allocator, which aligns objects to 8 bytes.
static_assert(alignof(CPelmo) <= 8, "a member needs more alignment than the engine's allocation gives");

bool isWeight(float w)
{
    return w >= 0.0f && w <= 1.0f;
}

// Entries whose weights are all 0 leave the decoder no chord to prefer: every
// emission would be 0 and every segment would take the first chord with
// confidence 0. An empty dictionary is not one of them: it decodes with the
// no-chord alone.
bool allWeightsZero(const PelmoDictionary& dictionary)
{
    const int count = dictionary.getNumOfChords();
    for (int i = 0; i < count; ++i)
        if (dictionary.getWeight(i) != 0.0f)
            return false;
    return count > 0;
}

// Builds an engine with make, answering the status of its failure.
template <typename Make>
int createEngine(PelmoIf*& pPelmo, Make make)
{
    // The processor level is settled before anything is built, the network's
    // kernel choice included.
    initVectorOps(-1);
    try
    {
        pPelmo = make();
        return kPelmoSuccess;
    }
    catch (const std::invalid_argument&)
    {
        return kPelmoInvalidParameter;
    }
    catch (...)
    {
        // Out of memory, or a network that cannot be loaded.
        return kPelmoOutOfMemory;
    }
}
} // namespace

CPelmo::CPelmo(float fSampleRate, int iFileSizeInFrames, int iNumOfChannels)
    : m_extractor(fSampleRate, iFileSizeInFrames, iNumOfChannels)
{
}

CPelmo::CPelmo(float fSampleRate, int iFileSizeInFrames, int iNumOfChannels, nnet::ModelText modelText)
    : m_extractor(fSampleRate, iFileSizeInFrames, iNumOfChannels, modelText)
{
}

int CPelmo::create(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels)
{
    return createEngine(pPelmo, [&] { return new CPelmo(fSampleRate, iFileSizeInFrames, iNumOfChannels); });
}

int CPelmo::create(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels,
                   nnet::ModelText modelText)
{
    return createEngine(pPelmo, [&] { return new CPelmo(fSampleRate, iFileSizeInFrames, iNumOfChannels, modelText); });
}

CPelmo::~CPelmo() = default;

int CPelmo::setTuningFrequency(float fFrequency)
{
    return m_extractor.setTuningFrequency(fFrequency) ? kPelmoSuccess : kPelmoInvalidParameter;
}

int CPelmo::setKey(PelmoGlobals::Key key, float fKeyWeight)
{
    if (!isWeight(fKeyWeight))
        return kPelmoInvalidParameter;
    return guarded(kPelmoFailureCodes, [&] {
        m_key = key;
        m_keyWeight = fKeyWeight;
        return kPelmoSuccess;
    });
}

int CPelmo::setBassWeight(float fWeight)
{
    if (!isWeight(fWeight))
        return kPelmoInvalidParameter;
    m_trebleWeight = 1.0f - fWeight;
    return kPelmoSuccess;
}

int CPelmo::setDictionaryType(int iType)
{
    const std::optional<DictionaryType> type = builtInDictionaryType(iType);
    if (!type)
        return kPelmoInvalidParameter;
    m_dictionaryType = *type;
    return kPelmoSuccess;
}

int CPelmo::getDictionaryType() const
{
    return static_cast<int>(m_dictionaryType);
}

int CPelmo::setDictionary(const PelmoDictionaryIf& dictionary)
{
    return guarded(kPelmoFailureCodes, [&] {
        auto copy = std::make_unique<PelmoDictionary>(dictionary);
        if (allWeightsZero(*copy))
            return kPelmoInvalidParameter;
        const PelmoGlobals::Chord noChord(-1, 0);
        if (!copy->contains(noChord))
            copy->addChord(noChord, 0.5f);
        m_dictionary = std::move(copy);
        m_dictionaryType = DictionaryType::user;
        return kPelmoSuccess;
    });
}

int CPelmo::process(float** ppfAudio, int iNumOfFrames)
{
    if (m_state < kStateNew)
        return kPelmoInvalidState;
    if (m_state > kStateNew)
        return kPelmoInputFinished;
    const int status = guarded(kPelmoFailureCodes, [&] {
        return m_extractor.processAudio(ppfAudio, iNumOfFrames) ? kPelmoSuccess : kPelmoInvalidParameter;
    });
    // A block that failed half-way leaves part of it analysed: the input can
    // no longer describe the file.
    if (status == kPelmoOutOfMemory)
        m_state = kStateFailed;
    return status;
}

int CPelmo::finishProcessing()
{
    if (m_state < kStateNew)
        return kPelmoInvalidState;
    if (m_state > kStateNew)
        return kPelmoInputFinished;
    const int status = guarded(kPelmoFailureCodes, [&] {
        m_extractor.finish();
        return kPelmoSuccess;
    });
    m_state = status == kPelmoSuccess ? kStateInputFinished : kStateFailed;
    return status;
}

int CPelmo::computeChords(const CpolSENAResultIf* pBeats, bool bFavourChanges)
{
    if (m_state <= kStateNew)
        return kPelmoInputNotFinished;
    return guarded(kPelmoFailureCodes, [&] {
        if (!m_hasChromagram)
        {
            m_chromagram = m_extractor.computeChromagram();
            m_hasChromagram = true;
        }
        // The new decoder replaces the old one only once it has decoded, so
        // a failure keeps the previous chords.
        auto decoder = std::make_unique<Chromagram2ChordSequenceMapper>(m_chromagram.getNumRows(), m_dictionaryType,
                                                                        m_dictionary.get());
        decoder->decode(
            m_chromagram, pBeats,
            {kTrebleOffset, kBassOffset, m_trebleWeight, m_key, m_keyWeight, bFavourChanges, kNoChordFactor});
        m_decoder = std::move(decoder);
        m_state = kStateChordsComputed;
        return kPelmoSuccess;
    });
}

int CPelmo::getResult(PelmoResultIf* pResult, bool bMerge) const
{
    if (m_state < kStateChordsComputed)
        return kPelmoNoResult;
    return guarded(kPelmoFailureCodes,
                   [&] { return m_decoder->getResult(pResult, bMerge) ? kPelmoSuccess : kPelmoInvalidParameter; });
}

int CPelmo::getTuningFrequency(float& fFrequency) const
{
    if (m_state <= kStateNew)
        return kPelmoInputNotFinished;
    fFrequency = m_extractor.getTuningFrequency();
    return kPelmoSuccess;
}

int CPelmo::getFeatureData(int* piBuffer, int iType) const
{
    if (m_state <= kStateNew)
        return kPelmoInputNotFinished;
    if ((iType != kFeatureNetworkInput && iType != kFeatureChromagram) || piBuffer == nullptr)
        return kPelmoInvalidParameter;
    if (iType == kFeatureChromagram)
    {
        if (!m_hasChromagram)
            return kPelmoNoResult;
        writeChromagramBlock(piBuffer, m_chromagram);
        return kPelmoSuccess;
    }
    return guarded(kPelmoFailureCodes, [&] {
        CFrameMatrix input;
        input.resize(m_extractor.getNumOfInputRows(), 1, m_extractor.getNumOfInputColumns());
        m_extractor.getFeatures(input);
        writeNetworkInputBlock(piBuffer, m_extractor.getTuningFrequency(), input);
        return kPelmoSuccess;
    });
}

std::int64_t CPelmo::getFeatureDataSize(int iType) const
{
    if (m_state <= kStateNew)
        return 0;
    const int chromagramRows = m_hasChromagram ? m_chromagram.getNumRows() : m_extractor.getNumOfChromagramRows();
    return ::getFeatureDataSize(iType, m_extractor.getNumOfInputRows(), chromagramRows);
}

int CPelmo::setFeatureData(const int* piBuffer, int iSizeInBytes)
{
    return guarded(kPelmoFailureCodes, [&] { return importFeatures(piBuffer, iSizeInBytes); });
}

// Every step that can fail comes before the first change, so a refused or
// failed import leaves the engine as it was.
int CPelmo::importFeatures(const int* piBuffer, int iSizeInBytes)
{
    FeatureBlock block;
    const int status = readFeatureData(piBuffer, iSizeInBytes, block);
    if (status != kPelmoSuccess)
        return status;
    if (block.type == kFeatureNetworkInput)
    {
        m_extractor.setFeatures(block.rows);
        // A tuning outside the accepted range leaves the engine's own.
        m_extractor.setTuningFrequency(block.tuningFrequency);
        m_hasChromagram = false;
        m_chromagram = CFrameMatrix();
    }
    else
    {
        m_chromagram = std::move(block.rows);
        m_hasChromagram = true;
    }
    m_state = kStateInputFinished;
    return kPelmoSuccess;
}
