#pragma once

#include "nnet/ModelText.h"
#include "nnet/Tensor.h"

#include <vector>

namespace nnet
{
// A case of a model text's "tests": an input and the output the exporting
// framework computed for it.
struct TestCase
{
    Tensor input;
    Tensor output;
};

// Reads the "tests" of a model text (the cases of a one-input, one-output
// model). Throws ModelError when they are malformed.
std::vector<TestCase> readTestCases(ModelText text);
} // namespace nnet
