// sincos-tables
//
// Writes kernels/shared/SinCosTables.inc, the constant tables of the array
// sine and cosine kernels, to standard output. Every value comes from exact
// integer arithmetic: pi by Machin's formula in multi-word fixed point, the
// table angles' sines and cosines by their Taylor series in the same fixed
// point, and only the final rounding to double or float is floating-point
// (round to nearest even, done here on the integers). kernels.sincos_tables
// runs this program and compares its output with the committed file.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
// Unsigned fixed-point numbers of kIntWords 32-bit words above the binary
// point and kFracWords below it, least significant word first.
constexpr int kFracWords = 40; // 1280 bits below the point, far beyond any table's need
constexpr int kIntWords = 2;
constexpr int kWords = kFracWords + kIntWords;
constexpr int kFracBits = 32 * kFracWords;

using Fixed = std::vector<std::uint32_t>;

Fixed zero()
{
    return Fixed(kWords, 0);
}

Fixed fromInt(std::uint32_t value)
{
    Fixed x = zero();
    x[kFracWords] = value;
    return x;
}

bool isZero(const Fixed& x)
{
    for (std::uint32_t w : x)
        if (w != 0)
            return false;
    return true;
}

int compare(const Fixed& a, const Fixed& b)
{
    for (int i = kWords - 1; i >= 0; --i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return 0;
}

Fixed add(const Fixed& a, const Fixed& b)
{
    Fixed r = zero();
    std::uint64_t carry = 0;
    for (int i = 0; i < kWords; ++i)
    {
        carry += std::uint64_t{a[i]} + b[i];
        r[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    return r;
}

// a - b for a >= b.
Fixed subtract(const Fixed& a, const Fixed& b)
{
    Fixed r = zero();
    std::int64_t borrow = 0;
    for (int i = 0; i < kWords; ++i)
    {
        std::int64_t d = std::int64_t{a[i]} - b[i] - borrow;
        borrow = d < 0 ? 1 : 0;
        r[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    return r;
}

Fixed multiplySmall(const Fixed& a, std::uint32_t m)
{
    Fixed r = zero();
    std::uint64_t carry = 0;
    for (int i = 0; i < kWords; ++i)
    {
        carry += std::uint64_t{a[i]} * m;
        r[i] = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
    return r;
}

// Truncating division by a small integer.
Fixed divideSmall(const Fixed& a, std::uint32_t d)
{
    Fixed r = zero();
    std::uint64_t rest = 0;
    for (int i = kWords - 1; i >= 0; --i)
    {
        rest = (rest << 32) | a[i];
        r[i] = static_cast<std::uint32_t>(rest / d);
        rest %= d;
    }
    return r;
}

// Truncated fixed-point product.
Fixed multiply(const Fixed& a, const Fixed& b)
{
    std::vector<std::uint64_t> wide(2 * kWords + 1, 0);
    for (int i = 0; i < kWords; ++i)
    {
        std::uint64_t carry = 0;
        for (int j = 0; j < kWords; ++j)
        {
            std::uint64_t t = std::uint64_t{a[i]} * b[j] + wide[i + j] + carry;
            wide[i + j] = t & 0xFFFFFFFFu;
            carry = t >> 32;
        }
        wide[i + kWords] += carry;
    }
    Fixed r = zero();
    for (int i = 0; i < kWords; ++i)
        r[i] = static_cast<std::uint32_t>(wide[i + kFracWords]);
    return r;
}

// Bit n of x counted from the least significant bit of the whole number.
int bit(const Fixed& x, int n)
{
    return (x[n / 32] >> (n % 32)) & 1;
}

// Truncating division a / b by shifting and subtracting, one bit at a time.
Fixed divide(const Fixed& a, const Fixed& b)
{
    // Long division of the integers a * 2^kFracBits and b.
    const int totalBits = 32 * kWords + kFracBits;
    Fixed rest = zero();
    Fixed q = zero();
    for (int n = totalBits - 1; n >= 0; --n)
    {
        rest = multiplySmall(rest, 2);
        const int source = n - kFracBits;
        if (source >= 0 && bit(a, source))
            rest[0] |= 1;
        if (compare(rest, b) >= 0)
        {
            rest = subtract(rest, b);
            if (n < 32 * kWords)
                q[n / 32] |= 1u << (n % 32);
        }
    }
    return q;
}

// arctan(1/n) = sum over k of (-1)^k / ((2k + 1) n^(2k + 1)).
Fixed arctanOfInverse(std::uint32_t n)
{
    Fixed power = divideSmall(fromInt(1), n);
    Fixed positive = zero();
    Fixed negative = zero();
    for (std::uint32_t k = 0; !isZero(power); ++k)
    {
        const Fixed term = divideSmall(power, 2 * k + 1);
        (k % 2 == 0 ? positive : negative) = add(k % 2 == 0 ? positive : negative, term);
        power = divideSmall(divideSmall(power, n), n);
    }
    return subtract(positive, negative);
}

// Machin: pi = 16 arctan(1/5) - 4 arctan(1/239).
Fixed pi()
{
    return subtract(multiplySmall(arctanOfInverse(5), 16), multiplySmall(arctanOfInverse(239), 4));
}

// A signed fixed-point value.
struct Signed
{
    Fixed magnitude;
    bool negative;
};

Signed signedDifference(const Fixed& a, const Fixed& b)
{
    if (compare(a, b) >= 0)
        return {subtract(a, b), false};
    return {subtract(b, a), true};
}

// The Taylor series of sin a (first = a, odd) or cos a (first = 1, even) for
// 0 <= a < 8, positive and negative terms summed apart.
Signed taylor(const Fixed& a, bool sine)
{
    const Fixed square = multiply(a, a);
    Fixed term = sine ? a : fromInt(1);
    Fixed positive = zero();
    Fixed negative = zero();
    for (std::uint32_t n = sine ? 1 : 0, k = 0; !isZero(term); n += 2, ++k)
    {
        (k % 2 == 0 ? positive : negative) = add(k % 2 == 0 ? positive : negative, term);
        term = divideSmall(divideSmall(multiply(term, square), n + 1), n + 2);
    }
    return signedDifference(positive, negative);
}

// The value rounded to nearest even with the given number of significand
// bits (53 or 24), as a double. A magnitude below 2^-1100 is the arithmetic's
// truncation residue of an exact zero (cos pi/2, sin pi) and gives +0.0.
double roundTo(const Signed& x, int significandBits)
{
    int top = 32 * kWords - 1;
    while (top >= 0 && !bit(x.magnitude, top))
        --top;
    if (top < kFracBits - 1100)
        return 0.0;
    std::uint64_t mantissa = 0;
    int low = top - significandBits + 1;
    for (int n = top; n >= low; --n)
        mantissa = (mantissa << 1) | bit(x.magnitude, n);
    const bool half = bit(x.magnitude, low - 1);
    bool sticky = false;
    for (int n = low - 2; n >= 0 && !sticky; --n)
        sticky = bit(x.magnitude, n);
    if (half && (sticky || (mantissa & 1)))
        ++mantissa;
    const double value = std::ldexp(static_cast<double>(mantissa), low - kFracBits);
    return x.negative ? -value : value;
}

// x - value for a value of at most 53 bits (exactly representable here).
Signed minusDouble(const Signed& x, double value)
{
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    // mantissa * 2^(exponent - 53) as a fixed-point number.
    Fixed v = zero();
    const int shift = exponent - 53 + kFracBits;
    for (int n = 0; n < 53; ++n)
        if ((mantissa >> n) & 1)
            v[(n + shift) / 32] |= 1u << ((n + shift) % 32);
    const bool valueNegative = value < 0;
    if (x.negative == valueNegative)
    {
        Signed d = signedDifference(x.magnitude, v);
        d.negative = d.negative != x.negative;
        return d;
    }
    return {add(x.magnitude, v), x.negative};
}

// C of the tables: cos a rounded to a signed power of two on a logarithmic
// scale (ties, where cos^2 a is exactly 1/2, toward the smaller power), zero
// where cos a is zero; never below minimum, so that C * t stays exact.
double powerOfTwoNear(const Signed& cosine, double rounded)
{
    if (rounded == 0.0 || std::fabs(rounded) < 1e-300)
        return 0.0;
    // n with |cos| on the logarithmic scale nearest 2^-n: |cos|^2 > 2^(-2n-1).
    const Fixed square = multiply(cosine.magnitude, cosine.magnitude);
    int n = 0;
    for (;; ++n)
    {
        Fixed threshold = zero();
        const int position = kFracBits - 2 * n - 1;
        threshold[position / 32] = 1u << (position % 32);
        // A tie (cos^2 = 1/2) differs from the threshold only by the
        // arithmetic's truncation, far below 2^-1000.
        const Signed gap = signedDifference(square, threshold);
        int gapTop = 32 * kWords - 1;
        while (gapTop >= 0 && !bit(gap.magnitude, gapTop))
            --gapTop;
        const bool tie = gapTop < kFracBits - 1000;
        if (!gap.negative && !tie)
            break;
    }
    const double c = std::ldexp(1.0, -n);
    return cosine.negative ? -c : c;
}

struct Angle
{
    Signed sine;
    Signed cosine;
};

// sin and cos of numerator * pi / denominator.
Angle angle(const Fixed& piValue, std::uint32_t numerator, std::uint32_t denominator)
{
    const Fixed a = divideSmall(multiplySmall(piValue, numerator), denominator);
    return {taylor(a, true), taylor(a, false)};
}

void printDouble(double value)
{
    if (value == 0.0)
        std::printf(std::signbit(value) ? "-0.0" : "0.0");
    else
        std::printf("%a", value);
}

void printFloat(double value)
{
    if (value == 0.0)
        std::printf(std::signbit(value) ? "-0.0f" : "0.0f");
    else
        std::printf("%af", value);
}

// One entry (cos a - C, sin a, sin a's rounding error, C), each rounded to
// significandBits.
void printEntry(const Angle& a, int significandBits, void (*print)(double))
{
    const double sine = roundTo(a.sine, significandBits);
    const double sineError = roundTo(minusDouble(a.sine, sine), significandBits);
    const double cosine = roundTo(a.cosine, 60);
    const double c = powerOfTwoNear(a.cosine, cosine);
    const double cosineMinusC = roundTo(minusDouble(a.cosine, c), significandBits);
    std::printf("    {");
    print(cosineMinusC);
    std::printf(", ");
    print(sine);
    std::printf(", ");
    print(sineError);
    std::printf(", ");
    print(c);
    std::printf("},\n");
}

// The bits of x below the binary point from bit position first (1 = the
// first bit after the point) on, count bits, as an integer; positions above
// the point give the integer part's bits.
std::uint64_t bitsAfterPoint(const Fixed& x, int first, int count)
{
    std::uint64_t value = 0;
    for (int n = 0; n < count; ++n)
    {
        const int position = kFracBits - first - n;
        value = (value << 1) | (position >= 0 && position < 32 * kWords ? bit(x, position) : 0);
    }
    return value;
}
} // namespace

int main()
{
    const Fixed piValue = pi();
    const Fixed inverseTwoPi = divide(fromInt(1), multiplySmall(piValue, 2));
    const Fixed twoOverPi = divide(fromInt(2), piValue);

    std::printf("// Generated by tools/sincos-tables; do not edit (kernels.sincos_tables\n"
                "// compares this file with the generator's output).\n"
                "//\n"
                "// The constant tables of the array sine and cosine kernels. Every set's\n"
                "// source includes this file inside its anonymous namespace, so that each\n"
                "// set holds its own copy.\n"
                "\n"
                "// clang-format off\n");

    std::printf("// Table A: for a = j pi / 32, j = 0..63, (cos a - C, sin a, the rounding\n"
                "// error of sin a, C) in double, C being cos a rounded to a signed power of\n"
                "// two on a logarithmic scale (0 where cos a = 0), so that C t is exact.\n"
                "alignas(32) constexpr double kSinCosTableA[64][4] = {\n");
    for (std::uint32_t j = 0; j < 64; ++j)
        printEntry(angle(piValue, j, 32), 53, printDouble);
    std::printf("};\n\n");

    std::printf("// Table B: the same for a = 2 pi j / 256, j = 0..255, in float.\n"
                "alignas(32) constexpr float kSinCosTableB[256][4] = {\n");
    for (std::uint32_t j = 0; j < 256; ++j)
        printEntry(angle(piValue, j, 128), 24, printFloat);
    std::printf("};\n\n");

    std::printf("// Table C: for the biased float exponent e, the 96 bits below the point of\n"
                "// frac(2^(e - 150) / (2 pi)), most significant word first: the 24-bit\n"
                "// integer mantissa of x times an entry is x / (2 pi) modulo 1 in turns.\n"
                "constexpr std::uint32_t kSinCosTableC[256][3] = {\n");
    for (int e = 0; e < 256; ++e)
    {
        // Bit position p after the point of 2^(e - 150) / (2 pi) is bit
        // p + e - 150 of 1 / (2 pi).
        std::printf("    {");
        for (int word = 0; word < 3; ++word)
        {
            const int first = 1 + 32 * word + e - 150;
            std::printf("0x%08Xu%s", static_cast<unsigned>(bitsAfterPoint(inverseTwoPi, first, 32)),
                        word < 2 ? ", " : "");
        }
        std::printf("},\n");
    }
    std::printf("};\n\n");

    std::printf("// Table D: the bits of 2 / pi, 24 to an entry: entry i holds bits\n"
                "// 24 i + 1 to 24 i + 24 after the point as an integer, so that\n"
                "// 2 / pi = sum of entry i * 2^(-24 (i + 1)).\n"
                "constexpr int kSinCosTableDBits = 24;\n"
                "constexpr double kSinCosTableD[12] = {\n");
    for (int i = 0; i < 12; ++i)
        std::printf("    %llu.0,\n", static_cast<unsigned long long>(bitsAfterPoint(twoOverPi, 1 + 24 * i, 24)));
    std::printf("};\n"
                "// clang-format on\n");
    return 0;
}
