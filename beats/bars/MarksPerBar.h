#pragma once

// Reduces a count of marks per bar to a metre: multiples of 12 lose factors
// of 3 (compound bars of 12 or 36 marks become 4, of 24 become 8), then a
// count above 10 is halved while it stays even and above 10 (16 and 32
// become 8, 20 becomes 10). 0 or less answers 0.
int reduceMarksPerBar(int n);
