/*
 * Runs the MXCSR, x87, double-classification and time-stamp functions on the real processor and
 * compares control words, returned old values and the arithmetic that follows from them. The
 * registers belong to the thread, so the fixture saves them before each test and restores them
 * afterwards. Tests that load an unusual word read their results into locals first and put a
 * normal word back where the expectations themselves could be disturbed. Operands are volatile, so
 * that the arithmetic happens at run time under the loaded word and not in the compiler.
 */
#include "dsp/platform/FloatingPointControl.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace
{
// The x87 control word after finit: every exception masked, 64-bit
// precision, round to nearest.
constexpr std::uint16_t kX87InitialWord = 0x037F;

// Leaves the thread's MXCSR and x87 control word as it found them, and the
// x87 exception flags clear, whatever a test loads.
class FloatingPointControlTest : public ::testing::Test
{
protected:
    // Runs before the test loads anything, so the saved words are the thread's own. Exception
    // flags are sticky, hence the clear: a flag left from earlier code could trap as soon as a
    // test unmasks it.
    void SetUp() override
    {
        m_mxcsr = getMxcsr();
        m_x87ControlWord = getX87ControlWord();
        clearX87StatusWord();
    }

    void TearDown() override
    {
        setMxcsr(m_mxcsr);
        // Cleared first: a raised flag that the restored word unmasks would
        // trap at the next x87 instruction.
        clearX87StatusWord();
        setX87ControlWord(m_x87ControlWord);
    }

private:
    std::uint32_t m_mxcsr = 0;
    std::uint16_t m_x87ControlWord = 0;
};

// 1/3 and -1/3 in single precision, divided by SSE under the current MXCSR.
struct SseThirds
{
    std::uint32_t positive;
    std::uint32_t negative;
};

// The volatile operands keep the compiler from folding the quotients under its own rounding mode.
SseThirds divideThirds()
{
    volatile float one = 1.0f;
    volatile float three = 3.0f;
    const float positive = one / three;
    // A division of its own, not the negated first result: rounding down gives 0x3EAAAAAA for 1/3,
    // but a magnitude of 0x3EAAAAAB for -1/3.
    const float negative = -one / three;
    return {std::bit_cast<std::uint32_t>(positive), std::bit_cast<std::uint32_t>(negative)};
}

constexpr std::uint32_t kThirdBelow = 0x3EAAAAAA; // 1/3 rounded toward zero
constexpr std::uint32_t kThirdAbove = 0x3EAAAAAB; // 1/3 rounded away from zero, also the nearest
constexpr std::uint32_t kFloatSign = 0x80000000;
} // namespace

TEST_F(FloatingPointControlTest, ResetMxcsrReturnsTheLoadedValueAndLeavesTheDefault)
{
    // Raised flags do not trap here, because the default part of the value keeps the exceptions
    // masked.
    const std::uint32_t loaded = kMxcsrDefault | kMxcsrFlushToZero | kMxcsrRounding | kMxcsrExceptionFlags;
    setMxcsr(loaded);
    const std::uint32_t previous = resetMxcsr();
    const std::uint32_t now = getMxcsr();
    EXPECT_EQ(previous, loaded);
    // Written as a number, so that the test does not depend on kMxcsrDefault being right: all six
    // exceptions masked, round to nearest, no flags.
    EXPECT_EQ(now, 0x1F80u);
}

// The expected value is the start with the masked bits replaced by those of the value: (start &
// ~mask) | (value & mask). The return value must be the complete old register, not just the masked
// part.
TEST_F(FloatingPointControlTest, SetMxcsrBitsMergesUnderTheMaskAndReturnsTheOldValue)
{
    struct Case
    {
        const char* name;
        std::uint32_t start;
        std::uint32_t value;
        std::uint32_t mask;
        std::uint32_t expected;
    };
    // Every start has all flags raised, so that nothing the test itself
    // computes can change them.
    constexpr std::uint32_t kStart = kMxcsrDefault | kMxcsrExceptionFlags;
    const Case cases[] = {
        {"rounding up", kStart, 0x4000, kMxcsrRounding, kStart | 0x4000},
        {"value bits outside the mask ignored", kStart, 0xFFFF, kMxcsrFlushToZero, kStart | kMxcsrFlushToZero},
        {"clearing under the mask", kStart | kMxcsrFlushToZero | kMxcsrRounding, 0, kMxcsrFlushToZero,
         kStart | kMxcsrRounding},
        {"an empty mask keeps everything", kStart | 0x2000, 0, 0, kStart | 0x2000},
    };
    for (const Case& c : cases)
    {
        setMxcsr(c.start);
        const std::uint32_t old = setMxcsrBits(c.value, c.mask);
        const std::uint32_t now = getMxcsr();
        EXPECT_EQ(old, c.start) << c.name;
        EXPECT_EQ(now, c.expected) << c.name;
    }

    // The merged value is the one in force: flush to zero turns the halved
    // smallest normal float into zero.
    setMxcsr(kMxcsrDefault);
    setMxcsrBits(kMxcsrFlushToZero, kMxcsrFlushToZero);
    // Half of 2^-126 is 2^-127, which a subnormal float holds exactly, so without flush to zero
    // the product would not be zero.
    volatile float smallest = std::numeric_limits<float>::min();
    const float half = smallest * 0.5f;
    EXPECT_EQ(half, 0.0f);
}

TEST_F(FloatingPointControlTest, SetMxcsrRoundingChangesOnlyTheRoundingField)
{
    struct Case
    {
        // Goes into MXCSR bits 13 and 14, so mode 2 appears there as 0x4000.
        std::uint32_t mode;
        SseThirds thirds;
    };
    // The quotients tell the four modes apart: nearest and up agree on 1/3 but differ on -1/3, and
    // so do down and toward zero.
    const Case cases[] = {
        {0, {kThirdAbove, kThirdAbove | kFloatSign}}, // nearest
        {1, {kThirdBelow, kThirdAbove | kFloatSign}}, // down
        {2, {kThirdAbove, kThirdBelow | kFloatSign}}, // up
        {3, {kThirdBelow, kThirdBelow | kFloatSign}}, // toward zero
    };
    constexpr std::uint32_t kKept = kMxcsrDefault | kMxcsrExceptionFlags | kMxcsrFlushToZero;
    for (const Case& c : cases)
    {
        // From the mode's complement, with bits above the mode's two set.
        setMxcsr(kKept | ((3u - c.mode) << 13));
        // Mode 1 is passed as 0xFFFFFFFD and starts from field value 2, so both field bits must
        // change and the 30 bits above the mode must be dropped.
        setMxcsrRounding(c.mode | ~3u);
        const std::uint32_t now = getMxcsr();
        // The inexact flag was already raised by kKept, so these divisions leave MXCSR equal to
        // the value just read, and the later comparison with it holds.
        const SseThirds thirds = divideThirds();
        EXPECT_EQ(now, kKept | (c.mode << 13)) << c.mode;
        EXPECT_EQ(thirds.positive, c.thirds.positive) << c.mode;
        EXPECT_EQ(thirds.negative, c.thirds.negative) << c.mode;

        // The same mode again leaves MXCSR as it is.
        setMxcsrRounding(c.mode);
        EXPECT_EQ(getMxcsr(), now) << c.mode;
    }
}

// Relies on long double being computed by the x87 unit. Each third is compared with the float or
// double neighbour of 1/3 that the precision and rounding fields should produce.
TEST_F(FloatingPointControlTest, X87ControlBitsSetRoundingAndPrecision)
{
    volatile long double one = 1.0L;
    volatile long double three = 3.0L;
    // 1/3 rounded to 24 and 53 bits: the nearest is the one above in single
    // precision, the one below in double precision.
    const long double singleAbove = std::bit_cast<float>(kThirdAbove);
    const long double singleBelow = std::bit_cast<float>(kThirdBelow);
    const long double doubleBelow = 1.0 / 3.0;
    // Adding one to the bit pattern of a positive finite double gives the next larger double.
    const long double doubleAbove = std::bit_cast<double>(std::bit_cast<std::uint64_t>(1.0 / 3.0) + 1);

    struct Case
    {
        const char* name;
        std::uint16_t value;
        std::uint16_t mask;
        std::uint16_t expected;
        long double third; // 1/3 in long double under the new word
    };
    // The second row traced: 0xFEFF & 0x0300 leaves 0x0200, and with the rest of the initial word,
    // 0x007F, that makes 0x027F. In the fourth, 0x0A00 holds round up in bits 10 and 11 and 53-bit
    // precision in bits 8 and 9.
    const Case cases[] = {
        {"24-bit precision", 0x0000, kX87PrecisionField, 0x007F, singleAbove},
        {"53-bit precision, other value bits ignored", 0xFEFF, kX87PrecisionField, 0x027F, doubleBelow},
        {"24 bits rounded toward zero", 0x0C00, kX87PrecisionField | kX87RoundingField, 0x0C7F, singleBelow},
        {"53 bits rounded up", 0x0A00, kX87PrecisionField | kX87RoundingField, 0x0A7F, doubleAbove},
    };
    for (const Case& c : cases)
    {
        setX87ControlWord(kX87InitialWord);
        const std::uint16_t old = setX87ControlBits(c.value, c.mask);
        const std::uint16_t now = getX87ControlWord();
        const long double third = one / three;
        // Back to full precision before the expectations, which compare long doubles and print
        // them on failure, using the x87 unit themselves.
        setX87ControlWord(kX87InitialWord);
        EXPECT_EQ(old, kX87InitialWord) << c.name;
        EXPECT_EQ(now, c.expected) << c.name;
        EXPECT_EQ(third, c.third) << c.name;
    }
}

TEST_F(FloatingPointControlTest, X87ControlWordBitsMergeUnderTheMask)
{
    setX87ControlWord(kX87InitialWord);
    // Only bits 10 and 11 of the value may get through: 0x037F becomes 0x0F7F.
    setX87ControlWordBits(0xFFFF, kX87RoundingField);
    EXPECT_EQ(getX87ControlWord(), 0x0F7F);

    // Two fields in one call: rounding stays at 3 while precision drops to 0, so 0x0F7F becomes
    // 0x0C7F.
    setX87ControlWordBits(0x0C00, kX87RoundingField | kX87PrecisionField);
    EXPECT_EQ(getX87ControlWord(), 0x0C7F);

    // Equal under the mask: the word stays, bits outside the mask included.
    setX87ControlWordBits(0x0000, kX87InfinityField);
    EXPECT_EQ(getX87ControlWord(), 0x0C7F);

    // A whole word with some exceptions unmasked and bit 12 set; the setter must take it over
    // without merging in the old word.
    setX87ControlWord(0x1272);
    EXPECT_EQ(getX87ControlWord(), 0x1272);
}

TEST_F(FloatingPointControlTest, EveryControlFlagRoundTripsThroughTheWord)
{
    struct Setting
    {
        const char* name;
        // Flag and flagField are in the numbering controlX87 takes and returns; wordBits and
        // wordField are the positions in the register. Keeping the two pairs apart is what tests
        // the translation in both directions.
        std::uint32_t flag;
        std::uint32_t flagField;
        std::uint16_t wordBits;
        std::uint16_t wordField;
    };
    // The word's layout as the processor manuals give it.
    const Setting settings[] = {
        {"invalid masked", kX87Invalid, kX87Invalid, 0x0001, 0x0001},
        {"invalid unmasked", 0, kX87Invalid, 0x0000, 0x0001},
        {"denormal masked", kX87Denormal, kX87Denormal, 0x0002, 0x0002},
        {"denormal unmasked", 0, kX87Denormal, 0x0000, 0x0002},
        {"zero divide masked", kX87ZeroDivide, kX87ZeroDivide, 0x0004, 0x0004},
        {"zero divide unmasked", 0, kX87ZeroDivide, 0x0000, 0x0004},
        {"overflow masked", kX87Overflow, kX87Overflow, 0x0008, 0x0008},
        {"overflow unmasked", 0, kX87Overflow, 0x0000, 0x0008},
        {"underflow masked", kX87Underflow, kX87Underflow, 0x0010, 0x0010},
        {"underflow unmasked", 0, kX87Underflow, 0x0000, 0x0010},
        {"inexact masked", kX87Inexact, kX87Inexact, 0x0020, 0x0020},
        {"inexact unmasked", 0, kX87Inexact, 0x0000, 0x0020},
        {"round to nearest", kX87RoundNearest, kX87Rounding, 0x0000, 0x0C00},
        {"round down", kX87RoundDown, kX87Rounding, 0x0400, 0x0C00},
        {"round up", kX87RoundUp, kX87Rounding, 0x0800, 0x0C00},
        {"round toward zero", kX87RoundTowardZero, kX87Rounding, 0x0C00, 0x0C00},
        {"24-bit precision", kX87Precision24, kX87Precision, 0x0000, 0x0300},
        {"53-bit precision", kX87Precision53, kX87Precision, 0x0200, 0x0300},
        {"64-bit precision", kX87Precision64, kX87Precision, 0x0300, 0x0300},
        {"projective infinity", kX87InfinityProjective, kX87Infinity, 0x0000, 0x1000},
        {"affine infinity", kX87InfinityAffine, kX87Infinity, 0x1000, 0x1000},
    };
    // Two starting words that differ in every field and in the reserved bits:
    // each setting is a change from at least one of them.
    const std::uint16_t starts[] = {kX87InitialWord, 0x1C40};
    for (const std::uint16_t start : starts)
    {
        for (const Setting& s : settings)
        {
            setX87ControlWord(start);
            // From 0x1C40, round down clears 0x0C00 and sets 0x0400, which gives 0x1440; the
            // return value must already describe this new word.
            const std::uint32_t returned = controlX87(s.flag, s.flagField);
            const std::uint16_t word = getX87ControlWord();
            // An empty mask changes nothing, so this call is a plain read and must agree with what
            // the setting call returned.
            const std::uint32_t reread = controlX87(0, 0);
            const std::uint16_t wordAfterReread = getX87ControlWord();
            // The start word 0x1C40 has all exceptions unmasked and 24-bit precision, so it must
            // not stay loaded while the expectations run.
            setX87ControlWord(kX87InitialWord);

            EXPECT_EQ(word & s.wordField, s.wordBits) << s.name << " from " << start;
            // The bits outside the field must come through unchanged, whichever start word was
            // loaded.
            EXPECT_EQ(word & ~s.wordField, start & ~s.wordField) << s.name << " from " << start;
            EXPECT_EQ(returned & s.flagField, s.flag) << s.name << " from " << start;
            EXPECT_EQ(reread, returned) << s.name << " from " << start;
            EXPECT_EQ(wordAfterReread, word) << s.name << " from " << start;
        }
    }
}

TEST_F(FloatingPointControlTest, ControlX87ReportsTheWholeWordAndLeavesWhatNoFlagNames)
{
    setX87ControlWord(kX87InitialWord);
    // Bit 12 is clear in 0x037F, so the infinity setting reads as projective.
    EXPECT_EQ(controlX87(0, 0), kX87Exceptions | kX87RoundNearest | kX87Precision64 | kX87InfinityProjective);

    // The reserved precision value 01 has no flag: it is reported as none
    // and kept through a change of another field.
    setX87ControlWord(0x017F);
    // Only bits 10 and 11 change: 0x017F becomes 0x097F, with the precision bits still 01.
    const std::uint32_t flags = controlX87(kX87RoundUp, kX87Rounding);
    const std::uint16_t word = getX87ControlWord();
    EXPECT_EQ(flags & kX87Precision, 0u);
    EXPECT_EQ(flags & kX87Rounding, kX87RoundUp);
    EXPECT_EQ(word, 0x097F);

    // Two settings at once name none: the field stays.
    controlX87(kX87RoundDown | kX87RoundUp, kX87Rounding);
    EXPECT_EQ(getX87ControlWord(), 0x097F);
}

namespace
{
// Long-double operations, each raising its own x87 exceptions.
struct X87Raise
{
    const char* name;
    long double (*operation)();
    // The exact set of flags, so an extra exception fails as well as a missing one.
    std::uint32_t expected;
};

// The volatile copies force the division to happen at run time; a folded constant would raise no
// flag.
long double x87Divide(long double numerator, long double denominator)
{
    volatile long double n = numerator;
    volatile long double d = denominator;
    return n / d;
}

long double x87Multiply(long double a, long double b)
{
    volatile long double x = a;
    volatile long double y = b;
    return x * y;
}

// 0/0 is invalid and not a zero divide, and 1/0 is exact, so it raises no inexact flag. The
// overflowing and underflowing products also lose their exact value and therefore raise two flags
// each.
const X87Raise kX87Raises[] = {
    {"0/0", [] { return x87Divide(0.0L, 0.0L); }, kX87Invalid},
    {"a subnormal double loaded",
     [] {
         // Widening to the 80-bit format raises the denormal flag at the load. The value is a
         // normal number in that format, so nothing else is raised.
         volatile double subnormal = std::numeric_limits<double>::denorm_min();
         return static_cast<long double>(subnormal);
     },
     kX87Denormal},
    {"1/0", [] { return x87Divide(1.0L, 0.0L); }, kX87ZeroDivide},
    {"max * 2", [] { return x87Multiply(std::numeric_limits<long double>::max(), 2.0L); }, kX87Overflow | kX87Inexact},
    {"min * min",
     [] { return x87Multiply(std::numeric_limits<long double>::min(), std::numeric_limits<long double>::min()); },
     kX87Underflow | kX87Inexact},
    {"1/3", [] { return x87Divide(1.0L, 3.0L); }, kX87Inexact},
};
} // namespace

TEST_F(FloatingPointControlTest, X87StatusReportsAndClearsTheRaisedExceptions)
{
    for (const X87Raise& r : kX87Raises)
    {
        // Flags are sticky, so without this the row would also report those of earlier operations.
        clearX87Status();
        volatile long double result = r.operation();
        (void)result;
        // Reading must not clear: the clearing call that follows has to return the same flags once
        // more.
        const std::uint32_t raised = getX87Status();
        const std::uint32_t cleared = clearX87Status();
        const std::uint32_t after = getX87Status();
        EXPECT_EQ(raised, r.expected) << r.name;
        EXPECT_EQ(cleared, r.expected) << r.name;
        EXPECT_EQ(after, 0u) << r.name;
    }
}

TEST_F(FloatingPointControlTest, ClearX87StatusWordReturnsTheWordBeforeClearing)
{
    volatile long double result = x87Divide(1.0L, 0.0L);
    (void)result;
    const std::uint16_t before = getX87StatusWord();
    const std::uint16_t returned = clearX87StatusWord();
    const std::uint16_t after = getX87StatusWord();
    // The control-word mask also fits the status word, because each exception's flag and its mask
    // bit share the same position, 0 to 5. Other status bits are left out of this comparison.
    EXPECT_EQ(before & kX87ExceptionMasks, 0x0004); // zero divide
    EXPECT_EQ(returned, before);
    EXPECT_EQ(after & kX87ExceptionMasks, 0);
}

TEST(FloatingPointControl, DoublesClassifiedByTheirBits)
{
    struct Case
    {
        const char* name;
        std::uint64_t bits;
        bool nan;
        bool finite;
    };
    // The rows sit on both sides of each boundary. An exponent of all ones ends the finite values,
    // and there a zero mantissa is infinity, neither NaN nor finite, while a single low bit
    // already makes a NaN.
    const Case cases[] = {
        {"+0", 0x0000000000000000ull, false, true},
        {"-0", 0x8000000000000000ull, false, true},
        {"smallest subnormal", 0x0000000000000001ull, false, true},
        {"largest subnormal", 0x000FFFFFFFFFFFFFull, false, true},
        {"largest finite", 0x7FEFFFFFFFFFFFFFull, false, true},
        {"lowest finite", 0xFFEFFFFFFFFFFFFFull, false, true},
        {"+inf", 0x7FF0000000000000ull, false, false},
        {"-inf", 0xFFF0000000000000ull, false, false},
        {"+quiet NaN", 0x7FF8000000000000ull, true, false},
        {"-quiet NaN", 0xFFF8000000000000ull, true, false},
        {"+signalling NaN", 0x7FF0000000000001ull, true, false},
        {"-signalling NaN", 0xFFF0000000000001ull, true, false},
        {"NaN with every mantissa bit", 0x7FFFFFFFFFFFFFFFull, true, false},
    };
    for (const Case& c : cases)
    {
        const double value = std::bit_cast<double>(c.bits);
        EXPECT_EQ(isNanDouble(value), c.nan) << c.name;
        EXPECT_EQ(isFiniteDouble(value), c.finite) << c.name;
    }
}

TEST(FloatingPointControl, DenormalsAreZeroIsSupportedHere)
{
    EXPECT_TRUE(isDazSupported());
}

TEST(FloatingPointControl, TimeStampCounterAdvancesAcrossASleep)
{
    const std::uint64_t before = readTimeStampCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t after = readTimeStampCounter();
    // The thread may wake on another processor, so this also relies on the processors' counters
    // being in step.
    EXPECT_GT(after, before);
}
