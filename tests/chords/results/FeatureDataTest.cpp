/*
 * Checks the binary format in which network input and chromagrams are exported and imported.
 * BlockBytes builds reference blocks one byte at a time, so the writers are compared with an
 * independent encoding and the reader is fed both valid and damaged data. A block is a five-word
 * big-endian header, then a tuning value for type 0, then the rows as float words. Row times are
 * not stored; the reader derives them from the row index and count. A refused block must leave the
 * caller's FeatureBlock as it was.
 */
#include "chords/results/FeatureData.h"

#include "chords/base/PelmoStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace featureDataTest
{
namespace
{
// A block assembled byte by byte, independently of the writer.
class BlockBytes
{
public:
    // Appends the most significant byte first, whatever the host's byte order. For example, 20000
    // is 0x4E20 and becomes 00 00 4E 20.
    void word(std::uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<unsigned char>(v >> shift));
    }
    void value(float f)
    {
        std::uint32_t bits;
        // Copies the bit pattern; a cast to an integer would convert the number and lose its
        // fraction.
        std::memcpy(&bits, &f, sizeof bits);
        word(bits);
    }
    // Writes 20 bytes. The counts are unsigned so that tests can store patterns such as
    // 0xFFFFFFFF, which reads as -1 when signed.
    void header(std::uint32_t valuesPerRow, std::uint32_t rows, std::uint32_t type,
                std::uint32_t magic = kFeatureDataMagic)
    {
        word(magic);
        word(20000);
        word(valuesPerRow);
        word(rows);
        word(type);
    }
    std::vector<int> words() const
    {
        // Rounds up to whole words and adds a spare zeroed one: 20 bytes give 23 / 4 + 1 = 6
        // words. The spare keeps a declared size four bytes too long inside the buffer.
        std::vector<int> w((m_bytes.size() + 3) / 4 + 1);
        std::memcpy(w.data(), m_bytes.data(), m_bytes.size());
        return w;
    }
    // Counts the appended bytes, without the padding that words() adds.
    std::int64_t size() const { return static_cast<std::int64_t>(m_bytes.size()); }

private:
    std::vector<unsigned char> m_bytes;
};

float rowValue(int row, int column)
{
    // Never negative, as chromagram values must be. Row 1, column 0 gives 0.31, so a swapped or
    // shifted row shows up in the comparison.
    return 0.01f * static_cast<float>(row * 31 + column);
}

BlockBytes chromagramBlock(int rows)
{
    BlockBytes b;
    b.header(24, static_cast<std::uint32_t>(rows), 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 24; ++c)
            b.value(rowValue(r, c));
    return b;
}

BlockBytes networkInputBlock(int rows, float tuning)
{
    BlockBytes b;
    b.header(180, static_cast<std::uint32_t>(rows), 0);
    // The tuning sits between header and rows, which is why an empty type 0 block takes 24 bytes
    // and an empty type 1 block 20.
    b.value(tuning);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 180; ++c)
            b.value(rowValue(r, c));
    return b;
}

CFrameMatrix matrixOf(int rows, int columns)
{
    CFrameMatrix m;
    m.resize(rows, 1, columns);
    std::vector<float> row(columns);
    for (int r = 0; r < rows; ++r)
    {
        for (int c = 0; c < columns; ++c)
            row[c] = rowValue(r, c);
        // The row index serves as the time. It never reaches a written block, so times read back
        // must come from the reader's own calculation.
        m.appendRow(row.data(), static_cast<float>(r));
    }
    return m;
}

std::vector<unsigned char> bytesOf(const std::vector<int>& words, std::int64_t size)
{
    // Cuts off the spare words, so comparisons cover the block itself. The words must hold at
    // least size bytes.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}
} // namespace

TEST(FeatureData, SizesFollowTheRowCounts)
{
    EXPECT_EQ(getFeatureDataSize(0, 0, 0), 24);
    // Type 0 takes its row count from the second argument and ignores the third; type 1 does the
    // reverse. A row takes 180 * 4 = 720 or 24 * 4 = 96 bytes, and other types get the bare header
    // size.
    EXPECT_EQ(getFeatureDataSize(0, 7, 99), 24 + 720 * 7);
    EXPECT_EQ(getFeatureDataSize(1, 99, 14), 20 + 96 * 14);
    EXPECT_EQ(getFeatureDataSize(2, 7, 14), 20);
    EXPECT_EQ(getFeatureDataSize(-1, 7, 14), 20);
    // Counted in 64 bits: the largest row count does not wrap.
    const int most = std::numeric_limits<int>::max();
    EXPECT_EQ(getFeatureDataSize(0, most, 0), 24 + 720 * std::int64_t{most});
}

TEST(FeatureData, WrittenBlocksAreBigEndianWordsAfterTheHeader)
{
    const CFrameMatrix input = matrixOf(3, 180);
    std::vector<int> words(getFeatureDataSize(0, 3, 0) / 4);
    writeNetworkInputBlock(words.data(), 441.5f, input);
    const BlockBytes expected = networkInputBlock(3, 441.5f);
    ASSERT_EQ(expected.size(), getFeatureDataSize(0, 3, 0));
    const std::vector<unsigned char> bytes = bytesOf(words, expected.size());
    EXPECT_EQ(bytes, bytesOf(expected.words(), expected.size()));
    // Spelled out as literal bytes because BlockBytes takes its magic from the same constant as
    // the code under test, so a changed constant would otherwise pass unnoticed.
    const std::vector<unsigned char> start = {0x00, 0x76, 0x72, 0x6F, 0x00, 0x00, 0x4E, 0x20};
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8), start);

    const CFrameMatrix chromagram = matrixOf(4, 24);
    std::vector<int> chromaWords(getFeatureDataSize(1, 0, 4) / 4);
    writeChromagramBlock(chromaWords.data(), chromagram);
    const BlockBytes expectedChroma = chromagramBlock(4);
    EXPECT_EQ(bytesOf(chromaWords, expectedChroma.size()), bytesOf(expectedChroma.words(), expectedChroma.size()));
}

TEST(FeatureData, WriterMovesTheDestinationPastTheWords)
{
    const std::uint32_t source[3] = {1, 0x01020304u, 0xFFFFFFFFu};
    std::vector<int> words(4, 0);
    int* destination = words.data();
    writeBigEndianWords(destination, source, 4, 3);
    // The pointer is passed by reference and moves by three words, so consecutive writes can
    // continue from it. The fourth word must stay 0, which shows that nothing is written past the
    // end.
    EXPECT_EQ(destination, words.data() + 3);
    const std::vector<unsigned char> bytes = bytesOf(words, 12);
    const std::vector<unsigned char> expected = {0, 0, 0, 1, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(words[3], 0);
}

TEST(FeatureData, ReadsWhatItWrote)
{
    // Zero rows is a valid block: header and tuning alone, from which the matrix still gets its
    // 180 columns.
    for (int rows : {0, 1, 5})
    {
        const CFrameMatrix input = matrixOf(rows, 180);
        std::vector<int> words(getFeatureDataSize(0, rows, 0) / 4);
        writeNetworkInputBlock(words.data(), 436.25f, input);
        FeatureBlock block;
        ASSERT_EQ(readFeatureData(words.data(), getFeatureDataSize(0, rows, 0), block), kPelmoSuccess);
        EXPECT_EQ(block.type, kFeatureNetworkInput);
        // Exact comparison is right here because the float's bits travel unchanged in both
        // directions.
        EXPECT_EQ(block.tuningFrequency, 436.25f);
        ASSERT_EQ(block.rows.getNumRows(), rows);
        ASSERT_EQ(block.rows.getNumColumns(), 180);
        for (int r = 0; r < rows; ++r)
        {
            // Frame times in seconds: one hop of 551 samples at 5512 Hz.
            EXPECT_EQ(block.rows.getTime(r), static_cast<float>(r) * 551.0f / 5512.0f);
            for (int c = 0; c < 180; ++c)
                ASSERT_EQ(block.rows.getRow(r)[c], rowValue(r, c));
        }
    }
}

TEST(FeatureData, ChromagramRowsGetTheEnginesRowTimes)
{
    // 2F rows evenly spaced from 0 to the last frame's time (F - 1) hops.
    const float frameRate = 5512.0f / 551.0f;
    for (int rows : {1, 2, 3, 8, 4800})
    {
        const BlockBytes b = chromagramBlock(rows);
        FeatureBlock block;
        // The temporary vector from words() lives until the end of the full expression, so its
        // data pointer stays valid during the call.
        ASSERT_EQ(readFeatureData(b.words().data(), b.size(), block), kPelmoSuccess);
        EXPECT_EQ(block.type, kFeatureChromagram);
        ASSERT_EQ(block.rows.getNumRows(), rows);
        EXPECT_EQ(block.rows.getTime(0), 0.0f);
        // Two rows stand for one frame, so F is rows / 2: 8 rows end at 3 frame periods and 3 rows
        // at half a period. A single row would give -0.5, hence the guard below; its time is 0.
        const float last = (0.5f * static_cast<float>(rows) - 1.0f) / frameRate;
        if (rows > 1)
        {
            EXPECT_FLOAT_EQ(block.rows.getTime(rows - 1), last) << rows << " rows";
        }
        for (int r = 1; r < rows; ++r)
            ASSERT_GE(block.rows.getTime(r), block.rows.getTime(r - 1));
        for (int c = 0; c < 24; ++c)
            EXPECT_EQ(block.rows.getRow(rows - 1)[c], rowValue(rows - 1, c));
    }
    // F = 4 frames: rows at 0, 3/7, 6/7, ... of a frame period.
    const BlockBytes b = chromagramBlock(8);
    FeatureBlock block;
    ASSERT_EQ(readFeatureData(b.words().data(), b.size(), block), kPelmoSuccess);
    EXPECT_FLOAT_EQ(block.rows.getTime(1), 3.0f / 7.0f / frameRate);
}

TEST(FeatureData, RefusesMalformedBlocksAndKeepsTheOldContent)
{
    struct Case
    {
        const char* what;
        BlockBytes bytes;
        // Added to the block's true length to form the size the reader is told, so a block can be
        // declared shorter or longer than it is.
        std::int64_t sizeDelta;
        int expected;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, BlockBytes b, std::int64_t delta, int expected) {
        cases.push_back({what, std::move(b), delta, expected});
    };
    add("four bytes short", chromagramBlock(3), -4, kPelmoInvalidFeatureData);
    add("four bytes long", chromagramBlock(3), 4, kPelmoInvalidFeatureData);
    // An odd length shows that sizes are compared in bytes, not rounded to words.
    add("type 0 one byte short", networkInputBlock(2, 440.0f), -1, kPelmoInvalidFeatureData);
    {
        BlockBytes b;
        b.header(24, 0, 1, 0x006F7276u);
        add("wrong magic", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        // An unknown type is reported as an invalid parameter, unlike the other damage in this
        // list, which counts as invalid feature data.
        b.header(24, 0, 2);
        add("type 2", b, 0, kPelmoInvalidParameter);
    }
    {
        BlockBytes b;
        b.header(24, 0, 0xFFFFFFFFu);
        add("type -1", b, 0, kPelmoInvalidParameter);
    }
    {
        BlockBytes b;
        b.header(24, 0, 1);
        b.word(0);
        add("header only, bytes follow", b, -4 - 16, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        b.header(12, 2, 1);
        // Two rows of 12 fill exactly these 24 values, so the block agrees with its own header;
        // the reader must still insist on 24 values per row.
        for (int i = 0; i < 24; ++i)
            b.value(0.5f);
        add("12 values per row", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        b.header(24, 0xFFFFFFFFu, 1);
        add("negative rows", b, 0, kPelmoInvalidFeatureData);
    }
    {
        // 720 * (2^28 + 1) wraps to 720 in 32 bits: the bytes of one row.
        BlockBytes b;
        b.header(180, (1u << 28) + 1u, 0);
        b.value(440.0f);
        for (int i = 0; i < 180; ++i)
            b.value(-1.0f);
        add("rows whose size wraps in 32 bits", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        // With no rows the length is right for type 0, leaving the 181 as the sole reason to
        // refuse.
        b.header(181, 0, 0);
        b.value(440.0f);
        add("type 0 with 181 values per row", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        b.header(24, 1, 1);
        for (int i = 0; i < 23; ++i)
            b.value(0.5f);
        // Placed last, so a check that stops before the final value would miss it.
        b.value(std::numeric_limits<float>::quiet_NaN());
        add("a NaN value", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        b.header(24, 1, 1);
        // The negative value is finite, so a finiteness check alone would let it through.
        for (int i = 0; i < 24; ++i)
            b.value(i == 5 ? -0.25f : 0.5f);
        add("a negative chromagram value", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        b.header(180, 1, 0);
        b.value(440.0f);
        for (int i = 0; i < 180; ++i)
            b.value(i == 90 ? std::numeric_limits<float>::infinity() : -1.0f);
        add("an infinite value", b, 0, kPelmoInvalidFeatureData);
    }
    {
        BlockBytes b;
        // With zero rows the length of 24 bytes is correct, so the refusal must come from checking
        // the tuning itself.
        b.header(180, 0, 0);
        b.value(std::numeric_limits<float>::quiet_NaN());
        add("a NaN tuning", b, 0, kPelmoInvalidFeatureData);
    }

    for (const Case& c : cases)
    {
        FeatureBlock block;
        // Fills the target with recognisable content. The reader has to finish its checks before
        // it stores anything, or one of these values would change.
        block.type = kFeatureChromagram;
        block.tuningFrequency = 123.0f;
        block.rows = matrixOf(2, 24);
        const std::vector<int> words = c.bytes.words();
        EXPECT_EQ(readFeatureData(words.data(), c.bytes.size() + c.sizeDelta, block), c.expected) << c.what;
        EXPECT_EQ(block.type, kFeatureChromagram) << c.what;
        EXPECT_EQ(block.tuningFrequency, 123.0f) << c.what;
        EXPECT_EQ(block.rows.getNumRows(), 2) << c.what;
    }

    FeatureBlock block;
    // The size matches a bare header, so the null pointer is the reason for the refusal.
    EXPECT_EQ(readFeatureData(nullptr, 20, block), kPelmoInvalidFeatureData);
    const BlockBytes header = chromagramBlock(0);
    // The header is a valid block with no rows at exactly 20 bytes; shorter sizes, zero and
    // negative ones included, must be refused.
    for (std::int64_t size : {-20, 0, 4, 19})
        EXPECT_EQ(readFeatureData(header.words().data(), size, block), kPelmoInvalidFeatureData) << size;
}

TEST(FeatureData, IgnoresTheVersionWord)
{
    BlockBytes b;
    // Written word by word because header() fixes the second word at 20000, and this test needs
    // another value there.
    b.word(kFeatureDataMagic);
    b.word(12345);
    b.word(24);
    b.word(1);
    b.word(1);
    for (int i = 0; i < 24; ++i)
        b.value(0.25f);
    FeatureBlock block;
    EXPECT_EQ(readFeatureData(b.words().data(), b.size(), block), kPelmoSuccess);
    EXPECT_EQ(block.rows.getNumRows(), 1);
}

} // namespace featureDataTest
