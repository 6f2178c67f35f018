#pragma once

#include "chords/frontend/CFrameMatrix.h"

#include <cstdint>

// The engine's feature-data block: 32-bit words in network byte order (floats
// as their IEEE-754 bit patterns), a header of five words {magic, version,
// values per row, rows, type} and then, for type 0, the tuning frequency and
// the network input rows, for type 1 the chromagram rows. No time stamps are
// stored.
enum FeatureDataType : int
{
    kFeatureNetworkInput = 0,
    kFeatureChromagram = 1,
};

// The bytes "o", "r", "v", 0 read as a little-endian word.
constexpr std::uint32_t kFeatureDataMagic = 0x0076726Fu;
constexpr std::uint32_t kFeatureDataVersion = 20000;
constexpr int kFeatureHeaderWords = 5;
constexpr int kNetworkInputValuesPerRow = 180;
constexpr int kChromagramValuesPerRow = 24;

// Writes bytes * count / 4 words from source, each converted to network byte
// order, and moves destination past them.
void writeBigEndianWords(int*& destination, const void* source, int bytes, int count);

// The byte size of a block of the given type: 24 + 720 per network input row
// for type 0, 20 + 96 per chromagram row for type 1, the header alone (20)
// for any other type.
std::int64_t getFeatureDataSize(int type, int numInputRows, int numChromagramRows);

// Writes a type-0 block: the tuning frequency and every row of input, which
// has 180 columns (or no rows). buffer holds getFeatureDataSize(0, rows, 0)
// bytes.
void writeNetworkInputBlock(int* buffer, float tuningFrequency, const CFrameMatrix& input);

// Writes a type-1 block of every row of chromagram, which has 24 columns
// (or no rows).
void writeChromagramBlock(int* buffer, const CFrameMatrix& chromagram);

// The content of a block that readFeatureData accepted. Network input rows
// carry their frame times in seconds; chromagram rows the times the engine
// gives its own chromagram of that many rows.
struct FeatureBlock
{
    int type = kFeatureNetworkInput;
    float tuningFrequency = 0.0f;
    CFrameMatrix rows;
};

// Reads a block of sizeInBytes bytes into block. Answers 0 when accepted;
// 2 for a well-formed header of a type other than 0 and 1; 7 for a null
// buffer, a block shorter than its header, a wrong magic, a values-per-row
// count other than 180 (type 0) or 24 (type 1), a negative row count, a size
// that differs from what the header announces, or a value that is not
// finite. The version word is not looked at. block is changed only when the
// answer is 0. Raises std::bad_alloc.
int readFeatureData(const int* buffer, std::int64_t sizeInBytes, FeatureBlock& block);
