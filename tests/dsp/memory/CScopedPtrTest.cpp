/*
 * Counts live objects to show that CScopedPtr deletes what it held on replacement, on reset to
 * null and at scope end.
 */
#include "dsp/memory/CScopedPtr.h"

#include <gtest/gtest.h>

namespace
{
struct Counted
{
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    virtual ~Counted() { --m_alive; }
    int& m_alive;
};
} // namespace

TEST(CScopedPtr, ResetDeletesOnlyAReplacedObject)
{
    int alive = 0;
    {
        CScopedPtr<Counted> p;
        EXPECT_EQ(p.get(), nullptr);
        Counted* first = new Counted(alive);
        p.reset(first);
        // Resetting to the pointer already held must not delete it, or p would be left dangling.
        p.reset(first);
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(p.get(), first);

        CScopedPtrIf<Counted>& asInterface = p;
        asInterface.reset(new Counted(alive));
        EXPECT_EQ(alive, 1);
        EXPECT_NE(p.get(), first);

        p.reset(nullptr);
        EXPECT_EQ(alive, 0);
        p.reset(new Counted(alive));
    }
    EXPECT_EQ(alive, 0);
}
