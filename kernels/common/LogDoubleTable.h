#pragma once

// The table of the double-precision logarithm every set builds; built for
// baseline x86-64.

// Entry k = 0..64, 32 bytes: {c, c, h, l}. c is 1 / (1 + k/64) rounded to
// the nearest multiple of 2^-12 (12 significant bits: c times a mantissa cut
// to 32 bits is exact); h + l is -ln c, h the nearest multiple of 2^-42 (so
// that E ln2_high + h is exact) and l the rest rounded to double. Entry 0 is
// {1, 1, 0, 0}, entry 64 {0.5, 0.5, ln2_high, ln2_low}.
extern const double logDoubleTable[65][4];
