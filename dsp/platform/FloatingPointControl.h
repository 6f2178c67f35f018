#pragma once

#include <cstdint>

// The time-stamp counter, the SSE and x87 floating-point control and status
// registers, and the classification of doubles by their bits. Every MXCSR and
// x87 helper reads or changes the registers of the calling thread only.

// The processor's 64-bit time-stamp counter (rdtsc).
std::uint64_t readTimeStampCounter();

// Fields of MXCSR. The exception flags are, from bit 0: invalid, denormal,
// divide by zero, overflow, underflow, precision; their masks follow in the
// same order from bit 7.
constexpr std::uint32_t kMxcsrExceptionFlags = 0x003F;
constexpr std::uint32_t kMxcsrDenormalsAreZero = 0x0040;
constexpr std::uint32_t kMxcsrExceptionMasks = 0x1F80;
constexpr std::uint32_t kMxcsrRounding = 0x6000;
constexpr int kMxcsrRoundingShift = 13;
constexpr std::uint32_t kMxcsrFlushToZero = 0x8000;

// Every exception masked, round to nearest, no flag raised.
constexpr std::uint32_t kMxcsrDefault = kMxcsrExceptionMasks;

// Loads kMxcsrDefault; returns the MXCSR it replaced.
std::uint32_t resetMxcsr();

std::uint32_t getMxcsr();
void setMxcsr(std::uint32_t value);

// MXCSR = (old & ~mask) | (value & mask); returns the old MXCSR.
std::uint32_t setMxcsrBits(std::uint32_t value, std::uint32_t mask);

// Sets the rounding field from the two low bits of mode (0 to nearest,
// 1 down, 2 up, 3 toward zero); the other bits of mode are ignored, and
// MXCSR is written only when its rounding differs.
void setMxcsrRounding(std::uint32_t mode);

// Fields of the x87 control word.
constexpr std::uint16_t kX87ExceptionMasks = 0x003F; // the order of the status word's exception flags
constexpr std::uint16_t kX87PrecisionField = 0x0300;
constexpr std::uint16_t kX87RoundingField = 0x0C00;
constexpr std::uint16_t kX87InfinityField = 0x1000;

// The 16-bit x87 control and status words.
std::uint16_t getX87ControlWord();
std::uint16_t getX87StatusWord();

// Returns the status word, then clears the exception flags.
std::uint16_t clearX87StatusWord();

// Loads (old & ~mask) | (value & mask); returns the old control word.
std::uint16_t setX87ControlBits(std::uint16_t value, std::uint16_t mask);

// Loads (cw & ~mask) | (value & mask), only when (cw & mask) differs from
// (value & mask).
void setX87ControlWordBits(std::uint16_t value, std::uint16_t mask);

void setX87ControlWord(std::uint16_t value);

// Abstract flags of the x87 control and status. An exception flag means
// masked in controlX87 and raised in getX87Status and clearX87Status. Each
// other field names one setting per bit: a value of a field that is not
// exactly one of its settings leaves the control word's bits as they are.
enum X87Flag : std::uint32_t
{
    kX87Invalid = 1u << 0,
    kX87Denormal = 1u << 1,
    kX87ZeroDivide = 1u << 2,
    kX87Overflow = 1u << 3,
    kX87Underflow = 1u << 4,
    kX87Inexact = 1u << 5,
    kX87Exceptions = 0x3Fu,

    kX87RoundNearest = 1u << 8,
    kX87RoundDown = 1u << 9,
    kX87RoundUp = 1u << 10,
    kX87RoundTowardZero = 1u << 11,
    kX87Rounding = 0xFu << 8,

    kX87Precision24 = 1u << 12,
    kX87Precision53 = 1u << 13,
    kX87Precision64 = 1u << 14,
    kX87Precision = 0x7u << 12,

    kX87InfinityProjective = 1u << 16,
    kX87InfinityAffine = 1u << 17,
    kX87Infinity = 0x3u << 16,
};

// Reads the control word as X87Flag values, merges value under mask, loads
// the word and returns its flags. Bits of the word that no flag describes
// (a reserved precision, the reserved bits) stay as they are.
std::uint32_t controlX87(std::uint32_t value, std::uint32_t mask);

// The exceptions raised, as X87Flag exception flags; clearX87Status then
// clears them.
std::uint32_t getX87Status();
std::uint32_t clearX87Status();

// True for a NaN: exponent all ones, mantissa not zero.
bool isNanDouble(double value);

// True unless the exponent is all ones (an infinity or a NaN).
bool isFiniteDouble(double value);

// True when FXSAVE reports a non-zero MXCSR mask with the denormals-are-zero
// bit (6) set, that is when kMxcsrDenormalsAreZero may be loaded.
bool isDazSupported();
