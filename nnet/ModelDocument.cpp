#include "nnet/ModelDocument.h"

#include "nnet/Base64.h"
#include "nnet/ModelError.h"

#include <simdjson.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>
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

// Characters of base64 decoded at a time when the floats are handed on
// piece by piece: whole groups of four, a few kilobytes on the stack.
constexpr std::size_t kStreamChars = 4096;

// The bytes of base64 pieces of length characters in all, where each piece
// but the last holds whole groups of four and no padding, as the exporter
// cuts the text, and they make whole floats: then each piece decodes on its
// own to its part of the bytes. None when they are cut otherwise or do not
// make whole floats.
std::optional<std::size_t> exporterCutSize(const std::vector<std::string_view>& pieces, std::size_t length)
{
    if (length % 4 != 0)
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
        if (pieces[i].size() % 4 != 0 || (!pieces[i].empty() && pieces[i].back() == '='))
            return std::nullopt;
    const std::string_view last = pieces.empty() ? std::string_view() : pieces.back();
    const std::size_t size = (length - last.size()) / 4 * 3 + decodedSize(last);
    if (size % sizeof(float) != 0)
        return std::nullopt;
    return size;
}

// Decodes base64 pieces of length characters in all into whole floats
// without joining them, where each piece but the last holds whole groups of
// four and no padding, as the exporter cuts the text: then each piece
// decodes on its own to its part of the bytes. False when they are cut
// otherwise or do not decode to whole floats.
bool decodePieces(const std::vector<std::string_view>& pieces, std::size_t length, std::vector<float>& values)
{
    const std::optional<std::size_t> size = exporterCutSize(pieces, length);
    if (!size)
        return false;
    values.resize(*size / sizeof(float));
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

namespace
{
// The base64 pieces of key's list; length is their characters in all.
std::vector<std::string_view> floatPieces(const JsonValue& object, std::string_view key, std::size_t& length)
{
    static_assert(std::endian::native == std::endian::little, "the format stores little-endian floats");
    simdjson::dom::array array;
    if (of(member(object, key)).get(array) != simdjson::SUCCESS)
        throw ModelError(quoted(key) + " must be a list of base64 strings");
    std::vector<std::string_view> pieces;
    length = 0;
    for (const element piece : array)
    {
        if (piece.get(pieces.emplace_back()) != simdjson::SUCCESS)
            throw ModelError(quoted(key) + " must be a list of base64 strings");
        length += pieces.back().size();
    }
    return pieces;
}

void checkCount(std::string_view key, std::size_t size, Index count)
{
    if (Index(size) != count)
        throw ModelError(quoted(key) + " holds " + std::to_string(size) + " values, expected " + std::to_string(count));
}
} // namespace

std::vector<float> readFloats(const JsonValue& object, std::string_view key)
{
    std::size_t length = 0;
    const std::vector<std::string_view> pieces = floatPieces(object, key, length);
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
    checkCount(key, values.size(), count);
    return values;
}

void readFloats(const JsonValue& object, std::string_view key, Index count, const FloatSink& take)
{
    std::size_t length = 0;
    const std::vector<std::string_view> pieces = floatPieces(object, key, length);
    const std::optional<std::size_t> size = exporterCutSize(pieces, length);
    if (!size)
    {
        // Cut otherwise: read whole, as readFloats names its faults.
        const std::vector<float> values = readFloats(object, key, count);
        take(0, values);
        return;
    }
    checkCount(key, *size / sizeof(float), count);

    // Each piece in runs of whole groups of four characters, their bytes
    // after those left over from the run before; the whole floats handed on,
    // the bytes of a float cut by the run's end kept for the next.
    std::array<float, kStreamChars / 4 * 3 / sizeof(float) + 1> buffer;
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
    std::size_t held = 0;
    Index first = 0;
    try
    {
        for (const std::string_view piece : pieces)
            for (std::size_t at = 0; at < piece.size(); at += kStreamChars)
            {
                const std::string_view run = piece.substr(at, kStreamChars);
                decodeBase64(run, bytes + held);
                held += decodedSize(run);
                const std::size_t whole = held / sizeof(float);
                take(first, std::span<const float>(buffer.data(), whole));
                first += Index(whole);
                held -= whole * sizeof(float);
                std::memmove(bytes, bytes + whole * sizeof(float), held);
            }
    }
    catch (const ModelError&)
    {
        readFloats(object, key); // the joined text names the fault
        throw;
    }
}

void requireFloats(const JsonValue& object, std::string_view key, Index count)
{
    std::size_t length = 0;
    const std::vector<std::string_view> pieces = floatPieces(object, key, length);
    const std::optional<std::size_t> size = exporterCutSize(pieces, length);
    if (!size || Index(*size) != count * Index(sizeof(float)))
        readFloats(object, key, count); // it names the fault
}
} // namespace nnet
