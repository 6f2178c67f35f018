#include "beats/trackers/BlockRing.h"

#include "dsp/MonoMix.h"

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

// Position p lives at p modulo the frames of all blocks, so that any
// capacity consecutive frames fit once the blocks hold capacity frames.
BlockRing::BlockRing(int capacity, int maxRead)
    : m_blockFrames(std::min(kLargestBlockFrames, capacity)), m_numOfBlocks((capacity - 1) / m_blockFrames + 1),
      m_blocks(static_cast<std::size_t>(m_numOfBlocks))
{
    m_gathered.allocate(maxRead);
}

void BlockRing::writeSums(int iPosition, const float* const* ppfInput, int iNumOfChannels, int iNumOfFrames)
{
    const int end = iPosition + iNumOfFrames;
    for (int block = iPosition / m_blockFrames; block * m_blockFrames < end; ++block)
    {
        FloatArray& storage = m_blocks[static_cast<std::size_t>(block % m_numOfBlocks)];
        if (storage.data == nullptr)
            storage.allocate(m_blockFrames);
    }
    for (int position = iPosition; position < end;)
    {
        const int inBlock = position % m_blockFrames;
        const int count = std::min(end - position, m_blockFrames - inBlock);
        sumChannels(blockOf(position) + inBlock, ppfInput, iNumOfChannels, position - iPosition, count);
        position += count;
    }
}

float* BlockRing::read(int iPosition, int iNumOfFrames)
{
    const int inBlock = iPosition % m_blockFrames;
    if (inBlock + iNumOfFrames <= m_blockFrames)
        return blockOf(iPosition) + inBlock;
    for (int done = 0; done < iNumOfFrames;)
    {
        const int position = iPosition + done;
        const int count = std::min(iNumOfFrames - done, m_blockFrames - position % m_blockFrames);
        std::memcpy(m_gathered.data + done, blockOf(position) + position % m_blockFrames,
                    static_cast<std::size_t>(count) * sizeof(float));
        done += count;
    }
    return m_gathered.data;
}
