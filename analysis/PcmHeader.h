#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// Where the frames of an uncompressed WAV (RIFF or RF64) or AIFF (AIFF or
// AIFF-C) file lie and how many its header claims, read from the header
// alone. A file cut short keeps the header it had: JUCE's readers take the
// claim for the length and fill the rest with silence, libsndfile takes the
// length from what is there and keeps the claim to its log. Neither says
// which of the two the file is, so the program and the analyser both ask here
// what the header claims, and each compares it with what its reader holds.
struct PcmHeader
{
    // The byte of the file where the first frame starts.
    std::int64_t dataStart = 0;
    // Channels times whole bytes per sample, as both readers count them;
    // above 0.
    int bytesPerFrame = 0;
    int numOfChannels = 0;
    // As the header states it, unchecked: a damaged one may hold 0.
    double sampleRate = 0.0;
    std::int64_t claimedFrames = 0;

    // The whole frames a file of fileSize bytes holds, up to the claim.
    std::int64_t framesHeld(std::int64_t fileSize) const;
};

// Reads up to size bytes at offset (from the start of the file) into buffer;
// answers how many it read, fewer only at the end of the file.
using PcmHeaderRead = std::function<std::size_t(std::int64_t offset, void* buffer, std::size_t size)>;

// The header of a WAV or AIFF file of integer or floating-point samples, or
// none: another format, a compressed encoding, or no format and data chunks
// where the header says they are. The file's bytes are untrusted: every
// field is checked before it is used.
std::optional<PcmHeader> readPcmHeader(const PcmHeaderRead& read);
