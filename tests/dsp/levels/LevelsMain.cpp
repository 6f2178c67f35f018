#include "dsp/vectorops/VectorOps.h"

#include "tests/dsp/levels/LevelUnderTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int s_cap = -1;
int s_expectedLevel = -1;

bool readOption(const char* arg, const char* name, int& value)
{
    const std::size_t length = std::strlen(name);
    if (std::strncmp(arg, name, length) != 0)
        return false;
    value = std::atoi(arg + length);
    return true;
}
} // namespace

int levelCap()
{
    return s_cap;
}

// The table can only be lowered, so each level runs in a process of its own:
//   dsp_levels_tests --cap=N [--expect-level=L] [gtest options]
// fills the table with cap N before any test runs; --expect-level makes the
// run fail unless the processor (real or emulated) reaches level L.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
    {
        if (!readOption(argv[i], "--cap=", s_cap) && !readOption(argv[i], "--expect-level=", s_expectedLevel))
        {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    initVectorOps(s_cap);
    if (s_expectedLevel >= 0 && vectorOpsLevel() != s_expectedLevel)
    {
        std::fprintf(stderr, "level %d reached, %d expected\n", static_cast<int>(vectorOpsLevel()), s_expectedLevel);
        return 1;
    }
    return RUN_ALL_TESTS();
}
