#pragma once

#include "nnet/Tensor.h"

#include <string_view>

namespace nnet
{
enum class Activation
{
    linear,
    relu,
    sigmoid,
    tanh,
};

// The activation of a Keras name; throws ModelError for any other name.
Activation activationNamed(std::string_view name);

// Applies the activation in place to count values.
void activate(Activation activation, float* values, Index count);
} // namespace nnet
