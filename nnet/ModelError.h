#pragma once

#include <stdexcept>

namespace nnet
{
// A model text that cannot be read (malformed JSON, a missing key, a size or
// shape that does not fit, an unsupported layer), or an input that does not
// fit the model.
class ModelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
} // namespace nnet
