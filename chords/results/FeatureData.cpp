/*
 * Writes feature matrices as blocks of big-endian 32-bit words and reads them back. A block is a
 * header, one tuning word for network input only, then the values row by row. The writers pass one
 * advancing pointer along, so the order of their calls is the layout. The reader checks the header
 * and the exact size before it touches the rows, and fills the caller's block only after
 * everything has passed.
 */
#include "chords/results/FeatureData.h"

#include "chords/base/PelmoStatus.h"
#include "chords/frontend/ChromagramExtractor.h"

#include <arpa/inet.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
constexpr std::int64_t kHeaderBytes = 4 * kFeatureHeaderWords;
constexpr std::int64_t kTuningBytes = 4;

// The result holds big-endian bytes in memory and is no longer a usable number: on a little-endian
// host 1 becomes 16777216.
int toWord(std::uint32_t hostValue)
{
    const std::uint32_t networkValue = htonl(hostValue);
    int word;
    std::memcpy(&word, &networkValue, sizeof word);
    return word;
}

std::uint32_t fromWord(int word)
{
    std::uint32_t networkValue;
    std::memcpy(&networkValue, &word, sizeof networkValue);
    return ntohl(networkValue);
}

// The bytes are swapped as an integer, and only the restored bits become a float.
float floatFromWord(int word)
{
    const std::uint32_t bits = fromWord(word);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// destination is a reference, so the caller's pointer ends up just past the header, where its next
// write belongs.
void writeHeader(int*& destination, int valuesPerRow, int numRows, int type)
{
    const std::uint32_t header[kFeatureHeaderWords] = {
        kFeatureDataMagic,
        kFeatureDataVersion,
        static_cast<std::uint32_t>(valuesPerRow),
        static_cast<std::uint32_t>(numRows),
        static_cast<std::uint32_t>(type),
    };
    writeBigEndianWords(destination, header, sizeof header[0], kFeatureHeaderWords);
}

// Here the pointer is a copy: it advances from row to row while the caller's stays put.
void writeRows(int* destination, const CFrameMatrix& rows)
{
    for (int i = 0; i < rows.getNumRows(); ++i)
        writeBigEndianWords(destination, rows.getRow(i), sizeof(float), rows.getNumColumns());
}

// Reads numRows rows of valuesPerRow words; false, with nothing kept, when a
// value is not finite or lies below lowest. Chromagram rows are activations
// the engine never stores below 0, and a negative one would make the
// decoder's confidences NaN.
bool readRows(const int* words, int numRows, int valuesPerRow, float lowest, const float* times, CFrameMatrix& rows)
{
    CFrameMatrix matrix;
    matrix.resize(numRows, 1, valuesPerRow);
    std::vector<float> row(static_cast<std::size_t>(valuesPerRow));
    for (int i = 0; i < numRows; ++i)
    {
        for (int k = 0; k < valuesPerRow; ++k)
        {
            // The index is widened before the multiplication, so a large matrix does not overflow
            // int.
            row[k] = floatFromWord(words[static_cast<std::ptrdiff_t>(i) * valuesPerRow + k]);
            // A NaN compares false with lowest and would slip through the second test alone;
            // isfinite catches it.
            if (!std::isfinite(row[k]) || row[k] < lowest)
                return false;
        }
        matrix.appendRow(row.data(), times[i]);
    }
    rows = std::move(matrix);
    return true;
}

// The times the engine gives its own rows: frame times for network input,
// chromagram row times for a chromagram.
std::vector<float> rowTimes(int type, int numRows)
{
    std::vector<float> times(static_cast<std::size_t>(numRows));
    if (type == kFeatureNetworkInput)
        for (int i = 0; i < numRows; ++i)
            times[i] = ChromagramExtractor::getFrameTime(i);
    else
        ChromagramExtractor::getChromagramRowTimes(times.data(), numRows);
    return times;
}
} // namespace

void writeBigEndianWords(int*& destination, const void* source, int bytes, int count)
{
    // Counts whole words: 10 floats are 40 bytes and give 10 words. A remainder of one to three
    // bytes is not written.
    const int numWords = bytes * count / 4;
    const auto* bytesIn = static_cast<const unsigned char*>(source);
    for (int i = 0; i < numWords; ++i)
    {
        std::uint32_t value;
        // Copying bytes lets the source have any type and alignment.
        std::memcpy(&value, bytesIn + 4 * static_cast<std::ptrdiff_t>(i), sizeof value);
        destination[i] = toWord(value);
    }
    destination += numWords;
}

std::int64_t getFeatureDataSize(int type, int numInputRows, int numChromagramRows)
{
    switch (type)
    {
    case kFeatureNetworkInput:
        // The 64-bit factor makes the whole product 64-bit, since a row count taken from a header
        // can be too large for int arithmetic.
        return kHeaderBytes + kTuningBytes + 4 * std::int64_t{kNetworkInputValuesPerRow} * numInputRows;
    case kFeatureChromagram: return kHeaderBytes + 4 * std::int64_t{kChromagramValuesPerRow} * numChromagramRows;
    default: return kHeaderBytes;
    }
}

void writeNetworkInputBlock(int* buffer, float tuningFrequency, const CFrameMatrix& input)
{
    writeHeader(buffer, kNetworkInputValuesPerRow, input.getNumRows(), kFeatureNetworkInput);
    writeBigEndianWords(buffer, &tuningFrequency, sizeof tuningFrequency, 1);
    writeRows(buffer, input);
}

void writeChromagramBlock(int* buffer, const CFrameMatrix& chromagram)
{
    writeHeader(buffer, kChromagramValuesPerRow, chromagram.getNumRows(), kFeatureChromagram);
    writeRows(buffer, chromagram);
}

int readFeatureData(const int* buffer, std::int64_t sizeInBytes, FeatureBlock& block)
{
    // The size must cover the header before any of its words is read.
    if (buffer == nullptr || sizeInBytes < kHeaderBytes)
        return kPelmoInvalidFeatureData;
    if (fromWord(buffer[0]) != kFeatureDataMagic)
        return kPelmoInvalidFeatureData;
    // The casts to signed turn a word with its top bit set into a negative number, which the
    // checks below then refuse.
    const auto valuesPerRow = static_cast<std::int32_t>(fromWord(buffer[2]));
    const auto numRows = static_cast<std::int32_t>(fromWord(buffer[3]));
    const auto type = static_cast<std::int32_t>(fromWord(buffer[4]));
    // The type is settled first because it decides the expected row width and size.
    if (type != kFeatureNetworkInput && type != kFeatureChromagram)
        return kPelmoInvalidParameter;

    const bool networkInput = type == kFeatureNetworkInput;
    const int expectedValuesPerRow = networkInput ? kNetworkInputValuesPerRow : kChromagramValuesPerRow;
    if (valuesPerRow != expectedValuesPerRow || numRows < 0)
        return kPelmoInvalidFeatureData;
    // getFeatureDataSize uses only the count that belongs to the type, so numRows is passed for
    // both. The sizes must match exactly, and this has to come before the allocations and reads
    // below, which rely on numRows.
    if (sizeInBytes != getFeatureDataSize(type, numRows, numRows))
        return kPelmoInvalidFeatureData;

    const int* words = buffer + kFeatureHeaderWords;
    float tuningFrequency = 0.0f;
    if (networkInput)
    {
        // Stepping past the tuning word leaves words at the first row value; a chromagram has no
        // such word and keeps 0.
        tuningFrequency = floatFromWord(*words++);
        if (!std::isfinite(tuningFrequency))
            return kPelmoInvalidFeatureData;
    }
    const std::vector<float> times = rowTimes(type, numRows);
    CFrameMatrix rows;
    // Minus infinity lets every finite network input value pass, while a chromagram value of -0.1
    // is refused.
    const float lowest = networkInput ? -std::numeric_limits<float>::infinity() : 0.0f;
    if (!readRows(words, numRows, valuesPerRow, lowest, times.data(), rows))
        return kPelmoInvalidFeatureData;

    block.type = type;
    block.tuningFrequency = tuningFrequency;
    block.rows = std::move(rows);
    return kPelmoSuccess;
}
