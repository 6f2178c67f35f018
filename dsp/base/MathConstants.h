#pragma once

#include <numbers>

// The constants of the libraries' float arithmetic.
inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kLn2 = std::numbers::ln2_v<float>;
inline constexpr double kTwoPiDouble = 2.0 * std::numbers::pi;
