#include "dsp/platform/FloatingPointControl.h"

#include <bit>
#include <cstddef>
#include <cstring>

// Every register is reached by an instruction written out rather than by an
// intrinsic, so that this file needs no instruction-set flag (fxsave's
// intrinsic asks for -mfxsr). The memory clobbers keep loads and stores of
// the program on their side of a control-register change.

namespace
{
// An exception flag and its bit in the x87 control word's masks and in the
// status word's flags, which share positions.
struct X87ExceptionBit
{
    std::uint32_t flag;
    std::uint16_t wordBit;
};

constexpr X87ExceptionBit kX87ExceptionBits[] = {
    {kX87Invalid, 0x0001},  {kX87Denormal, 0x0002},  {kX87ZeroDivide, 0x0004},
    {kX87Overflow, 0x0008}, {kX87Underflow, 0x0010}, {kX87Inexact, 0x0020},
};

// One setting of a control-word field: its flag within the flags' field and
// its bits within the word's field.
struct X87Setting
{
    std::uint32_t flag;
    std::uint32_t flagField;
    std::uint16_t wordBits;
    std::uint16_t wordField;
};

constexpr X87Setting kX87Settings[] = {
    {kX87RoundNearest, kX87Rounding, 0x0000, kX87RoundingField},
    {kX87RoundDown, kX87Rounding, 0x0400, kX87RoundingField},
    {kX87RoundUp, kX87Rounding, 0x0800, kX87RoundingField},
    {kX87RoundTowardZero, kX87Rounding, 0x0C00, kX87RoundingField},
    {kX87Precision24, kX87Precision, 0x0000, kX87PrecisionField},
    {kX87Precision53, kX87Precision, 0x0200, kX87PrecisionField},
    {kX87Precision64, kX87Precision, 0x0300, kX87PrecisionField},
    {kX87InfinityProjective, kX87Infinity, 0x0000, kX87InfinityField},
    {kX87InfinityAffine, kX87Infinity, 0x1000, kX87InfinityField},
};

std::uint32_t exceptionFlags(std::uint16_t word)
{
    std::uint32_t flags = 0;
    for (const X87ExceptionBit& e : kX87ExceptionBits)
        if ((word & e.wordBit) != 0)
            flags |= e.flag;
    return flags;
}

std::uint32_t controlFlags(std::uint16_t word)
{
    std::uint32_t flags = exceptionFlags(word);
    for (const X87Setting& s : kX87Settings)
        if ((word & s.wordField) == s.wordBits)
            flags |= s.flag;
    return flags;
}

std::uint16_t controlWordWith(std::uint16_t word, std::uint32_t flags)
{
    for (const X87ExceptionBit& e : kX87ExceptionBits)
        word = (flags & e.flag) != 0 ? word | e.wordBit : word & ~e.wordBit;
    for (const X87Setting& s : kX87Settings)
        if ((flags & s.flagField) == s.flag)
            word = (word & ~s.wordField) | s.wordBits;
    return word;
}

// What FXSAVE stores, and where in it the mask of the MXCSR bits that may be
// loaded lies.
struct alignas(16) FxsaveArea
{
    unsigned char bytes[512];
};
constexpr std::size_t kMxcsrMaskOffset = 28;

constexpr std::uint64_t kDoubleExponent = 0x7FF0000000000000ull;
constexpr std::uint64_t kDoubleMantissa = 0x000FFFFFFFFFFFFFull;
} // namespace

std::uint64_t readTimeStampCounter()
{
    std::uint32_t low = 0, high = 0;
    __asm__ volatile("rdtsc" : "=a"(low), "=d"(high));
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint32_t getMxcsr()
{
    std::uint32_t value = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

void setMxcsr(std::uint32_t value)
{
    __asm__ volatile("ldmxcsr %0" : : "m"(value) : "memory");
}

std::uint32_t resetMxcsr()
{
    const std::uint32_t old = getMxcsr();
    setMxcsr(kMxcsrDefault);
    return old;
}

std::uint32_t setMxcsrBits(std::uint32_t value, std::uint32_t mask)
{
    const std::uint32_t old = getMxcsr();
    setMxcsr((old & ~mask) | (value & mask));
    return old;
}

void setMxcsrRounding(std::uint32_t mode)
{
    const std::uint32_t rounding = (mode << kMxcsrRoundingShift) & kMxcsrRounding;
    const std::uint32_t old = getMxcsr();
    if ((old & kMxcsrRounding) != rounding)
        setMxcsr((old & ~kMxcsrRounding) | rounding);
}

std::uint16_t getX87ControlWord()
{
    std::uint16_t word = 0;
    __asm__ volatile("fnstcw %0" : "=m"(word) : : "memory");
    return word;
}

std::uint16_t getX87StatusWord()
{
    std::uint16_t word = 0;
    __asm__ volatile("fnstsw %0" : "=m"(word) : : "memory");
    return word;
}

std::uint16_t clearX87StatusWord()
{
    const std::uint16_t word = getX87StatusWord();
    __asm__ volatile("fnclex" : : : "memory");
    return word;
}

void setX87ControlWord(std::uint16_t value)
{
    __asm__ volatile("fldcw %0" : : "m"(value) : "memory");
}

std::uint16_t setX87ControlBits(std::uint16_t value, std::uint16_t mask)
{
    const std::uint16_t old = getX87ControlWord();
    setX87ControlWord((old & ~mask) | (value & mask));
    return old;
}

void setX87ControlWordBits(std::uint16_t value, std::uint16_t mask)
{
    const std::uint16_t word = getX87ControlWord();
    if ((word & mask) != (value & mask))
        setX87ControlWord((word & ~mask) | (value & mask));
}

std::uint32_t controlX87(std::uint32_t value, std::uint32_t mask)
{
    const std::uint16_t word = getX87ControlWord();
    const std::uint32_t merged = (controlFlags(word) & ~mask) | (value & mask);
    const std::uint16_t written = controlWordWith(word, merged);
    setX87ControlWord(written);
    return controlFlags(written);
}

std::uint32_t getX87Status()
{
    return exceptionFlags(getX87StatusWord());
}

std::uint32_t clearX87Status()
{
    return exceptionFlags(clearX87StatusWord());
}

bool isNanDouble(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & kDoubleExponent) == kDoubleExponent && (bits & kDoubleMantissa) != 0;
}

bool isFiniteDouble(double value)
{
    return (std::bit_cast<std::uint64_t>(value) & kDoubleExponent) != kDoubleExponent;
}

bool isDazSupported()
{
    FxsaveArea area;
    __asm__ volatile("fxsave %0" : "=m"(area) : : "memory");
    std::uint32_t mask = 0;
    std::memcpy(&mask, area.bytes + kMxcsrMaskOffset, sizeof(mask));
    // A mask of 0 stands for the default one, which lacks the bit.
    return (mask & kMxcsrDenormalsAreZero) != 0;
}
