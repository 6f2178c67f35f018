#pragma once

#include "dsp/memory/AlignedObject.h"

class CRingBuffer;

// Cuts multichannel audio arriving in blocks of any length into overlapping
// frames of a fixed length advanced by a hop. A written block is not copied:
// it stays pending (only the caller's channel pointers are kept) and frames
// are assembled from the rings (older samples) and the pending block (newer
// samples). Only what is left unread is copied into the rings, by the next
// write or by flushPending, so the rings never need to hold more than one
// frame. All channels move together.
//
// One thread at a time; a pending block must stay valid until the next write,
// flushPending or release.
class CBuffSrc : public CAlignedObject
{
public:
    CBuffSrc() = default;
    virtual ~CBuffSrc();

    CBuffSrc(const CBuffSrc&) = delete;
    CBuffSrc& operator=(const CBuffSrc&) = delete;

    // Prepares one ring per channel, each able to hold ringSize - 1 samples
    // and starting with preroll samples (zeros when clear is set or the rings
    // are new; otherwise whatever the rings held). Rings are rebuilt only when
    // channels or ringSize change, which drops the pending block; otherwise
    // the pending block is kept. Refuses (false, nothing changed) channels
    // below 1, ringSize outside 1..2^30 and preroll outside 0..ringSize - 1.
    // Raises std::bad_alloc, leaving the source released.
    bool init(int channels, int ringSize, int preroll, bool clear);

    // Makes channelData (one pointer per channel, frames samples each) the
    // pending block, after moving the unread rest of the previous one into the
    // rings. Refuses (false, nothing changed) a null array, a null channel,
    // negative frames, a source without rings, and a previous rest that does
    // not fit the rings.
    bool write(float** channelData, int frames);

    // Copies the next frames samples of every channel into dst without
    // consuming them; false (nothing copied) when fewer are available, for
    // negative frames or a null dst.
    bool read(float** dst, int frames);

    // Consumes hop samples, from the rings first, then from the pending block.
    // More than are available consumes all of them and answers false; a
    // negative hop is refused.
    bool advance(int hop);

    // Reads and consumes everything the rings hold and answers how much that
    // was (0 for a null dst). The pending block is not included: flush it first.
    int readAll(float** dst);

    // Moves the unread rest of the pending block into the rings. False, with
    // nothing changed, when there are no rings or the rest does not fit.
    bool flushPending();

    // Frees the rings and drops the pending block.
    void release();

private:
    int getFill() const;

    int m_channels = 0;
    int m_ringSize = 0;
    int m_pendingRead = 0;
    int m_pendingFrames = 0;
    float** m_pending = nullptr;
    CRingBuffer** m_rings = nullptr;
};
