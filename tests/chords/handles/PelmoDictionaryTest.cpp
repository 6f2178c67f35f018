/*
 * Checks how a chord dictionary accepts, replaces, finds and copies weighted chords. Entries go in
 * through addChord, which answers 0 or a refusal code, and are read back by index in the order
 * they were added. Adding an equal chord overwrites its entry, whereas copying through the
 * PelmoDictionaryIf interface keeps duplicates. ListDictionary stands in for a caller's dictionary
 * and feeds that copy entries that addChord would refuse.
 */
#include "chords/handles/PelmoDictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

namespace pelmoDictionaryTest
{
namespace
{
// A caller's own dictionary, which may answer an empty handle for an entry.
class ListDictionary : public PelmoDictionaryIf
{
public:
    struct Entry
    {
        PelmoGlobals::Chord chord;
        float weight;
    };

    explicit ListDictionary(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // Refuses every chord and stores nothing, so the list stays as the constructor received it.
    int addChord(const PelmoGlobals::Chord&, float) override { return 2; }
    int getNumOfChords() const override { return static_cast<int>(m_entries.size()); }
    // There is no range check here: i must lie in 0..getNumOfChords() - 1, unlike PelmoDictionary,
    // which answers outside indices with an empty handle.
    PelmoGlobals::Chord getChord(int i) const override { return m_entries[static_cast<std::size_t>(i)].chord; }
    float getWeight(int i) const override { return m_entries[static_cast<std::size_t>(i)].weight; }

private:
    std::vector<Entry> m_entries;
};
} // namespace

TEST(PelmoDictionary, AddChordCodes)
{
    struct Case
    {
        int root;
        int type;
        float weight;
        int code;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Weights must lie in 0 to 1, both ends included, or the code is 2. A root without a type, or
    // a type without a root, gives 3, while the pair -1, 0 is a valid entry.
    const Case cases[] = {
        {0, 1, 1.5f, 2}, {0, 1, -0.1f, 2}, {0, 1, nan, 2},  {-1, 1, 0.5f, 3},
        {0, 0, 0.5f, 3}, {-1, 0, 0.2f, 0}, {0, 1, 0.0f, 0}, {7, 1, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh dictionary for each case makes the expected count 1 after a success and 0 after
        // a refusal.
        PelmoDictionary dictionary;
        EXPECT_EQ(dictionary.addChord(PelmoGlobals::Chord(c.root, c.type), c.weight), c.code)
            << c.root << " " << c.type << " " << c.weight;
        EXPECT_EQ(dictionary.getNumOfChords(), c.code == 0 ? 1 : 0);
    }

    PelmoDictionary dictionary;
    // An empty handle is refused with 2 even though the weight is valid, while the explicit chord
    // -1, 0 was accepted above.
    EXPECT_EQ(dictionary.addChord(PelmoGlobals::Chord(), 0.5f), 2);
    EXPECT_EQ(dictionary.getNumOfChords(), 0);
}

TEST(PelmoDictionary, EqualChordReplacesItsEntry)
{
    PelmoDictionary dictionary;
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(0, 1), 0.3f), 0);
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(7, 1), 0.4f), 0);
    // The third call finds the chord at index 0 and changes its weight from 0.3 to 0.7 in place,
    // so the count stays 2 and index 1 does not move.
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(0, 1), 0.7f), 0);
    ASSERT_EQ(dictionary.getNumOfChords(), 2);
    EXPECT_EQ(dictionary.getChord(0), PelmoGlobals::Chord(0, 1));
    EXPECT_EQ(dictionary.getWeight(0), 0.7f);
    EXPECT_EQ(dictionary.getChord(1), PelmoGlobals::Chord(7, 1));
    EXPECT_EQ(dictionary.getWeight(1), 0.4f);

    EXPECT_EQ(dictionary.indexOf(PelmoGlobals::Chord(7, 1)), 1);
    EXPECT_EQ(dictionary.indexOf(PelmoGlobals::Chord(7, 2)), -1);
    EXPECT_TRUE(dictionary.contains(PelmoGlobals::Chord(0, 1)));
    EXPECT_FALSE(dictionary.contains(PelmoGlobals::Chord(-1, 0)));
}

TEST(PelmoDictionary, IndicesOutsideTheEntries)
{
    PelmoDictionary dictionary;
    dictionary.addChord(PelmoGlobals::Chord(0, 1), 0.3f);
    dictionary.addChord(PelmoGlobals::Chord(2, 2), 0.6f);
    // With two entries, -1 lies before the first, 2 is one past the last and 5 is further out.
    for (int i : {-1, 2, 5})
    {
        EXPECT_TRUE(dictionary.getChord(i).isEmpty()) << i;
        EXPECT_EQ(dictionary.getWeight(i), 0.0f) << i;
    }
    EXPECT_FALSE(dictionary.getChord(1).isEmpty());
}

TEST(PelmoDictionary, CopyOfAnyDictionaryKeepsOrderAndDuplicatesAndSkipsWhatAddChordRefuses)
{
    // Source entries 0, 3 and 6 survive and become 0, 1 and 2. The others fail on an empty handle,
    // a type without a root, a weight of 7 and a NaN weight.
    ListDictionary source({{PelmoGlobals::Chord(4, 2), 0.9f},
                           {PelmoGlobals::Chord(), 0.5f},
                           {PelmoGlobals::Chord(-1, 2), 0.5f},
                           {PelmoGlobals::Chord(4, 2), 0.1f},
                           {PelmoGlobals::Chord(7, 1), 7.0f},
                           {PelmoGlobals::Chord(9, 2), std::nanf("")},
                           {PelmoGlobals::Chord(-1, 0), 0.2f}});
    const PelmoDictionary copy(source);
    ASSERT_EQ(copy.getNumOfChords(), 3);
    EXPECT_EQ(copy.getChord(0).getName(), "E:min");
    EXPECT_EQ(copy.getWeight(0), 0.9f);
    EXPECT_EQ(copy.getChord(1).getName(), "E:min");
    EXPECT_EQ(copy.getWeight(1), 0.1f);
    EXPECT_EQ(copy.getChord(2).getName(), "N");
    EXPECT_EQ(copy.getWeight(2), 0.2f);
    EXPECT_EQ(copy.indexOf(PelmoGlobals::Chord(-1, 0)), 2);

    // Later changes to the original do not reach the copy.
    PelmoDictionary original;
    original.addChord(PelmoGlobals::Chord(0, 1), 0.5f);
    // The cast selects the constructor that takes the interface; without it, the class's own copy
    // constructor would be chosen.
    const PelmoDictionary kept(static_cast<const PelmoDictionaryIf&>(original));
    original.addChord(PelmoGlobals::Chord(0, 1), 1.0f);
    original.addChord(PelmoGlobals::Chord(5, 1), 1.0f);
    ASSERT_EQ(kept.getNumOfChords(), 1);
    EXPECT_EQ(kept.getWeight(0), 0.5f);
}

} // namespace pelmoDictionaryTest
