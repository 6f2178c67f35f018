/*
 * Reads a named model file from the NNET_FIXTURES directory whole, in binary mode so no line
 * ending changes, or throws.
 */
#include "Fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nnettest
{
std::string fixture(const std::string& name)
{
    const std::string path = std::string(NNET_FIXTURES) + "/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace nnettest
