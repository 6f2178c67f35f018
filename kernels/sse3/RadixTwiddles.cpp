/*
 * Plans the stages of the radix complex FFT and writes the twiddles they read. The builder takes
 * each radix from the planner, so a transform must follow the same plan to step through the table.
 * Each stage adds its bits to d until r is reached: for r = 7, radix 8 then radix 4.
 */
#include "kernels/sse3/RadixTwiddles.h"

#include "kernels/common/FftTableBuilders.h"

#include <cstdint>

int radixStageRadix_sse3(int r, int d)
{
    const int left = r - d;
    const bool eightSecond = d == 2 && (r == 7 || r == 10 || r == 11 || r == 13 || r == 14);
    return left == 3 || (left > 4 && d > 2) || eightSecond ? 8 : 4;
}

float* buildRadixTwiddles_sse3(int r, const float* S, int T, float* dst)
{
    const SineReader reader(S, T);
    float* out = dst;
    for (int d = 2; d < r;)
    {
        const int radix = radixStageRadix_sse3(r, d);
        const int bits = radix == 8 ? 3 : 2;
        const std::int64_t span = std::int64_t{1} << d;                // L / R positions
        const std::int64_t stride = std::int64_t{1} << (T - d - bits); // 2^T / L
        for (std::int64_t j = 0; j < span; j += 4)
        {
            for (int p = 1; p < radix; ++p, out += 8)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    float c = 0.0f;
                    float s = 0.0f;
                    reader.read(p * (j + lane) * stride, c, s);
                    out[lane] = c;
                    out[4 + lane] = SineReader::negate(s);
                }
            }
        }
        d += bits;
    }
    // The stages fill 2 * 2^r - 8 floats: for r = 7, 56 then 192, which is 248 of the 256
    // reserved.
    return alignUp32(dst + (std::int64_t{2} << r));
}
