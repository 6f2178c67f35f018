#pragma once

#include <string>

namespace nnettest
{
// The text of a model in tests/nnet/fixtures.
std::string fixture(const std::string& name);
} // namespace nnettest
