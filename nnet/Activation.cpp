/*
 * Turns a config's activation name into an enum value and applies the chosen function, element by
 * element, to a raw float buffer.
 */
#include "nnet/Activation.h"

#include "nnet/ModelError.h"

#include <Eigen/Core>

#include <string>

namespace nnet
{
Activation activationNamed(std::string_view name)
{
    if (name == "linear")
        return Activation::linear;
    if (name == "relu")
        return Activation::relu;
    if (name == "sigmoid")
        return Activation::sigmoid;
    if (name == "tanh")
        return Activation::tanh;
    throw ModelError("unsupported activation \"" + std::string(name) + "\"");
}

void activate(Activation activation, float* values, Index count)
{
    // The map is a view of the caller's buffer, so assigning to x writes the results straight into
    // values.
    Eigen::Map<Eigen::ArrayXf> x(values, count);
    switch (activation)
    {
    case Activation::linear: break;
    case Activation::relu: x = x.max(0.0f); break;
    case Activation::sigmoid: x = x.logistic(); break;
    case Activation::tanh: x = x.tanh(); break;
    }
}
} // namespace nnet
