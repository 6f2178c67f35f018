#pragma once

#include "dsp/buffers/FloatArray.h"

#include <vector>

// Channel sums kept by stream position in blocks that are allocated on first
// use and then reused in turn; the ring holds exactly its capacity, the last
// block the rest of it. A tracker that holds up to capacity
// consecutive frames and moves on by dropping the oldest ones never copies
// what it keeps, and each block's pages are touched once, however long the
// stream; a short stream costs only the blocks it reached.
class BlockRing
{
public:
    // Holds any capacity consecutive frames and reads at most maxRead
    // frames at once (both at least 1). Allocates only the gather buffer;
    // raises std::bad_alloc.
    BlockRing(int capacity, int maxRead);

    // Writes the sum of all channels of frames [0, iNumOfFrames) of
    // ppfInput to the stream positions from iPosition on, overwriting what
    // the ring held there capacity frames or more before. Raises
    // std::bad_alloc before writing anything.
    void writeSums(int iPosition, const float* const* ppfInput, int iNumOfChannels, int iNumOfFrames);

    // The iNumOfFrames (at most maxRead) frames from stream position
    // iPosition on, all written since: in place, or gathered into a buffer
    // of the ring's own, valid until the next read.
    float* read(int iPosition, int iNumOfFrames);

    // Gives back every block, for a tracker that reads no more of the
    // stream; the next write allocates the blocks it reaches again.
    void release() noexcept;

private:
    // Where stream position iPosition lives: its block, its index there and
    // how many frames from it on the block holds.
    struct Place
    {
        FloatArray* block;
        int inBlock;
        int frames;
    };
    Place placeOf(int iPosition);

    const int m_blockFrames;
    const int m_numOfBlocks;
    const int m_capacity;
    std::vector<FloatArray> m_blocks; // empty until a position in it is written
    FloatArray m_gathered;
};
