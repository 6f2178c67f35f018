#pragma once

// The smallest power of two not below n (n itself when it is one; 1 for n up
// to 1). n must not exceed 2^30.
int nextPowerOfTwo(int n);
