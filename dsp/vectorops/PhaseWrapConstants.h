#pragma once

// The constants of wrapPhase's formula, dst = floor(x * -kWrapInvTwoPi) *
// kWrapTwoPi + x + kWrapPi with x = src + kWrapPi, shared by the portable
// operation and the kernel levels' versions so that all compute the same
// bits. Plain values: the AVX object may include no standard header.
constexpr float kWrapPi = 3.14159274f;       // pi rounded to float, 0x40490FDB
constexpr float kWrapTwoPi = 6.28318548f;    // 2 * kWrapPi, exact
constexpr float kWrapInvTwoPi = 0.15915494f; // 1 / (2 pi) rounded to float
