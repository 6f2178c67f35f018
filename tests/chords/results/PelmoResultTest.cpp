/*
 * Tests the chord entry and the result that stores it: how entries copy, what an empty one reads
 * as, how a result is made and destroyed through its interface, and how chords and alternatives
 * come back by position. expectEmptyEntry gives the answer shared by a default entry and by a
 * chord index with nothing behind it.
 */
#include "chords/results/PelmoResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pelmoResultTest
{
namespace
{
// Time and confidence both read -1 and the chord is the no-chord "N", so an empty entry can be
// told from a no-chord that was added with a real time.
void expectEmptyEntry(const ChordEntry& entry)
{
    EXPECT_EQ(entry.getTime(), -1.0f);
    EXPECT_EQ(entry.getConfidence(), -1.0f);
    EXPECT_EQ(entry.getChord().getName(), "N");
    EXPECT_EQ(entry.getChord(), PelmoGlobals::Chord(-1, 0));
}
} // namespace

TEST(ChordEntry, CopiesAreDeepAndEmptyEntriesReadAsInvalid)
{
    ChordEntry entry(1.5f, PelmoGlobals::Chord(9, 2), 0.75f);
    const ChordEntry copy(entry);
    // Assigning over the source after the copy was made shows that the copy holds its own chord; a
    // shared one would now read "C:maj" in both.
    entry = ChordEntry(3.0f, PelmoGlobals::Chord(0, 1), 0.5f);
    EXPECT_EQ(copy.getTime(), 1.5f);
    EXPECT_EQ(copy.getChord().getName(), "A:min");
    EXPECT_EQ(copy.getConfidence(), 0.75f);
    EXPECT_EQ(entry.getChord().getName(), "C:maj");

    const ChordEntry empty;
    expectEmptyEntry(empty);
    expectEmptyEntry(ChordEntry(empty));
    entry = empty;
    expectEmptyEntry(entry);
}

TEST(PelmoResult, CreateAndDestroy)
{
    PelmoResultIf* result = nullptr;
    ASSERT_TRUE(PelmoResultIf::createInstance(result));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getNumOfChords(), 0);
    expectEmptyEntry(result->getChord(0));
    EXPECT_TRUE(result->getAlternatives(0).empty());

    // The pointer is passed by reference and comes back null, so the second call receives null and
    // has to leave it null.
    PelmoResultIf::destroyInstance(result);
    EXPECT_EQ(result, nullptr);
    PelmoResultIf::destroyInstance(result);
    EXPECT_EQ(result, nullptr);
}

TEST(PelmoResult, EntriesAndAlternativesInTheOrderAdded)
{
    PelmoResult result;
    // The pairs added below are an index into this table and a confidence: {1, 0.2f} is the
    // no-chord at 0.2.
    const auto table = std::make_shared<const PelmoResult::ChordTable>(
        PelmoResult::ChordTable{PelmoGlobals::Chord(9, 2), PelmoGlobals::Chord(-1, 0), PelmoGlobals::Chord(7, 1)});
    result.addChord(ChordEntry(0.0f, PelmoGlobals::Chord(0, 1), 0.9f));
    result.addAlternatives(0.0f, table, {{0, 0.6f}, {1, 0.2f}});
    result.addChord(ChordEntry(2.5f, PelmoGlobals::Chord(7, 7), 0.8f));
    result.addAlternatives(2.5f, table, {{2, 0.7f}});
    // The decoder always adds a list; an entry without one answers none.
    result.addChord(ChordEntry(4.0f, PelmoGlobals::Chord(5, 1), 0.4f));

    ASSERT_EQ(result.getNumOfChords(), 3);
    const float times[] = {0.0f, 2.5f, 4.0f};
    const char* names[] = {"C:maj", "G:7", "F:maj"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(result.getChord(i).getTime(), times[i]);
        EXPECT_EQ(result.getChord(i).getChord().getName(), names[i]);
    }
    EXPECT_EQ(result.getChord(1).getConfidence(), 0.8f);

    const std::vector<ChordEntry> first = result.getAlternatives(0);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].getChord().getName(), "A:min");
    EXPECT_EQ(first[0].getConfidence(), 0.6f);
    EXPECT_EQ(first[1].getChord().getName(), "N");
    const std::vector<ChordEntry> second = result.getAlternatives(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].getChord().getName(), "G:maj");
    // The time comes from the addAlternatives call, as the pairs and the table carry none.
    EXPECT_EQ(second[0].getTime(), 2.5f);
    EXPECT_TRUE(result.getAlternatives(2).empty());

    // Three chords are held, so 3 is the first index past the end.
    for (int i : {-1, 3, 100})
    {
        expectEmptyEntry(result.getChord(i));
        EXPECT_TRUE(result.getAlternatives(i).empty()) << i;
    }
}

} // namespace pelmoResultTest
