/*
 * Exercises a growable list of beat marks through its public calls. Helpers fill a list, read it
 * back and take a bitwise picture of it, so that a refused or failed call can be shown to have
 * changed nothing. Tables of small cases pin the edge values and status codes. Two tests swap the
 * global memory hooks, one to force failures and one to count reallocations, and put them back
 * because the hooks outlive a test. The last test checks the nearest-mark search against a plain
 * walk over random lists.
 */
#include "beats/base/StatusCodes.h"
#include "beats/marks/CBeatMarks.h"
#include "tests/beats/marks/FailingMarkMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace cBeatMarksTest
{
namespace
{
// Everything a caller can see of a list.
struct ListState
{
    // What getMarks returns, which can exceed count once the list has been reserved.
    int capacity;
    int count;
    // Borrowed from the list and kept only for its address, so that a move to another array shows
    // as a difference.
    BeatMark* items;
    std::vector<BeatMark> marks;

    // Sizes are compared before contents, so the loop below can index both vectors with k.
    bool operator==(const ListState& other) const
    {
        if (capacity != other.capacity || count != other.count || items != other.items ||
            marks.size() != other.marks.size())
            return false;
        for (std::size_t k = 0; k < marks.size(); ++k)
        {
            // Comparing bits instead of floats lets a NaN equal itself and tells 0.0f from -0.0f.
            // The cast compiles only while a mark is exactly 16 trivially copyable bytes.
            if (std::bit_cast<std::array<std::uint32_t, 4>>(marks[k]) !=
                std::bit_cast<std::array<std::uint32_t, 4>>(other.marks[k]))
                return false;
        }
        return true;
    }
};

// Copies the marks up to count, so the picture stays valid after the list changes. Slots between
// count and capacity are not captured.
ListState stateOf(CBeatMarks& list)
{
    ListState s{};
    s.capacity = list.getMarks(&s.items);
    s.count = list.getNumOfMarks();
    // For a list with no array this is null plus 0, which C++ allows, and gives an empty vector.
    s.marks.assign(s.items, s.items + s.count);
    return s;
}

// Each value is its position divided by 100, so later checks can derive it: position 30 carries
// 0.3f. A failed ASSERT_EQ returns from this helper only, and the calling test goes on.
void fill(CBeatMarks& list, std::initializer_list<int> positions)
{
    for (int p : positions)
        ASSERT_EQ(list.addOnset(p, static_cast<float>(p) / 100.0f), kBeatSuccess);
}

// Reads through getPosition instead of the raw array, so the accessor is tested along with the
// order.
std::vector<int> positionsOf(CBeatMarks& list)
{
    std::vector<int> out;
    for (int k = 0; k < list.getNumOfMarks(); ++k)
        out.push_back(list.getPosition(k));
    return out;
}
} // namespace

// Each case builds its own list inside a lambda, so the cases do not affect one another. An ASSERT
// that fails leaves just that lambda, and the remaining cases still run.
TEST(CBeatMarks, EdgeCases)
{
    const struct
    {
        const char* name;
        std::function<void()> check;
    } cases[] = {
        {"a full reserved list grows by exactly one element per append",
         [] {
             CBeatMarks list;
             ASSERT_EQ(list.reserve(8192), kBeatSuccess);
             for (int k = 0; k < 8192; ++k)
                 ASSERT_EQ(list.addOnset(k, 1.0f), kBeatSuccess);
             // The 8192 appends fit the reserve exactly. The append, the beat and the insert that
             // follow each raise the reported capacity by one, to 8195.
             EXPECT_EQ(list.getMarks(nullptr), 8192);
             ASSERT_EQ(list.addOnset(8192, 1.0f), kBeatSuccess);
             EXPECT_EQ(list.getMarks(nullptr), 8193);
             ASSERT_EQ(list.addBeat(8193, 1.0f, 120.0f, 0.5f), kBeatSuccess);
             EXPECT_EQ(list.getMarks(nullptr), 8194);
             ASSERT_EQ(list.insertMark(0, -1, 1.0f, 0.0f, 0.0f), kBeatSuccess);
             EXPECT_EQ(list.getMarks(nullptr), 8195);
             EXPECT_EQ(list.getNumOfMarks(), 8195);
             EXPECT_EQ(list.getPosition(0), -1);
             // The insert at the front moved every mark up by one, so position 8193, appended at
             // index 8193, is now at 8194.
             EXPECT_EQ(list.getPosition(8194), 8193);
         }},
        {"getMarks on a reserved empty list answers the capacity and a valid array",
         [] {
             CBeatMarks list;
             BeatMark* items = nullptr;
             // Before any reserve or append there is no array, so the pointer stays null and the
             // capacity is 0.
             EXPECT_EQ(list.getMarks(&items), 0);
             EXPECT_EQ(items, nullptr);
             ASSERT_EQ(list.reserve(16), kBeatSuccess);
             EXPECT_EQ(list.getMarks(&items), 16);
             ASSERT_NE(items, nullptr);
             items[15] = BeatMark{1, 2.0f, 3.0f, 4.0f}; // the whole capacity is writable
             EXPECT_EQ(list.getNumOfMarks(), 0);
         }},
        {"a second reserve answers not ready and keeps the first array",
         [] {
             CBeatMarks list;
             ASSERT_EQ(list.reserve(4), kBeatSuccess);
             fill(list, {10, 20});
             const ListState before = stateOf(list);
             // 100 would hold both marks, so the refusal comes from the earlier reserve and not
             // from the size asked for.
             EXPECT_EQ(list.reserve(100), kBeatNotReady);
             EXPECT_TRUE(stateOf(list) == before);
         }},
        {"setMarks of 5 on an unreserved list grown to capacity 3 is refused",
         [] {
             CBeatMarks list;
             fill(list, {1, 2, 3});
             const ListState before = stateOf(list);
             ASSERT_EQ(before.capacity, 3);
             const BeatMark five[5] = {};
             // Growth by appends does not count as a reserve, and such a list does not take a
             // larger count here. The source array is valid, so only the count can be the reason.
             EXPECT_EQ(list.setMarks(five, 5), kBeatInvalidArgument);
             EXPECT_TRUE(stateOf(list) == before);
         }},
        {"findNearestMark over 0, 100, 200, 300",
         [] {
             CBeatMarks list;
             fill(list, {0, 100, 200, 300});
             // The distances to 140 are 140, 40, 60 and 160. The walk stops at index 2, where the
             // distance first rises, and answers the index before it, 1.
             EXPECT_EQ(list.findNearestMark(0, 140), 1);
             EXPECT_EQ(list.findNearestMark(0, 260), 3);
             // A target at or past the last position gets -1, even on an exact hit.
             EXPECT_EQ(list.findNearestMark(0, 300), -1);
             EXPECT_EQ(list.findNearestMark(0, 1000), -1);
             // The start is the last mark, so there is no later mark to walk to.
             EXPECT_EQ(list.findNearestMark(3, 140), -1);
             EXPECT_EQ(list.findNearestMark(0, 50), 1);  // tie goes to the later mark
             EXPECT_EQ(list.findNearestMark(0, 150), 2); // tie goes to the later mark
             EXPECT_EQ(list.findNearestMark(1, 40), 1);  // never before the start
             EXPECT_EQ(list.findNearestMark(0, -50), 0);
             EXPECT_EQ(list.findNearestMark(-1, 140), -1);
         }},
        {"getInterval",
         [] {
             CBeatMarks list;
             fill(list, {0, 100, 250});
             EXPECT_EQ(list.getInterval(0), 100);
             EXPECT_EQ(list.getInterval(1), 150);
             // An interval needs a following mark, so the last index has none: 250 - 100 = 150 is
             // the final one.
             EXPECT_EQ(list.getInterval(2), -1);
             EXPECT_EQ(list.getInterval(-1), -1);
         }},
        {"removeLast on an empty list",
         [] {
             CBeatMarks list;
             // Removing from an empty list succeeds and must not take the count below 0.
             EXPECT_EQ(list.removeLast(), kBeatSuccess);
             EXPECT_EQ(list.getNumOfMarks(), 0);
             fill(list, {5});
             EXPECT_EQ(list.removeLast(), kBeatSuccess);
             EXPECT_EQ(list.removeLast(), kBeatSuccess);
             EXPECT_EQ(list.getNumOfMarks(), 0);
             EXPECT_EQ(list.getLastPosition(), -1);
         }},
        {"reading outside the list",
         [] {
             CBeatMarks list;
             fill(list, {7, 8});
             EXPECT_EQ(list.getValue(-1), -1.0f);
             EXPECT_EQ(list.getValue(2), -1.0f);
             // -1 marks a bad index, but it is also a position a list can hold, as the first case
             // stores it. A caller has to check the index to tell the two apart.
             EXPECT_EQ(list.getPosition(-1), -1);
             EXPECT_EQ(list.getPosition(2), -1);
             EXPECT_EQ(list.getLastPosition(), 8);
             EXPECT_EQ(list.setValue(2, 1.0f), kBeatInvalidArgument);
             EXPECT_EQ(list.setValue(-1, 1.0f), kBeatInvalidArgument);
             EXPECT_EQ(list.setValue(1, 0.25f), kBeatSuccess);
             // 0.25 is exact in binary, so comparing with == is sound.
             EXPECT_EQ(list.getValue(1), 0.25f);
         }},
    };
    for (const auto& c : cases)
    {
        // Adds the case name to any failure reported from inside the lambda.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(CBeatMarks, RefusesBadIndicesAndCountsWithoutChangingAnything)
{
    CBeatMarks list;
    fill(list, {10, 20, 30});
    // One picture serves all the cases, because none of the calls may change the list.
    const ListState before = stateOf(list);
    const BeatMark one[1] = {};
    // With three marks, insert indices 0 to 3 and keepLast counts 0 to 3 are valid, so 4 is the
    // first refused on the upper side. The null source comes with a count of 3, the list's own
    // size, leaving the pointer as the only fault.
    const struct
    {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"insertMark before -1", [&] { return list.insertMark(-1, 0, 1.0f, 0.0f, 0.0f); }},
        {"insertMark after count", [&] { return list.insertMark(4, 0, 1.0f, 0.0f, 0.0f); }},
        {"keepLast -1", [&] { return list.keepLast(-1); }},
        {"keepLast count + 1", [&] { return list.keepLast(4); }},
        {"reserve -1", [&] { return list.reserve(-1); }},
        {"reserve below the count", [&] { return list.reserve(2); }},
        {"setMarks -1", [&] { return list.setMarks(one, -1); }},
        {"setMarks from null", [&] { return list.setMarks(nullptr, 3); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.call(), kBeatInvalidArgument) << c.name;
        EXPECT_TRUE(stateOf(list) == before) << c.name;
    }
}

TEST(CBeatMarks, AFailedGrowthLeavesTheListAsItWas)
{
    // The lists are prepared before the hooks are replaced, because filling and reserving need
    // working memory.
    CBeatMarks unreserved;
    CBeatMarks reserved;
    ASSERT_EQ(reserved.reserve(2), kBeatSuccess);
    fill(reserved, {1, 2});
    CBeatMarks empty;
    const BeatMark three[3] = {{1, 1.0f, 0.0f, 0.0f}, {2, 1.0f, 0.0f, 0.0f}, {3, 1.0f, 0.0f, 0.0f}};

    {
        // Lives for this block only. Its destructor restores the hooks, which the final reserve
        // below relies on.
        FailingMarkMemory failing;
        const struct
        {
            const char* name;
            // A reference, so that the loop can picture the same list that the lambda changes.
            CBeatMarks& list;
            std::function<int()> call;
        } cases[] = {
            {"first append", unreserved, [&] { return unreserved.addOnset(1, 1.0f); }},
            {"append past the reserve", reserved, [&] { return reserved.addOnset(3, 1.0f); }},
            {"beat past the reserve", reserved, [&] { return reserved.addBeat(3, 1.0f, 90.0f, 1.0f); }},
            {"insert past the reserve", reserved, [&] { return reserved.insertMark(0, 0, 1.0f, 0.0f, 0.0f); }},
            {"setMarks past the reserve", reserved, [&] { return reserved.setMarks(three, 3); }},
            {"setMarks on a new list", empty, [&] { return empty.setMarks(three, 3); }},
            {"reserve", empty, [&] { return empty.reserve(8); }},
        };
        for (const auto& c : cases)
        {
            const ListState before = stateOf(c.list);
            // The counter runs on across the cases, so each one checks the difference. Exactly one
            // more attempt means the call did reach the allocator and did not retry.
            const int attempts = failing.attempts();
            EXPECT_EQ(c.call(), kBeatOutOfMemory) << c.name;
            EXPECT_EQ(failing.attempts(), attempts + 1) << c.name;
            EXPECT_TRUE(stateOf(c.list) == before) << c.name;
        }
    }
    // Neither failure on the new list counted as reserving it.
    EXPECT_EQ(empty.reserve(8), kBeatSuccess);
    EXPECT_EQ(empty.getMarks(nullptr), 8);
}

// Appending is what the trackers do for every onset and beat of a file: the
// array must not be copied once per mark, or a long file costs quadratic time.
TEST(CBeatMarks, AppendsReallocateOnlyLogarithmicallyOften)
{
    // Static storage lets the hook lambda use the counter without capturing it.
    static int reallocations = 0;
    const MarkMemoryHooks saved = markMemoryHooks;
    // Still hands the request to the real realloc, so the list behaves as usual while the calls
    // are counted.
    markMemoryHooks.reallocate = [](void* p, std::size_t bytes) {
        ++reallocations;
        return std::realloc(p, bytes);
    };
    // The static keeps its value if the test runs again in the same process.
    reallocations = 0;

    constexpr int kMarks = 100000;
    CBeatMarks list;
    for (int k = 0; k < kMarks; ++k)
    {
        ASSERT_EQ(list.addBeat(k, 1.0f, 120.0f, 0.5f), kBeatSuccess);
        // The reported capacity follows the count one by one, even though the array behind it must
        // grow in larger steps to meet the limit below.
        ASSERT_EQ(list.getMarks(nullptr), k + 1);
    }
    ASSERT_EQ(list.insertMark(0, -1, 1.0f, 0.0f, 0.0f), kBeatSuccess);
    markMemoryHooks = saved;

    // Doubling from one mark reaches 1 << 17 = 131072 after 17 doublings, enough for the 100001
    // marks here. The limit of 20 leaves a little room, while one reallocation per mark would give
    // about 100000.
    EXPECT_LE(reallocations, 20);
    EXPECT_EQ(list.getMarks(nullptr), kMarks + 1);
    EXPECT_EQ(list.getPosition(0), -1);
    EXPECT_EQ(list.getPosition(kMarks), kMarks - 1);
}

TEST(CBeatMarks, EditsKeepTheOrderOfTheMarks)
{
    CBeatMarks list;
    fill(list, {10, 20, 30, 40});
    // Each index refers to the list as it stands at that call. After 5 goes in front, index 3 is
    // the place before 30, and index 6 then equals the count, so 45 is appended.
    ASSERT_EQ(list.insertMark(0, 5, 1.0f, 0.0f, 0.0f), kBeatSuccess);
    ASSERT_EQ(list.insertMark(3, 25, 1.0f, 0.0f, 0.0f), kBeatSuccess);
    ASSERT_EQ(list.insertMark(6, 45, 1.0f, 0.0f, 0.0f), kBeatSuccess);
    EXPECT_EQ(positionsOf(list), (std::vector<int>{5, 10, 20, 25, 30, 40, 45}));

    ASSERT_EQ(list.keepLast(3), kBeatSuccess);
    EXPECT_EQ(positionsOf(list), (std::vector<int>{30, 40, 45}));
    // The value moved along with its mark: 30 / 100 from fill.
    EXPECT_EQ(list.getValue(0), 0.3f);
    // Keeping as many marks as there are changes nothing.
    ASSERT_EQ(list.keepLast(3), kBeatSuccess);
    EXPECT_EQ(positionsOf(list), (std::vector<int>{30, 40, 45}));
    ASSERT_EQ(list.keepLast(0), kBeatSuccess);
    EXPECT_EQ(list.getNumOfMarks(), 0);
}

TEST(CBeatMarks, ClearZeroesTheWholeArrayAndKeepsIt)
{
    CBeatMarks list;
    ASSERT_EQ(list.reserve(8), kBeatSuccess);
    fill(list, {1, 2, 3});
    BeatMark* items = nullptr;
    ASSERT_EQ(list.getMarks(&items), 8);
    // Written beyond the count of 3, so that a clear that stopped at the count would leave this
    // slot nonzero.
    items[7] = BeatMark{9, 9.0f, 9.0f, 9.0f};

    EXPECT_EQ(list.clear(), kBeatSuccess);
    BeatMark* after = nullptr;
    EXPECT_EQ(list.getMarks(&after), 8);
    // The same address shows that the array was zeroed in place and not replaced.
    EXPECT_EQ(after, items);
    EXPECT_EQ(list.getNumOfMarks(), 0);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(after[k].position, 0) << k;
        EXPECT_EQ(after[k].value, 0.0f) << k;
        EXPECT_EQ(after[k].tempo, 0.0f) << k;
        EXPECT_EQ(after[k].weight, 0.0f) << k;
    }
}

TEST(CBeatMarks, SetMarksReplacesTheList)
{
    const BeatMark marks[4] = {
        {1, 0.1f, 60.0f, 1.0f}, {2, 0.2f, 61.0f, 2.0f}, {3, 0.3f, 62.0f, 3.0f}, {4, 0.4f, 63.0f, 4.0f}};
    // A new list takes the count as its capacity and counts as reserved.
    CBeatMarks fresh;
    ASSERT_EQ(fresh.setMarks(marks, 3), kBeatSuccess);
    EXPECT_EQ(fresh.getMarks(nullptr), 3);
    EXPECT_EQ(fresh.reserve(10), kBeatNotReady);
    // A reserved list grows to the count when it is larger, and never shrinks.
    ASSERT_EQ(fresh.setMarks(marks, 4), kBeatSuccess);
    EXPECT_EQ(fresh.getMarks(nullptr), 4);
    // The source starts at the third mark, so positions 3 and 4 move to indices 0 and 1 while the
    // capacity stays 4.
    ASSERT_EQ(fresh.setMarks(marks + 2, 2), kBeatSuccess);
    EXPECT_EQ(fresh.getMarks(nullptr), 4);
    EXPECT_EQ(positionsOf(fresh), (std::vector<int>{3, 4}));
    EXPECT_EQ(fresh.getValue(1), 0.4f);

    // A list that grew by appends accepts exactly its own size.
    CBeatMarks grown;
    fill(grown, {7, 8});
    ASSERT_EQ(grown.setMarks(marks, 2), kBeatSuccess);
    EXPECT_EQ(positionsOf(grown), (std::vector<int>{1, 2}));
    // A count of 0 is accepted too and empties the list.
    ASSERT_EQ(grown.setMarks(marks, 0), kBeatSuccess);
    EXPECT_EQ(grown.getNumOfMarks(), 0);
}

TEST(CBeatMarks, ReserveKeepsMarksAlreadyAppended)
{
    CBeatMarks list;
    fill(list, {3, 6});
    // The count itself is the smallest reserve accepted, as a reserve of 2 on three marks is
    // refused above.
    ASSERT_EQ(list.reserve(2), kBeatSuccess);
    EXPECT_EQ(list.getMarks(nullptr), 2);
    EXPECT_EQ(positionsOf(list), (std::vector<int>{3, 6}));
    EXPECT_EQ(list.getValue(1), 0.06f);
}

TEST(CBeatMarks, TempoAndWeightKeepTheirBits)
{
    // Quiet and signalling NaNs with payloads, a negative zero and a
    // denormal: any value conversion on the way would change one of them.
    const std::uint32_t patterns[] = {0x7fc12345u, 0x7f812345u, 0xffffffffu, 0x80000000u, 0x00000001u};
    CBeatMarks list;
    for (std::uint32_t bits : patterns)
    {
        // Takes the pattern as a float without converting the number.
        const float f = std::bit_cast<float>(bits);
        ASSERT_EQ(list.addBeat(1, 1.0f, f, f), kBeatSuccess);
        ASSERT_EQ(list.insertMark(0, 0, 1.0f, f, f), kBeatSuccess);
    }
    BeatMark* items = nullptr;
    list.getMarks(&items);
    // Each round appends one mark and inserts one in front. With five patterns the inserted marks
    // end up reversed at indices 0 to 4 and the appended ones in order at 5 to 9, so pattern 0
    // sits at 4 and 5.
    const int n = static_cast<int>(std::size(patterns));
    for (int k = 0; k < n; ++k)
    {
        const BeatMark& appended = items[n + k];
        const BeatMark& inserted = items[n - 1 - k];
        // Compared as integers, since a NaN is unequal even to itself as a float.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(appended.tempo), patterns[k]) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(appended.weight), patterns[k]) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(inserted.tempo), patterns[k]) << k;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(inserted.weight), patterns[k]) << k;
    }
}

TEST(CBeatMarks, FindNearestMarkFollowsTheWalkOnRandomLists)
{
    // The walk as written: from the mark after the start, stop at the first
    // mark farther away than its predecessor.
    auto reference = [](const std::vector<int>& p, int start, int target) {
        const int count = static_cast<int>(p.size());
        // Covers an empty list as well: count - 1 is then -1, and any start from 0 up is refused.
        if (start < 0 || start >= count - 1)
            return -1;
        for (int k = start + 1; k < count; ++k)
        {
            // The subtraction is done in 64 bits so that it cannot overflow. The strict comparison
            // lets the walk pass over ties and repeated positions to the later mark.
            if (std::llabs(std::int64_t{p[k - 1]} - target) < std::llabs(std::int64_t{p[k]} - target))
                return k - 1;
        }
        // The distance never rose, so the last mark is nearest, but it counts only while the
        // target lies before it.
        return target < p[count - 1] ? count - 1 : -1;
    };

    // The fixed seed repeats the same lists on every run, so a reported round can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round)
    {
        // Includes empty and single-mark lists, where no start is valid.
        const int count = std::uniform_int_distribution<int>(0, 24)(rng);
        std::vector<int> positions;
        int p = std::uniform_int_distribution<int>(-50, 50)(rng);
        for (int k = 0; k < count; ++k)
        {
            // Steps of 0 repeat a position.
            p += std::uniform_int_distribution<int>(0, 3)(rng) * 40;
            positions.push_back(p);
        }
        CBeatMarks list;
        for (int position : positions)
            ASSERT_EQ(list.addOnset(position, 1.0f), kBeatSuccess);

        // One target lies below every possible position and one far above, as positions stay
        // between -50 and 50 + 24 * 120 = 2930.
        std::vector<int> targets = {-1000, 1 << 30};
        for (int position : positions)
        {
            // Positions lie multiples of 40 apart, so an offset of 20 hits the exact middle of a
            // 40 step, and 21 falls just past it.
            for (int offset : {-21, -20, -1, 0, 1, 20, 21})
                targets.push_back(position + offset);
        }
        // Runs from one before the first index to one past the last, so refused starts are
        // compared too.
        for (int start = -1; start <= count; ++start)
        {
            for (int target : targets)
                ASSERT_EQ(list.findNearestMark(start, target), reference(positions, start, target))
                    << "round " << round << " start " << start << " target " << target;
        }
    }
}

} // namespace cBeatMarksTest
