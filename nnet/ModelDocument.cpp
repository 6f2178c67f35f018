#include "nnet/ModelDocument.h"

#include "nnet/Base64.h"
#include "nnet/ModelError.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <new>
#include <string>
#include <type_traits>

namespace nnet
{
using simdjson::dom::element;

struct JsonElement
{
    static_assert(sizeof(element) == sizeof(JsonValue::element_) && std::is_trivially_copyable_v<element>);

    static element of(const JsonValue& value) noexcept { return std::bit_cast<element>(value.element_); }

    static JsonValue wrap(element e) noexcept
    {
        JsonValue value;
        value.element_ = std::bit_cast<decltype(value.element_)>(e);
        return value;
    }
};

namespace
{
static_assert(ModelText::kPadding == simdjson::SIMDJSON_PADDING);

// Far deeper than any model text nests; it keeps a hostile text from
// exhausting the stack.
constexpr std::size_t kMaxDepth = 256;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

element of(const JsonValue& value) noexcept
{
    return JsonElement::of(value);
}

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

[[noreturn]] void fail(simdjson::error_code error)
{
    switch (error)
    {
    case simdjson::MEMALLOC: throw std::bad_alloc();
    case simdjson::DEPTH_ERROR:
        throw ModelError("model text nests deeper than " + std::to_string(kMaxDepth) + " levels");
    case simdjson::NUMBER_ERROR:
        throw ModelError("model text is not valid JSON: a number is malformed or beyond the double range");
    default: throw ModelError(std::string("model text is not valid JSON: ") + simdjson::error_message(error));
    }
}

// True unless number is an integer of more than 64 bits.
bool fitsIn64Bits(std::string_view number)
{
    const char* first = number.data();
    const char* last = first + number.size();
    const auto read = [&](auto value) { return std::from_chars(first, last, value).ec; };
    return (number.front() == '-' ? read(std::int64_t()) : read(std::uint64_t())) != std::errc::result_out_of_range;
}

// simdjson refuses integers beyond 64 bits, which other JSON readers take as
// the nearest double: the text with a fraction added to each, so that it
// reads them so. Whatever else the text holds is left as it stands.
std::string bigIntegersAsDoubles(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        std::size_t end = i + 1;
        if (text[i] == '"')
        {
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, text.size());
        }
        else if (text[i] == '-' || (text[i] >= '0' && text[i] <= '9'))
        {
            end = std::min(text.find_first_not_of("+-.0123456789Ee", i), text.size());
            const std::string_view number = text.substr(i, end - i);
            if (number.find_first_of(".Ee") == std::string_view::npos && !fitsIn64Bits(number))
            {
                out.append(number).append(".0");
                i = end;
                continue;
            }
        }
        out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

// Decodes base64 pieces of length characters in all into whole floats
// without joining them, where each piece but the last holds whole groups of
// four and no padding, as the exporter cuts the text: then each piece
// decodes on its own to its part of the bytes. False when they are cut
// otherwise or do not decode to whole floats.
bool decodePieces(const std::vector<std::string_view>& pieces, std::size_t length, std::vector<float>& values)
{
    if (length % 4 != 0)
        return false;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        if (pieces[i].size() % 4 != 0 || (!pieces[i].empty() && pieces[i].back() == '='))
            return false;
    const std::string_view last = pieces.empty() ? std::string_view() : pieces.back();
    const std::size_t size = (length - last.size()) / 4 * 3 + decodedSize(last);
    if (size % sizeof(float) != 0)
        return false;
    values.resize(size / sizeof(float));
    auto* out = reinterpret_cast<std::uint8_t*>(values.data());
    try
    {
        for (const std::string_view piece : pieces)
        {
            decodeBase64(piece, out);
            out += piece.size() / 4 * 3;
        }
    }
    catch (const ModelError&)
    {
        return false; // the joined text names the fault
    }
    return true;
}
} // namespace

bool JsonValue::isNull() const noexcept
{
    return of(*this).is_null();
}

bool JsonValue::isBoolean() const noexcept
{
    return of(*this).is_bool();
}

bool JsonValue::isNumber() const noexcept
{
    return of(*this).is_number();
}

bool JsonValue::isInteger() const noexcept
{
    return of(*this).is_int64() || of(*this).is_uint64();
}

bool JsonValue::isString() const noexcept
{
    return of(*this).is_string();
}

bool JsonValue::isArray() const noexcept
{
    return of(*this).is_array();
}

bool JsonValue::isObject() const noexcept
{
    return of(*this).is_object();
}

bool JsonValue::boolean() const noexcept
{
    return of(*this).get_bool().value_unsafe();
}

std::int64_t JsonValue::integer() const noexcept
{
    return of(*this).get_int64().value_unsafe();
}

std::uint64_t JsonValue::unsignedInteger() const noexcept
{
    return of(*this).get_uint64().value_unsafe();
}

double JsonValue::number() const noexcept
{
    return of(*this).get_double().value_unsafe();
}

std::string_view JsonValue::string() const noexcept
{
    return of(*this).get_string().value_unsafe();
}

std::size_t JsonValue::size() const noexcept
{
    simdjson::dom::array array;
    return of(*this).get(array) == simdjson::SUCCESS ? array.size() : 0;
}

JsonValue JsonValue::operator[](std::size_t i) const noexcept
{
    return JsonElement::wrap(of(*this).at(i).value_unsafe());
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const noexcept
{
    simdjson::dom::object object;
    if (of(*this).get(object) != simdjson::SUCCESS)
        return std::nullopt;
    std::optional<JsonValue> found;
    for (const simdjson::dom::key_value_pair field : object)
        if (field.key == key)
            found = JsonElement::wrap(field.value);
    return found;
}

ModelDocument::ModelDocument(ModelText text) : parser_(std::make_unique<simdjson::dom::parser>())
{
    std::string_view json = text.text();
    if (json.starts_with(kByteOrderMark))
        json.remove_prefix(kByteOrderMark.size());
    // Room for this text and no more, which sets the nesting limit too.
    if (const simdjson::error_code error = parser_->allocate(json.size(), kMaxDepth))
        fail(error);
    element root;
    simdjson::error_code error = parser_->parse(json.data(), json.size(), !text.isPadded()).get(root);
    if (error == simdjson::NUMBER_ERROR)
        if (const std::string doubles = bigIntegersAsDoubles(json); doubles.size() != json.size())
            error = parser_->parse(doubles).get(root);
    if (error)
        fail(error);
    root_ = JsonElement::wrap(root);
}

ModelDocument::~ModelDocument() = default;

JsonValue member(const JsonValue& object, std::string_view key)
{
    if (!object.isObject())
        throw ModelError("expected an object holding " + quoted(key));
    const std::optional<JsonValue> value = object.find(key);
    if (!value)
        throw ModelError("missing key " + quoted(key));
    return *value;
}

Index indexValue(const JsonValue& value, std::string_view what, Index min, Index max)
{
    // Integers beyond the signed range fail the range test.
    std::int64_t v = 0;
    if (of(value).get(v) == simdjson::SUCCESS && v >= min && v <= max)
        return v;
    throw ModelError(std::string(what) + " must be an integer from " + std::to_string(min) + " to " +
                     std::to_string(max));
}

Index readIndex(const JsonValue& object, std::string_view key, Index min, Index max)
{
    return indexValue(member(object, key), quoted(key), min, max);
}

Index readSingleIndex(const JsonValue& object, std::string_view key, Index min, Index max)
{
    const JsonValue v = member(object, key);
    if (!v.isArray() || v.size() != 1)
        throw ModelError(quoted(key) + " must be a list of one integer");
    return indexValue(v[0], "the entry of " + quoted(key), min, max);
}

double readNumber(const JsonValue& object, std::string_view key)
{
    const JsonValue v = member(object, key);
    if (!v.isNumber())
        throw ModelError(quoted(key) + " must be a number");
    return v.number();
}

bool readBool(const JsonValue& object, std::string_view key)
{
    const JsonValue v = member(object, key);
    if (!v.isBoolean())
        throw ModelError(quoted(key) + " must be true or false");
    return v.boolean();
}

std::string_view readString(const JsonValue& object, std::string_view key)
{
    const JsonValue v = member(object, key);
    if (!v.isString())
        throw ModelError(quoted(key) + " must be a string");
    return v.string();
}

std::vector<float> readFloats(const JsonValue& object, std::string_view key)
{
    static_assert(std::endian::native == std::endian::little, "the format stores little-endian floats");
    simdjson::dom::array array;
    if (of(member(object, key)).get(array) != simdjson::SUCCESS)
        throw ModelError(quoted(key) + " must be a list of base64 strings");
    std::vector<std::string_view> pieces;
    std::size_t length = 0;
    for (const element piece : array)
    {
        if (piece.get(pieces.emplace_back()) != simdjson::SUCCESS)
            throw ModelError(quoted(key) + " must be a list of base64 strings");
        length += pieces.back().size();
    }
    if (std::vector<float> values; decodePieces(pieces, length, values))
        return values;

    // The pieces are one base64 text, cut anywhere; joined, it names a
    // fault by its offset in the whole.
    std::string text;
    text.reserve(length);
    for (const std::string_view piece : pieces)
        text += piece;
    std::size_t size = 0;
    std::vector<float> values;
    try
    {
        size = decodedSize(text);
        values.resize((size + sizeof(float) - 1) / sizeof(float));
        decodeBase64(text, reinterpret_cast<std::uint8_t*>(values.data()));
    }
    catch (const ModelError& e)
    {
        throw ModelError(quoted(key) + ": " + e.what());
    }
    if (size % sizeof(float) != 0)
        throw ModelError(quoted(key) + " holds " + std::to_string(size) + " bytes, not whole floats");
    return values;
}

std::vector<float> readFloats(const JsonValue& object, std::string_view key, Index count)
{
    std::vector<float> values = readFloats(object, key);
    if (Index(values.size()) != count)
        throw ModelError(quoted(key) + " holds " + std::to_string(values.size()) + " values, expected " +
                         std::to_string(count));
    return values;
}
} // namespace nnet
