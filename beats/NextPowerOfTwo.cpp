/*
 * Rounds up with std::bit_ceil, so 5 gives 8.
 */
#include "beats/NextPowerOfTwo.h"

#include <bit>

int nextPowerOfTwo(int n)
{
    // A negative n would become huge as unsigned.
    if (n <= 1)
        return 1;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}
