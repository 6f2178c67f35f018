#include "nnet/ModelTests.h"

#include "nnet/Json.h"
#include "nnet/ModelError.h"
#include "nnet/Shape.h"

namespace nnet
{
namespace
{
Tensor readTensor(const Json& object)
{
    const Json& dims = member(object, "shape");
    if (!dims.isArray())
        throw ModelError("a test tensor's \"shape\" must be a list");
    Tensor t;
    Index count = 1;
    for (const Json& d : dims)
    {
        t.shape.push_back(indexValue(d, "a test tensor's dimension", 0, kMaxValues));
        count *= t.shape.back();
        if (count > kMaxValues)
            throw ModelError("test tensor " + describe(t.shape) + " is too large");
    }
    t.values = readFloats(object, "values", count);
    return t;
}

// The one tensor of a case's "inputs" or "outputs".
Tensor onlyTensor(const Json& testCase, std::string_view key)
{
    const Json& list = member(testCase, key);
    if (!list.isArray() || list.size() != 1)
        throw ModelError("a test case must hold exactly one tensor in \"" + std::string(key) + "\"");
    return readTensor(list[0]);
}
} // namespace

std::vector<TestCase> readTestCases(std::string_view text)
{
    const Json doc = parseModelText(text);
    const Json& tests = member(doc, "tests");
    if (!tests.isArray())
        throw ModelError("\"tests\" must be a list");
    std::vector<TestCase> cases;
    for (const Json& testCase : tests)
        cases.push_back({onlyTensor(testCase, "inputs"), onlyTensor(testCase, "outputs")});
    return cases;
}
} // namespace nnet
