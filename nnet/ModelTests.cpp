/*
 * Turns a model text's test cases into tensors that own their values, so they outlive the parsed
 * document. A tensor's shape is read first, since it fixes how many values must follow.
 */
#include "nnet/ModelTests.h"

#include "nnet/ModelDocument.h"
#include "nnet/ModelError.h"
#include "nnet/Shape.h"

namespace nnet
{
namespace
{
Tensor readTensor(const JsonValue& object)
{
    const JsonValue dims = member(object, "shape");
    if (!dims.isArray())
        throw ModelError("a test tensor's \"shape\" must be a list");
    Tensor t;
    Index count = 1;
    for (const JsonValue& dim : dims)
    {
        t.shape.push_back(indexValue(dim, "a test tensor's dimension", 0, kMaxValues));
        count *= t.shape.back();
        // Checked at each step, while count and the next dimension are both at most 2^24, so the
        // product stays within 2^48. A dimension of 0 makes count 0, and the tensor must then hold
        // no values.
        if (count > kMaxValues)
            throw ModelError("test tensor " + describe(t.shape) + " is too large");
    }
    t.values = readFloats(object, "values", count);
    return t;
}

// The one tensor of a case's "inputs" or "outputs".
Tensor onlyTensor(const JsonValue& testCase, std::string_view key)
{
    const JsonValue list = member(testCase, key);
    if (!list.isArray() || list.size() != 1)
        throw ModelError("a test case must hold exactly one tensor in \"" + std::string(key) + "\"");
    return readTensor(list[0]);
}
} // namespace

std::vector<TestCase> readTestCases(ModelText text)
{
    const ModelDocument document(text);
    const JsonValue doc = document.root();
    const JsonValue tests = member(doc, "tests");
    if (!tests.isArray())
        throw ModelError("\"tests\" must be a list");
    std::vector<TestCase> cases;
    for (const JsonValue& testCase : tests)
        cases.push_back({onlyTensor(testCase, "inputs"), onlyTensor(testCase, "outputs")});
    return cases;
}
} // namespace nnet
