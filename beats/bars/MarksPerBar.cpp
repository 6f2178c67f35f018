/*
 * Removes threefold subdivision before halving, so 48 marks become 16 and then 8.
 */
#include "beats/bars/MarksPerBar.h"

int reduceMarksPerBar(int n)
{
    if (n <= 0)
        return 0;
    while (n % 12 == 0)
        n /= 3;
    while (n > 10 && n % 2 == 0)
        n /= 2;
    return n;
}
