// Built with -msse4.2: the SSE4 set's norms over the steps the sets share.
// Only functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse4/VectorNormKernels.h"

#include "kernels/common/Int16NormSteps.h"
#include "kernels/common/KernelHelpers.h"
#include "kernels/common/NormLanes.h"

#include <cstdint>

namespace
{
using norm_lanes::Difference;
using norm_lanes::Largest;
using norm_lanes::Magnitude;
using norm_lanes::OneArray;
using norm_lanes::Square;
using norm_lanes::Sum;

// Value sets what an element contributes and Join how contributions combine: for 3 and -4,
// Magnitude gives 4 with Largest and 7 with Sum. T is deduced from both pointers, so the norm must
// have the element type.
template <typename Value, typename Join, typename T>
void storeNorm(const T* pSrc, unsigned count, T* pNorm)
{
    storeElement(pNorm, 0, norm_lanes::normOf<Value, Join>(OneArray<T>{pSrc}, count));
}

// Difference pairs the two arrays, so both must hold count elements. For {5, 1} and {2, 5} the
// differences are 3 and -4, giving 7 with Magnitude and Sum.
template <typename Value, typename Join, typename T>
void storeDiffNorm(const T* pSrc1, const T* pSrc2, unsigned count, T* pNorm)
{
    storeElement(pNorm, 0, norm_lanes::normOf<Value, Join>(Difference<T>{pSrc1, pSrc2}, count));
}
} // namespace

// The norm is both stored and returned. Its unsigned type has room for 32768, the magnitude of
// -32768, which int16 cannot hold.
unsigned normInfInt16_sse4(const std::int16_t* pSrc, unsigned count, unsigned* pNorm)
{
    const auto norm = static_cast<unsigned>(int16_norms::maxAbsInt16(pSrc, count));
    storeElement(pNorm, 0, norm);
    return norm;
}

void normL1Int16_sse4(const std::int16_t* pSrc, unsigned count, int* pNorm)
{
    // The sum has to fit int. Up to 65535 elements always do, as 65535 * 32768 = 2147450880 is
    // below 2^31.
    storeElement(pNorm, 0, static_cast<int>(int16_norms::sumAbsInt16(pSrc, count)));
}

void normL2SquaredInt16_sse4(const std::int16_t* pSrc, unsigned count, std::int64_t* pNorm)
{
    // Two squares of -32768 already make 2^31, beyond int. In 64 bits even the largest count stays
    // below 2^62.
    storeElement(pNorm, 0, int16_norms::sumSquaresInt16(pSrc, count));
}

void normDiffInfInt16_sse4(const std::int16_t* pSrc1, const std::int16_t* pSrc2, unsigned count, std::uint64_t* pNorm)
{
    // A difference reaches 32767 - (-32768) = 65535. The cast widens it because pNorm points to a
    // 64-bit value, so eight bytes are written.
    storeElement(pNorm, 0, static_cast<std::uint64_t>(int16_norms::maxAbsDiffInt16(pSrc1, pSrc2, count)));
}

void normDiffL1Int16_sse4(const std::int16_t* pSrc1, const std::int16_t* pSrc2, unsigned count, std::int64_t* pNorm)
{
    storeElement(pNorm, 0, int16_norms::sumAbsDiffInt16(pSrc1, pSrc2, count));
}

void normDiffL2SquaredInt16_sse4(const std::int16_t* pSrc1, const std::int16_t* pSrc2, unsigned count,
                                 std::int64_t* pNorm)
{
    // One squared difference can be 65535^2 = 4294836225, already past int, so the total is kept
    // in 64 bits.
    storeElement(pNorm, 0, int16_norms::sumSquaredDiffInt16(pSrc1, pSrc2, count));
}

void normInfFloat_sse4(const float* pSrc, unsigned count, float* pNorm)
{
    storeNorm<Magnitude, Largest>(pSrc, count, pNorm);
}

void normL1Float_sse4(const float* pSrc, unsigned count, float* pNorm)
{
    storeNorm<Magnitude, Sum>(pSrc, count, pNorm);
}

void normDiffInfFloat_sse4(const float* pSrc1, const float* pSrc2, unsigned count, float* pNorm)
{
    storeDiffNorm<Magnitude, Largest>(pSrc1, pSrc2, count, pNorm);
}

void normDiffL1Float_sse4(const float* pSrc1, const float* pSrc2, unsigned count, float* pNorm)
{
    storeDiffNorm<Magnitude, Sum>(pSrc1, pSrc2, count, pNorm);
}

void normDiffL2SquaredFloat_sse4(const float* pSrc1, const float* pSrc2, unsigned count, float* pNorm)
{
    // No root is taken: differences 3 and -4 store 25, not 5.
    storeDiffNorm<Square, Sum>(pSrc1, pSrc2, count, pNorm);
}

void normInfDouble_sse4(const double* pSrc, unsigned count, double* pNorm)
{
    storeNorm<Magnitude, Largest>(pSrc, count, pNorm);
}

void normL1Double_sse4(const double* pSrc, unsigned count, double* pNorm)
{
    storeNorm<Magnitude, Sum>(pSrc, count, pNorm);
}

void normL2SquaredDouble_sse4(const double* pSrc, unsigned count, double* pNorm)
{
    // As in the float version, the sum of squares is stored without a root.
    storeNorm<Square, Sum>(pSrc, count, pNorm);
}

void normDiffInfDouble_sse4(const double* pSrc1, const double* pSrc2, unsigned count, double* pNorm)
{
    storeDiffNorm<Magnitude, Largest>(pSrc1, pSrc2, count, pNorm);
}

void normDiffL1Double_sse4(const double* pSrc1, const double* pSrc2, unsigned count, double* pNorm)
{
    storeDiffNorm<Magnitude, Sum>(pSrc1, pSrc2, count, pNorm);
}

void normDiffL2SquaredDouble_sse4(const double* pSrc1, const double* pSrc2, unsigned count, double* pNorm)
{
    storeDiffNorm<Square, Sum>(pSrc1, pSrc2, count, pNorm);
}
