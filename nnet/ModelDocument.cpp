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

namespace
{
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

// A value's token as the reader finds it, without the whitespace that runs
// to the next one.
template <typename Source>
std::string_view rawToken(Source& source) noexcept
{
    const simdjson::simdjson_result<std::string_view> token = source.raw_json_token();
    return token.value_unsafe().substr(0, token.value_unsafe().find_last_not_of(" \t\n\r") + 1);
}

// The whole of a number's token read as T: std::from_chars's answer, or
// invalid_argument when it reads only a part.
template <typename T>
std::errc parse(std::string_view token, T& value) noexcept
{
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return end == token.data() + token.size() ? error : std::errc::invalid_argument;
}

// An integer as JSON writes it, too long for simdjson's 64 bits but within
// the double range, which other JSON readers take.
bool isLongInteger(std::string_view token)
{
    const std::string_view digits = token.substr(token.starts_with('-') ? 1 : 0);
    double value = 0.0;
    return !digits.empty() && digits.front() != '0' &&
           digits.find_first_not_of("0123456789") == std::string_view::npos && parse(token, value) == std::errc();
}

// simdjson keeps a walker's means to move the document's reader to its
// parts protected, for walkers of its own kind.
class ArrayWalker : public ondemand::array
{
public:
    explicit ArrayWalker(const ondemand::array& array) noexcept : ondemand::array(array) {}

    ondemand::json_iterator& reader() noexcept { return iter.json_iter(); }
};

// The walk through an array's items, standing on one of them. All walkers
// share the document's one reader, which every question of the document
// moves: each step first puts it back at the item the walk stands on, from
// where the next item is a skip away.
class ItemWalker : public ondemand::value_iterator
{
public:
    // On the first item of array, none when it has none.
    static std::optional<ItemWalker> first(const ondemand::array& array) noexcept
    {
        ArrayWalker items(array);
        if (!items.reset().value_unsafe())
            return std::nullopt;
        return ItemWalker(items.reader()); // the reset left the reader on the first item
    }

    // The item, the reader on its start.
    ondemand::value item() noexcept
    {
        move_at_start();
        return ItemValue(*this);
    }

    // Moves to the next item; false after the last. The document was
    // checked whole, so the item and what follows it are well-formed.
    bool next() noexcept
    {
        move_at_start();
        ondemand::json_iterator& reader = json_iter();
        if (reader.skip_child(depth() - 1) != simdjson::SUCCESS || *reader.return_current_and_advance() != ',')
            return false; // past the array's closing bracket
        reader.descend_to(depth());
        _start_position = reader.position();
        return true;
    }

private:
    struct ItemValue : ondemand::value
    {
        explicit ItemValue(const value_iterator& walker) noexcept : ondemand::value(walker) {}
    };

    explicit ItemWalker(ondemand::json_iterator& reader) noexcept
        : value_iterator(&reader, reader.depth(), reader.position())
    {
    }
};

// A walker kept in a value's bytes, which simdjson's types stay out of.
template <typename Walker, std::size_t size>
void keep(std::array<std::byte, size>& bytes, const Walker& walker) noexcept
{
    bytes = std::bit_cast<std::array<std::byte, size>>(walker);
}

template <typename Walker, std::size_t size>
Walker kept(const std::array<std::byte, size>& bytes) noexcept
{
    return std::bit_cast<Walker>(bytes);
}
} // namespace

// The reader, the text and room for the characters of its strings with
// escapes.
struct JsonReading
{
    // Checks a value or the document's root and all within it, depth levels
    // within arrays and objects, as simdjson's DOM reader checks it, so that
    // whatever is not JSON is refused although nothing is copied.
    template <typename Source>
    JsonValue checked(Source& source, std::size_t depth)
    {
        check(source.type().error()); // no value where one belongs
        const std::string_view token = rawToken(source);
        if ((token.front() == '[' || token.front() == '{') && depth == kMaxDepth)
            fail(simdjson::DEPTH_ERROR);
        switch (token.front())
        {
        case '[':
        {
            ondemand::array array;
            check(source.get_array().get(array));
            for (auto item : array)
            {
                ondemand::value value;
                check(std::move(item).get(value));
                checked(value, depth + 1);
            }
            return made(token, array);
        }
        case '{':
        {
            ondemand::object object;
            check(source.get_object().get(object));
            for (auto member : object)
            {
                ondemand::field field;
                check(std::move(member).get(field));
                check(stringAt(field.key().raw()).error());
                checked(field.value(), depth + 1);
            }
            return made(token, object);
        }
        case '"':
            // Taken, lest the walk read it as a key followed by a value.
            check(source.get_raw_json_string().error());
            check(stringAt(token.data() + 1).error());
            break;
        case 't':
        case 'f':
        case 'n':
            if (token != "true" && token != "false" && token != "null")
                fail(token.front() == 't'   ? simdjson::T_ATOM_ERROR
                     : token.front() == 'f' ? simdjson::F_ATOM_ERROR
                                            : simdjson::N_ATOM_ERROR);
            break;
        default:
            // simdjson's value of a number may be wrong; its checks are not.
            if (const simdjson::error_code error = source.get_number().error(); error && !isLongInteger(token))
                fail(error);
        }
        return made(token, ondemand::array());
    }

    // A string's characters, from the first after its opening quote: viewed
    // in the text when it has no escapes, else unescaped, which checks them,
    // into room of our own at the same place. Each is unescaped into the
    // room's second half first, so that what a block copy writes past its
    // end falls on nothing kept.
    simdjson::simdjson_result<std::string_view> stringAt(const char* characters)
    {
        const std::string_view rest(characters, std::size_t(text.data() + text.size() - characters));
        std::string_view plain = rest.substr(0, rest.find('"'));
        if (plain.find('\\') == std::string_view::npos)
            return plain;
        const std::size_t half = text.size() + ModelText::kPadding;
        if (!room)
            room = std::make_unique_for_overwrite<std::uint8_t[]>(2 * half);
        std::uint8_t* end = room.get() + half;
        std::string_view unescaped;
        if (const auto error = parser.unescape(reinterpret_cast<const std::uint8_t*>(characters), end).get(unescaped))
            return error;
        char* kept = reinterpret_cast<char*>(room.get()) + (characters - text.data());
        return std::string_view(kept, unescaped.copy(kept, unescaped.size()));
    }

    template <typename Walker>
    JsonValue made(std::string_view token, const Walker& walker) noexcept
    {
        JsonValue value;
        value.m_reading = this;
        value.m_token = token;
        keep(value.m_walker, walker);
        return value;
    }

    // An item met on a walk, as a value of its own.
    JsonValue valueOf(ondemand::value& value) noexcept
    {
        const std::string_view token = rawToken(value);
        if (token.front() == '[')
            return made(token, value.get_array().value_unsafe());
        if (token.front() == '{')
            return made(token, value.get_object().value_unsafe());
        return made(token, ondemand::array());
    }

    // The walk through an array's items standing on the walker's item, or
    // past the last without one.
    static void standOn(JsonValue::Iterator& at, JsonReading* reading, std::optional<ItemWalker> walker) noexcept
    {
        at.m_item = JsonValue();
        if (!walker)
            return;
        ondemand::value item = walker->item();
        at.m_item = reading->valueOf(item);
        keep(at.m_walker, *walker);
    }

    static JsonValue::Iterator firstItem(const JsonValue& array) noexcept
    {
        JsonValue::Iterator at;
        standOn(at, array.m_reading, ItemWalker::first(kept<ondemand::array>(array.m_walker)));
        return at;
    }

    static void nextItem(JsonValue::Iterator& at) noexcept
    {
        ItemWalker walker = kept<ItemWalker>(at.m_walker);
        standOn(at, at.m_item.m_reading, walker.next() ? std::optional(walker) : std::nullopt);
    }

    // Calls visit with each item of an array from the first while it answers
    // true; with each key and value of an object.
    template <typename Visit>
    static void forEachItem(const JsonValue& array, Visit visit)
    {
        for (const JsonValue& item : array)
            if (!visit(item))
                return;
    }

    template <typename Visit>
    static void forEachMember(const JsonValue& object, Visit visit)
    {
        auto members = kept<ondemand::object>(object.m_walker);
        if (members.reset().value_unsafe())
            for (auto member : members)
            {
                ondemand::field& field = member.value_unsafe();
                visit(object.m_reading->stringAt(field.key().raw()).value_unsafe(),
                      object.m_reading->valueOf(field.value()));
            }
    }

    ondemand::parser parser;
    simdjson::padded_string copy; // a text that was not padded
    std::string_view text;
    ondemand::document document;
    std::unique_ptr<std::uint8_t[]> room; // made for the first string with escapes
};

bool JsonValue::isInteger() const noexcept
{
    std::int64_t i = 0;
    std::uint64_t u = 0;
    return isNumber() && (parse(m_token, i) == std::errc() || parse(m_token, u) == std::errc());
}

std::int64_t JsonValue::integer() const noexcept
{
    std::int64_t value = 0;
    if (parse(m_token, value) == std::errc::result_out_of_range)
        return m_token.front() == '-' ? INT64_MIN : INT64_MAX;
    return value;
}

std::uint64_t JsonValue::unsignedInteger() const noexcept
{
    std::uint64_t value = 0;
    parse(m_token, value);
    return value;
}

double JsonValue::number() const noexcept
{
    // The document refused numbers beyond the range: the rest are too small.
    double value = 0.0;
    if (parse(m_token, value) == std::errc::result_out_of_range)
        return m_token.front() == '-' ? -0.0 : 0.0;
    return value;
}

std::string_view JsonValue::string() const noexcept
{
    return m_reading->stringAt(m_token.data() + 1).value_unsafe();
}

std::size_t JsonValue::size() const noexcept
{
    std::size_t items = 0;
    JsonReading::forEachItem(*this, [&](const JsonValue&) { return ++items > 0; });
    return items;
}

JsonValue JsonValue::operator[](std::size_t i) const noexcept
{
    JsonValue found;
    JsonReading::forEachItem(*this, [&](const JsonValue& item) {
        if (i-- == 0)
            found = item;
        return found.m_reading == nullptr;
    });
    return found;
}

JsonValue::Iterator JsonValue::begin() const noexcept
{
    return isArray() ? JsonReading::firstItem(*this) : Iterator();
}

JsonValue::Iterator& JsonValue::Iterator::operator++() noexcept
{
    JsonReading::nextItem(*this);
    return *this;
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const noexcept
{
    std::optional<JsonValue> found;
    if (isObject())
        JsonReading::forEachMember(*this, [&](std::string_view name, const JsonValue& value) {
            if (name == key)
                found = value;
        });
    return found;
}

ModelDocument::ModelDocument(ModelText text) : m_reading(std::make_unique<JsonReading>())
{
    JsonReading& reading = *m_reading;
    reading.text = text.text();
    if (reading.text.starts_with(kByteOrderMark))
        reading.text.remove_prefix(kByteOrderMark.size());
    // Room for this text and no more.
    check(reading.parser.allocate(reading.text.size(), kMaxDepth));
    if (!text.isPadded())
    {
        reading.copy = simdjson::padded_string(reading.text);
        if (reading.copy.size() != reading.text.size())
            throw std::bad_alloc();
        reading.text = reading.copy;
    }
    check(reading.parser.iterate(reading.text.data(), reading.text.size(), reading.text.size() + ModelText::kPadding)
              .get(reading.document));
    m_root = reading.checked(reading.document, 0);
    // Nothing but whitespace after the value: past an array or an object the
    // reader stands at the text's end, to which a scalar's token runs.
    const char* rest = nullptr;
    const std::string_view token = reading.document.raw_json_token().value_unsafe();
    if (m_root.isArray() || m_root.isObject()
            ? reading.document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS
            : token.data() + token.size() != reading.text.data() + reading.text.size())
        fail(simdjson::TRAILING_CONTENT);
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
    // Integers beyond the signed range are held to it and fail the range test.
    if (value.isInteger())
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
// Characters of base64 decoded at a time when the floats are handed on
// piece by piece: whole groups of four, a few kilobytes on the stack.
constexpr std::size_t kStreamChars = 4096;

// A float array's base64 pieces, and their characters in all.
struct FloatText
{
    std::vector<std::string_view> pieces;
    std::size_t length = 0;
};

FloatText floatText(const JsonValue& object, std::string_view key)
{
    static_assert(std::endian::native == std::endian::little, "the format stores little-endian floats");
    const JsonValue list = member(object, key);
    FloatText text;
    bool strings = list.isArray();
    if (strings)
        JsonReading::forEachItem(list, [&](const JsonValue& piece) {
            strings = piece.isString();
            if (strings)
                text.length += text.pieces.emplace_back(piece.string()).size();
            return strings;
        });
    if (!strings)
        throw ModelError(quoted(key) + " must be a list of base64 strings");
    return text;
}

// The bytes of the pieces when each but the last holds whole groups of four
// and no padding, as the exporter cuts the text, and they make whole floats:
// then each piece decodes on its own to its part of the bytes. None when
// they are cut otherwise or do not make whole floats.
std::optional<std::size_t> exporterCutSize(const FloatText& text)
{
    if (text.length % 4 != 0)
        return std::nullopt;
    for (std::size_t i = 0; i + 1 < text.pieces.size(); ++i)
        if (text.pieces[i].size() % 4 != 0 || (!text.pieces[i].empty() && text.pieces[i].back() == '='))
            return std::nullopt;
    const std::string_view last = text.pieces.empty() ? std::string_view() : text.pieces.back();
    const std::size_t size = (text.length - last.size()) / 4 * 3 + decodedSize(last);
    if (size % sizeof(float) != 0)
        return std::nullopt;
    return size;
}

// The floats of the pieces joined: they are one base64 text, cut anywhere,
// which names a fault by its offset in the whole.
std::vector<float> decodeJoined(const FloatText& text, std::string_view key)
{
    std::string joined;
    joined.reserve(text.length);
    for (const std::string_view piece : text.pieces)
        joined += piece;
    std::size_t size = 0;
    std::vector<float> values;
    try
    {
        size = decodedSize(joined);
        values.resize((size + sizeof(float) - 1) / sizeof(float));
        decodeBase64(joined, reinterpret_cast<std::uint8_t*>(values.data()));
    }
    catch (const ModelError& e)
    {
        throw ModelError(quoted(key) + ": " + e.what());
    }
    if (size % sizeof(float) != 0)
        throw ModelError(quoted(key) + " holds " + std::to_string(size) + " bytes, not whole floats");
    return values;
}

// Hands on the floats of pieces cut as the exporter cuts them: each piece in
// runs of whole groups of four characters, their bytes after those left
// over from the run before; the whole floats handed on, the bytes of a float
// cut by the run's end kept for the next. Only the run that ends the text
// may end in padding, as in the joined text, so that the runs make exactly
// the bytes it makes. A fault is named as in the joined text.
void decodeRuns(const FloatText& text, std::string_view key, const FloatSink& take)
{
    std::array<float, kStreamChars / 4 * 3 / sizeof(float) + 1> buffer;
    auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
    std::size_t held = 0;
    std::size_t decoded = 0; // characters
    Index first = 0;
    try
    {
        for (const std::string_view piece : text.pieces)
            for (std::size_t at = 0; at < piece.size(); at += kStreamChars)
            {
                const std::string_view run = piece.substr(at, kStreamChars);
                decoded += run.size();
                held += decoded == text.length ? decodeBase64(run, bytes + held) : decodeBase64Part(run, bytes + held);
                const std::size_t whole = held / sizeof(float);
                take(first, std::span<const float>(buffer.data(), whole));
                first += Index(whole);
                held -= whole * sizeof(float);
                std::memmove(bytes, bytes + whole * sizeof(float), held);
            }
    }
    catch (const ModelError&)
    {
        decodeJoined(text, key);
        throw;
    }
}

void checkCount(std::string_view key, std::size_t size, Index count)
{
    if (Index(size) != count)
        throw ModelError(quoted(key) + " holds " + std::to_string(size) + " values, expected " + std::to_string(count));
}
} // namespace

std::vector<float> readFloats(const JsonValue& object, std::string_view key)
{
    const FloatText text = floatText(object, key);
    const std::optional<std::size_t> size = exporterCutSize(text);
    if (!size)
        return decodeJoined(text, key);
    std::vector<float> values(*size / sizeof(float));
    decodeRuns(text, key, [&](Index first, std::span<const float> run) { std::ranges::copy(run, &values[first]); });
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
    const FloatText text = floatText(object, key);
    const std::optional<std::size_t> size = exporterCutSize(text);
    if (!size)
    {
        // Cut otherwise: read whole, as readFloats names its faults.
        const std::vector<float> values = readFloats(object, key, count);
        take(0, values);
        return;
    }
    checkCount(key, *size / sizeof(float), count);
    decodeRuns(text, key, take);
}

void requireFloats(const JsonValue& object, std::string_view key, Index count)
{
    const std::optional<std::size_t> size = exporterCutSize(floatText(object, key));
    if (!size || Index(*size) != count * Index(sizeof(float)))
        readFloats(object, key, count); // it names the fault
}
} // namespace nnet
