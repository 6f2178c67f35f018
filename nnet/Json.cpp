#include "nnet/Json.h"

#include "nnet/Base64.h"
#include "nnet/ModelError.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace nnet
{
namespace
{
std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}
} // namespace

Json parseModelText(std::string_view text)
{
    try
    {
        return Json::parse(text);
    }
    catch (const Json::exception& e)
    {
        throw ModelError(std::string("model text is not valid JSON: ") + e.what());
    }
}

const Json& member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        throw ModelError("expected an object holding " + quoted(key));
    const auto it = object.find(key);
    if (it == object.end())
        throw ModelError("missing key " + quoted(key));
    return *it;
}

Index indexValue(const Json& value, std::string_view what, Index min, Index max)
{
    // Unsigned values beyond the signed range fail the range test.
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= std::uint64_t(std::max<Index>(max, 0))
                                                 : value.is_number_integer();
    if (fits)
    {
        const Index v = static_cast<Index>(value.get<std::int64_t>());
        if (v >= min && v <= max)
            return v;
    }
    throw ModelError(std::string(what) + " must be an integer from " + std::to_string(min) + " to "
                     + std::to_string(max));
}

Index readIndex(const Json& object, std::string_view key, Index min, Index max)
{
    return indexValue(member(object, key), quoted(key), min, max);
}

Index readSingleIndex(const Json& object, std::string_view key, Index min, Index max)
{
    const Json& v = member(object, key);
    if (!v.is_array() || v.size() != 1)
        throw ModelError(quoted(key) + " must be a list of one integer");
    return indexValue(v[0], "the entry of " + quoted(key), min, max);
}

double readNumber(const Json& object, std::string_view key)
{
    const Json& v = member(object, key);
    if (!v.is_number())
        throw ModelError(quoted(key) + " must be a number");
    return v.get<double>();
}

bool readBool(const Json& object, std::string_view key)
{
    const Json& v = member(object, key);
    if (!v.is_boolean())
        throw ModelError(quoted(key) + " must be true or false");
    return v.get<bool>();
}

const std::string& readString(const Json& object, std::string_view key)
{
    const Json& v = member(object, key);
    if (!v.is_string())
        throw ModelError(quoted(key) + " must be a string");
    return v.get_ref<const std::string&>();
}

std::vector<float> readFloats(const Json& object, std::string_view key)
{
    static_assert(std::endian::native == std::endian::little, "the format stores little-endian floats");
    const Json& pieces = member(object, key);
    if (!pieces.is_array())
        throw ModelError(quoted(key) + " must be a list of base64 strings");
    std::string text;
    for (const Json& piece : pieces)
    {
        if (!piece.is_string())
            throw ModelError(quoted(key) + " must be a list of base64 strings");
        text += piece.get_ref<const std::string&>();
    }

    std::vector<std::uint8_t> bytes;
    try
    {
        bytes = decodeBase64(text);
    }
    catch (const ModelError& e)
    {
        throw ModelError(quoted(key) + ": " + e.what());
    }
    if (bytes.size() % sizeof(float) != 0)
        throw ModelError(quoted(key) + " holds " + std::to_string(bytes.size()) + " bytes, not whole floats");
    std::vector<float> values(bytes.size() / sizeof(float));
    if (!bytes.empty())
        std::memcpy(values.data(), bytes.data(), bytes.size());
    return values;
}

std::vector<float> readFloats(const Json& object, std::string_view key, Index count)
{
    std::vector<float> values = readFloats(object, key);
    if (Index(values.size()) != count)
        throw ModelError(quoted(key) + " holds " + std::to_string(values.size()) + " values, expected "
                         + std::to_string(count));
    return values;
}
} // namespace nnet
