#pragma once

#include "nnet/ModelText.h"
#include "nnet/Tensor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nnet
{
struct JsonReading;

// A value of a ModelDocument, read from the text when it is asked: an array's
// items and an object's keys are walked again for each question, but for
// the walk of its iterator, once through an array. It views the document, so
// it must not outlive it. simdjson stays out of every other source file: its
// header is large.
class JsonValue
{
public:
    class Iterator;

    bool isNull() const noexcept { return m_token.front() == 'n'; }
    bool isBoolean() const noexcept { return m_token.front() == 't' || m_token.front() == 'f'; }
    bool isNumber() const noexcept
    {
        return m_token.front() == '-' || (m_token.front() >= '0' && m_token.front() <= '9');
    }
    // A number written without a fraction or an exponent, within the signed
    // or the unsigned 64-bit range.
    bool isInteger() const noexcept;
    bool isString() const noexcept { return m_token.front() == '"'; }
    bool isArray() const noexcept { return m_token.front() == '['; }
    bool isObject() const noexcept { return m_token.front() == '{'; }

    // The value itself, for a value of the kind; callers test the kind first.
    bool boolean() const noexcept { return m_token.front() == 't'; }
    // An integer, held to the signed 64-bit range.
    std::int64_t integer() const noexcept;
    // An integer from 0.
    std::uint64_t unsignedInteger() const noexcept;
    // Any number, as the nearest double.
    double number() const noexcept;
    std::string_view string() const noexcept;

    // An array's number of items (0 for any other value), and its item i
    // below that number, found by walking the items before it.
    std::size_t size() const noexcept;
    JsonValue operator[](std::size_t i) const noexcept;

    // An array's items in order, each found from the one before, so that a
    // list is read in time linear in its length (none of any other value).
    // Other questions of the document may come between the steps.
    Iterator begin() const noexcept;
    std::default_sentinel_t end() const noexcept { return {}; }

    // An object's value of key, none when it has none; of a key written more
    // than once, the last.
    std::optional<JsonValue> find(std::string_view key) const noexcept;

private:
    friend struct JsonReading;
    friend class ModelDocument;

    JsonValue() = default;

    JsonReading* m_reading = nullptr;
    // The value's text; an array's or object's first character.
    std::string_view m_token;
    // An array's or object's simdjson reader, set back to its start for each walk.
    alignas(void*) std::array<std::byte, 24> m_walker{};
};

// A step of the walk through an array's items.
class JsonValue::Iterator
{
public:
    const JsonValue& operator*() const noexcept { return m_item; }
    Iterator& operator++() noexcept;
    bool operator==(std::default_sentinel_t) const noexcept { return m_item.m_reading == nullptr; }

private:
    friend struct JsonReading;

    JsonValue m_item; // none past the last item
    // simdjson's reader of the item, which puts the document's reader back
    // where the step before left it.
    alignas(void*) std::array<std::byte, 24> m_walker{};
};

// A model text read as JSON (RFC 8259) by simdjson's On-Demand reader: all
// of it checked once, then walked again for each question asked of its
// values. Nothing is copied but strings with escapes, so that the large
// base64 arrays of a model are decoded straight from the text. The text (or
// the copy below) must outlive the document, which one thread reads at a
// time. Reading takes at most about 9 times the text's size: the places of
// its tokens (4 times), simdjson's room for strings with escapes (5/3), our
// own (twice); once more its size for the copy of a text that is not padded.
// The memory a text can cost before its sizes are checked is bounded so.
class ModelDocument
{
public:
    // Reads text, after a UTF-8 byte-order mark when it starts with one.
    // Every number reads as the nearest double: those too small for one as 0.
    // Throws ModelError when the text is not JSON, nests deeper than 256
    // levels or holds a number beyond the double range; std::bad_alloc when
    // there is no room to read it.
    explicit ModelDocument(ModelText text);
    ~ModelDocument();

    ModelDocument(const ModelDocument&) = delete;
    ModelDocument& operator=(const ModelDocument&) = delete;

    JsonValue root() const noexcept { return m_root; }

private:
    std::unique_ptr<JsonReading> m_reading;
    JsonValue m_root;
};

// Every reader below throws ModelError naming the key when the value is
// missing or of the wrong kind, so that a malformed model text never reaches
// the computation.

JsonValue member(const JsonValue& object, std::string_view key);

// A value that must be an integer from min to max; what names it in the
// message.
Index indexValue(const JsonValue& value, std::string_view what, Index min, Index max);

// An integer from min to max.
Index readIndex(const JsonValue& object, std::string_view key, Index min, Index max);

// A list of exactly one integer from min to max, as Keras writes kernel
// sizes, strides and axes.
Index readSingleIndex(const JsonValue& object, std::string_view key, Index min, Index max);

double readNumber(const JsonValue& object, std::string_view key);
bool readBool(const JsonValue& object, std::string_view key);
std::string_view readString(const JsonValue& object, std::string_view key);

// A float array: base64 pieces of little-endian float32 bytes.
std::vector<float> readFloats(const JsonValue& object, std::string_view key);

// As readFloats, requiring exactly count values.
std::vector<float> readFloats(const JsonValue& object, std::string_view key, Index count);

// Receives values[first .. first + size) of an array, the pieces in order.
using FloatSink = std::function<void(Index first, std::span<const float> values)>;

// As readFloats with count, handing the values to take a few kilobytes at a
// time from a buffer on the stack, so that a large array is laid out where
// it is kept without a copy of its own in memory first touched for it. The
// count is checked before anything is handed on; a character outside the
// alphabet may be found after some values were.
void readFloats(const JsonValue& object, std::string_view key, Index count, const FloatSink& take);

// Throws as readFloats with count does when key's text does not decode to
// exactly count values, judged by its length alone, so that what a text
// declares is checked before room is made for it; a character outside the
// alphabet is found when the values are read.
void requireFloats(const JsonValue& object, std::string_view key, Index count);
} // namespace nnet
