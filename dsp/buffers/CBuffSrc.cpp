/*
 * Hands out overlapping frames from audio blocks that are kept only by pointer. write parks the
 * caller's block, read assembles a frame from the rings followed by that block, and advance
 * consumes samples in the same order. Audio enters the rings only through flushPending, which
 * write calls before it parks a new block. init has to succeed first, because write refuses a
 * source without rings.
 */
#include "dsp/buffers/CBuffSrc.h"

#include "dsp/buffers/CRingBuffer.h"
#include "dsp/platform/AlignedMemory.h"

#include <algorithm>
#include <climits>
#include <new>

namespace
{
constexpr int kMaxRingSize = 1 << 30;
constexpr int kPointerAlignment = 8;

template <typename T>
T** allocPointers(int count)
{
    // The byte count below is computed as an int, so a count whose product would overflow is
    // turned into an allocation failure.
    if (count > INT_MAX / static_cast<int>(sizeof(T*)))
        throw std::bad_alloc();
    auto** p = static_cast<T**>(allocAligned(count * static_cast<int>(sizeof(T*)), kPointerAlignment));
    std::fill_n(p, count, nullptr);
    return p;
}
} // namespace

CBuffSrc::~CBuffSrc()
{
    release();
}

bool CBuffSrc::init(int channels, int ringSize, int preroll, bool clear)
{
    if (channels < 1 || ringSize < 1 || ringSize > kMaxRingSize || preroll < 0 || preroll >= ringSize)
        return false;

    if (channels != m_channels || ringSize != m_ringSize)
    {
        release();
        try
        {
            m_pending = allocPointers<float>(channels);
            m_rings = allocPointers<CRingBuffer>(channels);
            // Set only once both arrays exist, so release in the handler walks valid slots; rings
            // not yet built are still null there and destroy skips them. The status of
            // createInstance needs no check, since ringSize was already held to the same bounds.
            m_channels = channels;
            for (int ch = 0; ch < channels; ++ch)
                CRingBuffer::createInstance(&m_rings[ch], ringSize);
        }
        catch (const std::bad_alloc&)
        {
            release();
            throw;
        }
        m_ringSize = ringSize;
    }

    for (int ch = 0; ch < m_channels; ++ch)
    {
        CRingBuffer* ring = m_rings[ch];
        if (clear)
            std::fill_n(ring->data, ring->size, 0.0f);
        ring->readIndex = 0;
        // Starting the write index preroll ahead of the read index makes getFill answer preroll at
        // once.
        ring->writeIndex = preroll & ring->mask;
    }
    return true;
}

bool CBuffSrc::write(float** channelData, int frames)
{
    if (channelData == nullptr || frames < 0 || m_rings == nullptr)
        return false;
    for (int ch = 0; ch < m_channels; ++ch)
    {
        if (channelData[ch] == nullptr)
            return false;
    }
    // Replacing a block whose rest cannot be kept would lose samples.
    if (!flushPending())
        return false;

    std::copy_n(channelData, m_channels, m_pending);
    m_pendingFrames = frames;
    return true;
}

bool CBuffSrc::read(float** dst, int frames)
{
    if (dst == nullptr || frames < 0)
        return false;
    // With 300 samples in the rings and a fresh pending block of 2000, a frame of 1024 takes 300
    // from the rings and 724 from the block. A following advance of 512 empties the rings and sets
    // m_pendingRead to 212, so the next frame comes from the block alone.
    const int fromRing = std::min(getFill(), frames);
    const int fromPending = std::min(frames - fromRing, m_pendingFrames - m_pendingRead);
    if (fromPending < frames - fromRing)
        return false;

    for (int ch = 0; ch < m_channels; ++ch)
    {
        m_rings[ch]->peek(dst[ch], fromRing);
        std::copy_n(m_pending[ch] + m_pendingRead, fromPending, dst[ch] + fromRing);
    }
    return true;
}

bool CBuffSrc::advance(int hop)
{
    if (hop < 0)
        return false;
    const int fromRing = std::min(getFill(), hop);
    const int fromPending = std::min(hop - fromRing, m_pendingFrames - m_pendingRead);
    for (int ch = 0; ch < m_channels; ++ch)
        m_rings[ch]->skip(fromRing);
    m_pendingRead += fromPending;
    return fromPending == hop - fromRing;
}

int CBuffSrc::readAll(float** dst)
{
    const int n = getFill();
    if (!read(dst, n))
        return 0;
    // n is exactly the rings' fill, so neither the read nor this advance touches the pending
    // block.
    advance(n);
    return n;
}

bool CBuffSrc::flushPending()
{
    if (m_pendingFrames == 0)
    {
        std::fill_n(m_pending, m_channels, nullptr);
        m_pendingRead = 0;
        return true;
    }
    if (m_rings == nullptr)
        return false;
    const int rest = m_pendingFrames - m_pendingRead;
    // The limit is the requested size, not the rounded one: for 1000 the rings have 1024 slots,
    // yet a rest that would bring the fill above 999 is refused.
    if (rest > m_ringSize - 1 - getFill())
        return false;

    for (int ch = 0; ch < m_channels; ++ch)
        m_rings[ch]->push(m_pending[ch] + m_pendingRead, rest);
    std::fill_n(m_pending, m_channels, nullptr);
    m_pendingRead = 0;
    m_pendingFrames = 0;
    return true;
}

void CBuffSrc::release()
{
    // The pending block's pointers go with the arrays that hold them, so the
    // block is dropped rather than copied into rings about to be freed.
    if (m_rings != nullptr)
    {
        for (int ch = 0; ch < m_channels; ++ch)
            CRingBuffer::destroy(&m_rings[ch]);
    }
    freeAligned(m_rings);
    freeAligned(m_pending);
    m_rings = nullptr;
    m_pending = nullptr;
    m_channels = 0;
    m_ringSize = 0;
    m_pendingRead = 0;
    m_pendingFrames = 0;
}

int CBuffSrc::getFill() const
{
    // The channels are pushed and skipped by equal amounts, so the first ring speaks for all.
    return m_rings != nullptr ? m_rings[0]->getFill() : 0;
}
