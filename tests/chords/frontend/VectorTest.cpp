#include "chords/frontend/Vector.h"

#include <gtest/gtest.h>

namespace vectorTest
{
// A section looks at the caller's floats and never frees them (the sanitizer
// build reports a free of stack memory); an owning vector starts zeroed.
TEST(Vector, SectionsViewAndOwningVectorsAllocate)
{
    float row[24] = {};
    row[12] = 3.0f;
    {
        Vector<float>::Section bass(row + 12, 12);
        EXPECT_EQ(bass.getSize(), 12);
        EXPECT_EQ(bass[0], 3.0f);
        bass[1] = 4.0f;
    }
    EXPECT_EQ(row[13], 4.0f);

    Vector<float> owned;
    owned.allocate(5);
    ASSERT_EQ(owned.getSize(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(owned[i], 0.0f);
    owned.allocate(0);
    EXPECT_EQ(owned.getSize(), 0);
    EXPECT_EQ(owned.getData(), nullptr);
}

} // namespace vectorTest
