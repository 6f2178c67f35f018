#include "beats/trackers/BlockRing.h"

#include "dsp/signal/MonoMix.h"

#include <algorithm>
#include <cstring>

namespace
{
// Large enough that a block costs little bookkeeping and fills the huge
// pages of the aligned allocator (2 MiB), whose first touch costs one fault
// where 4 KiB pages cost 512; small enough that the last one of a short
// stream wastes little.
constexpr int kLargestBlockFrames = 1 << 19;
} // namespace

// Position p lives at p modulo the capacity: every block but the last holds
// m_blockFrames frames, the last the rest, so that no block holds frames
// the ring never keeps (which would cost a whole huge page).
BlockRing::BlockRing(int capacity, int maxRead)
    : m_blockFrames(std::min(kLargestBlockFrames, capacity)), m_numOfBlocks((capacity - 1) / m_blockFrames + 1),
      m_capacity(capacity), m_blocks(static_cast<std::size_t>(m_numOfBlocks))
{
    m_gathered.allocate(maxRead);
}

BlockRing::Place BlockRing::placeOf(int iPosition)
{
    const int index = iPosition % m_capacity;
    const int block = index / m_blockFrames;
    const int start = block * m_blockFrames;
    return {&m_blocks[static_cast<std::size_t>(block)], index - start,
            std::min(m_blockFrames, m_capacity - start) - (index - start)};
}

void BlockRing::writeSums(int iPosition, const float* const* ppfInput, int iNumOfChannels, int iNumOfFrames)
{
    for (int done = 0; done < iNumOfFrames;)
    {
        const Place place = placeOf(iPosition + done);
        // Nothing is read before it is written, so the block is not cleared.
        if (place.block->data == nullptr)
            place.block->allocateUncleared(place.inBlock + place.frames);
        done += place.frames;
    }
    for (int done = 0; done < iNumOfFrames;)
    {
        const Place place = placeOf(iPosition + done);
        const int count = std::min(iNumOfFrames - done, place.frames);
        sumChannels(place.block->data + place.inBlock, ppfInput, iNumOfChannels, done, count);
        done += count;
    }
}

float* BlockRing::read(int iPosition, int iNumOfFrames)
{
    const Place first = placeOf(iPosition);
    if (first.frames >= iNumOfFrames)
        return first.block->data + first.inBlock;
    for (int done = 0; done < iNumOfFrames;)
    {
        const Place place = placeOf(iPosition + done);
        const int count = std::min(iNumOfFrames - done, place.frames);
        std::memcpy(m_gathered.data + done, place.block->data + place.inBlock,
                    static_cast<std::size_t>(count) * sizeof(float));
        done += count;
    }
    return m_gathered.data;
}

void BlockRing::release() noexcept
{
    for (FloatArray& block : m_blocks)
        block.reset();
}
