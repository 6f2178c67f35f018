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

namespace nnet
{
namespace ondemand = simdjson::ondemand;

// The values of a document in the order the text writes them, each array or
// object followed by its items (an object's as key, value), in blocks that
// stay where they are as the text is read.
struct JsonNodes
{
    enum class Kind : std::uint8_t
    {
        null,
        boolean,
        signedInteger,
        unsignedInteger,
        floating,
        string,
        array,
        object,
    };

    // 16 bytes: a text spends at least 2 bytes on a value.
    struct Node
    {
        // The scalar's bits; a string's characters; an array's or object's
        // nodes, itself and all within it.
        std::uint64_t value;
        // A string's length; an array's items, an object's keys.
        std::uint32_t extra;
        Kind kind;
    };
    static_assert(sizeof(Node) == 16);

    // Blocks of 1 MiB: large enough that what the allocator adds to each is
    // nothing beside them, and pages of one that are never written cost nothing.
    static constexpr std::size_t kBlockBits = 16;
    static constexpr std::size_t kBlockSize = std::size_t(1) << kBlockBits;

    const Node& operator[](std::size_t i) const noexcept { return blocks[i >> kBlockBits][i & (kBlockSize - 1)]; }
    Node& operator[](std::size_t i) noexcept { return blocks[i >> kBlockBits][i & (kBlockSize - 1)]; }

    std::size_t add(Node node)
    {
        if (count == blocks.size() * kBlockSize)
            blocks.push_back(std::make_unique_for_overwrite<Node[]>(kBlockSize));
        (*this)[count] = node;
        return count++;
    }

    // The nodes of the value at i, itself and all within it.
    std::size_t span(std::size_t i) const noexcept
    {
        const Node& node = (*this)[i];
        return node.kind == Kind::array || node.kind == Kind::object ? std::size_t(node.value) : 1;
    }

    static std::string_view string(const Node& node) noexcept
    {
        return {std::bit_cast<const char*>(node.value), node.extra};
    }

    static JsonValue value(const JsonNodes& nodes, std::size_t i) noexcept { return {&nodes, i}; }

    static Kind kindOf(const JsonValue& value) noexcept { return (*value.nodes_)[value.index_].kind; }

    // Calls visit with each item of an array, in order.
    template <typename Visit>
    static void forEachItem(const JsonValue& array, Visit visit)
    {
        const JsonNodes& nodes = *array.nodes_;
        std::size_t item = array.index_ + 1;
        for (std::uint32_t i = 0; i < nodes[array.index_].extra; ++i, item += nodes.span(item))
            visit(value(nodes, item));
    }

    std::vector<std::unique_ptr<Node[]>> blocks;
    std::size_t count = 0;
};

struct ModelDocument::Reading
{
    ondemand::parser parser; // it holds the strings with escapes, unescaped
    simdjson::padded_string copy; // a text that was not padded
};

namespace
{
using Kind = JsonNodes::Kind;
using Node = JsonNodes::Node;

static_assert(ModelText::kPadding == simdjson::SIMDJSON_PADDING);

// Far deeper than any model text nests; it keeps a hostile text from
// exhausting the stack.
constexpr std::size_t kMaxDepth = 256;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

void check(simdjson::error_code error)
{
    if (error)
        fail(error);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A token as the reader finds it runs to the next one: the whitespace
// between them is cut off.
std::string_view trimmed(std::string_view token)
{
    while (!token.empty() && isSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

std::string_view rawToken(ondemand::value& value)
{
    return trimmed(value.raw_json_token());
}

std::string_view rawToken(ondemand::document& document)
{
    std::string_view token;
    check(document.raw_json_token().get(token));
    return trimmed(token);
}

// An integer as JSON writes it, beyond the 64-bit range simdjson reads it
// in, as the nearest double, as other JSON readers take it; none for any
// other token.
std::optional<double> bigInteger(std::string_view token)
{
    const std::string_view digits = token.starts_with('-') ? token.substr(1) : token;
    if (digits.empty() || digits.size() < 19 || digits.front() == '0'
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size())
        return std::nullopt;
    return value;
}

// Reads the text's values into nodes, each checked as simdjson's DOM reader
// checks it, so that whatever is not JSON is refused although nothing
// is copied: the strings without escapes are viewed in the text.
class TreeBuilder
{
public:
    explicit TreeBuilder(JsonNodes& nodes) : nodes_(nodes) {}

    void root(ondemand::document& document)
    {
        add(document, 0);
        // Nothing but whitespace after the value.
        const char* rest = nullptr;
        if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS)
            fail(simdjson::TRAILING_CONTENT);
    }

private:
    // A value or the document's root, depth levels within arrays and objects.
    template <typename Source>
    void add(Source& source, std::size_t depth)
    {
        ondemand::json_type type;
        check(source.type().get(type));
        if (type == ondemand::json_type::array)
        {
            ondemand::array array;
            check(source.get_array().get(array));
            addContainer(Kind::array, depth + 1, [&] {
                std::uint32_t items = 0;
                for (auto item : array)
                {
                    ondemand::value value;
                    check(std::move(item).get(value));
                    add(value, depth + 1);
                    ++items;
                }
                return items;
            });
        }
        else if (type == ondemand::json_type::object)
        {
            ondemand::object object;
            check(source.get_object().get(object));
            addContainer(Kind::object, depth + 1, [&] {
                std::uint32_t keys = 0;
                for (auto member : object)
                {
                    ondemand::field field;
                    check(std::move(member).get(field));
                    std::string_view key;
                    check(field.unescaped_key().get(key));
                    addString(key);
                    ondemand::value value = field.value();
                    add(value, depth + 1);
                    ++keys;
                }
                return keys;
            });
        }
        else
            addScalar(source, type);
    }

    // The container's node, then its items as addItems adds them (it answers
    // their count), then how far the container reaches.
    template <typename AddItems>
    void addContainer(Kind kind, std::size_t depth, AddItems addItems)
    {
        if (depth > kMaxDepth)
            fail(simdjson::DEPTH_ERROR);
        const std::size_t at = nodes_.add({0, 0, kind});
        const std::uint32_t items = addItems();
        nodes_[at].value = nodes_.count - at;
        nodes_[at].extra = items;
    }

    void addString(std::string_view text)
    {
        nodes_.add({std::bit_cast<std::uint64_t>(text.data()), std::uint32_t(text.size()), Kind::string});
    }

    // A value or the document's root.
    template <typename Source>
    void addScalar(Source& source, ondemand::json_type type)
    {
        switch (type)
        {
        case ondemand::json_type::number: return addNumber(source);
        case ondemand::json_type::string:
        {
            // The token is the quoted text; without escapes, it is the string.
            const std::string_view token = rawToken(source);
            std::string_view text;
            if (token.size() >= 2 && token.back() == '"'
                && token.find('\\') == std::string_view::npos)
            {
                ondemand::raw_json_string raw;
                check(source.get_raw_json_string().get(raw));
                text = token.substr(1, token.size() - 2);
            }
            else
                check(source.get_string().get(text));
            return addString(text);
        }
        case ondemand::json_type::boolean:
        {
            bool value = false;
            check(source.get_bool().get(value));
            nodes_.add({std::uint64_t(value), 0, Kind::boolean});
            return;
        }
        case ondemand::json_type::null:
        {
            bool isNull = false;
            check(source.is_null().get(isNull));
            if (!isNull)
                fail(simdjson::N_ATOM_ERROR);
            nodes_.add({0, 0, Kind::null});
            return;
        }
        default: fail(simdjson::TAPE_ERROR);
        }
    }

    template <typename Source>
    void addNumber(Source& source)
    {
        const std::string_view token = rawToken(source);
        ondemand::number number;
        if (const simdjson::error_code error = source.get_number().get(number))
        {
            const std::optional<double> big = bigInteger(token);
            if (!big)
                fail(error);
            nodes_.add({std::bit_cast<std::uint64_t>(*big), 0, Kind::floating});
            return;
        }
        switch (number.get_number_type())
        {
        case ondemand::number_type::signed_integer:
            nodes_.add({std::bit_cast<std::uint64_t>(number.get_int64()), 0, Kind::signedInteger});
            return;
        case ondemand::number_type::unsigned_integer:
            nodes_.add({number.get_uint64(), 0, Kind::unsignedInteger});
            return;
        default: nodes_.add({std::bit_cast<std::uint64_t>(number.get_double()), 0, Kind::floating});
        }
    }

    JsonNodes& nodes_;
};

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
    return (*nodes_)[index_].kind == Kind::null;
}

bool JsonValue::isBoolean() const noexcept
{
    return (*nodes_)[index_].kind == Kind::boolean;
}

bool JsonValue::isNumber() const noexcept
{
    const Kind kind = (*nodes_)[index_].kind;
    return kind == Kind::signedInteger || kind == Kind::unsignedInteger || kind == Kind::floating;
}

bool JsonValue::isInteger() const noexcept
{
    const Kind kind = (*nodes_)[index_].kind;
    return kind == Kind::signedInteger || kind == Kind::unsignedInteger;
}

bool JsonValue::isString() const noexcept
{
    return (*nodes_)[index_].kind == Kind::string;
}

bool JsonValue::isArray() const noexcept
{
    return (*nodes_)[index_].kind == Kind::array;
}

bool JsonValue::isObject() const noexcept
{
    return (*nodes_)[index_].kind == Kind::object;
}

bool JsonValue::boolean() const noexcept
{
    return (*nodes_)[index_].value != 0;
}

std::int64_t JsonValue::integer() const noexcept
{
    return std::bit_cast<std::int64_t>((*nodes_)[index_].value);
}

std::uint64_t JsonValue::unsignedInteger() const noexcept
{
    return (*nodes_)[index_].value;
}

double JsonValue::number() const noexcept
{
    const Node& node = (*nodes_)[index_];
    switch (node.kind)
    {
    case Kind::signedInteger: return double(std::bit_cast<std::int64_t>(node.value));
    case Kind::unsignedInteger: return double(node.value);
    default: return std::bit_cast<double>(node.value);
    }
}

std::string_view JsonValue::string() const noexcept
{
    return JsonNodes::string((*nodes_)[index_]);
}

std::size_t JsonValue::size() const noexcept
{
    const Node& node = (*nodes_)[index_];
    return node.kind == Kind::array ? node.extra : 0;
}

JsonValue JsonValue::operator[](std::size_t i) const noexcept
{
    std::size_t item = index_ + 1;
    for (; i > 0; --i)
        item += nodes_->span(item);
    return JsonNodes::value(*nodes_, item);
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const noexcept
{
    const Node& object = (*nodes_)[index_];
    if (object.kind != Kind::object)
        return std::nullopt;
    std::optional<JsonValue> found;
    std::size_t at = index_ + 1;
    for (std::uint32_t i = 0; i < object.extra; ++i)
    {
        if (JsonNodes::string((*nodes_)[at]) == key)
            found = JsonNodes::value(*nodes_, at + 1);
        at += 1 + nodes_->span(at + 1);
    }
    return found;
}

ModelDocument::ModelDocument(ModelText text)
    : reading_(std::make_unique<Reading>()), nodes_(std::make_unique<JsonNodes>())
{
    std::string_view json = text.text();
    if (json.starts_with(kByteOrderMark))
        json.remove_prefix(kByteOrderMark.size());
    // Room for this text and no more.
    check(reading_->parser.allocate(json.size(), kMaxDepth));
    simdjson::padded_string_view padded(json.data(), json.size(), json.size() + ModelText::kPadding);
    if (!text.isPadded())
    {
        reading_->copy = simdjson::padded_string(json);
        if (reading_->copy.size() != json.size())
            throw std::bad_alloc();
        padded = reading_->copy;
    }
    ondemand::document document;
    check(reading_->parser.iterate(padded).get(document));
    TreeBuilder(*nodes_).root(document);
    root_ = JsonNodes::value(*nodes_, 0);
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
    if (JsonNodes::kindOf(value) == JsonNodes::Kind::signedInteger)
        if (const std::int64_t v = value.integer(); v >= min && v <= max)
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
    const JsonValue list = member(object, key);
    if (!list.isArray())
        throw ModelError(quoted(key) + " must be a list of base64 strings");
    std::vector<std::string_view> pieces;
    pieces.reserve(list.size());
    length = 0;
    JsonNodes::forEachItem(list, [&](const JsonValue& piece) {
        if (!piece.isString())
            throw ModelError(quoted(key) + " must be a list of base64 strings");
        pieces.push_back(piece.string());
        length += pieces.back().size();
    });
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
