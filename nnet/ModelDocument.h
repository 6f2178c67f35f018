#pragma once

#include "nnet/ModelText.h"
#include "nnet/Tensor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nnet
{
struct JsonNodes;

// A value of a ModelDocument. It views the document, so it must not outlive
// it. simdjson stays out of every other source file: its header is large.
class JsonValue
{
public:
    bool isNull() const noexcept;
    bool isBoolean() const noexcept;
    bool isNumber() const noexcept;
    // A number written without a fraction or an exponent.
    bool isInteger() const noexcept;
    bool isString() const noexcept;
    bool isArray() const noexcept;
    bool isObject() const noexcept;

    // The value itself, for a value of the kind; callers test the kind first.
    bool boolean() const noexcept;
    // An integer of the signed 64-bit range.
    std::int64_t integer() const noexcept;
    // An integer from 0.
    std::uint64_t unsignedInteger() const noexcept;
    double number() const noexcept;
    std::string_view string() const noexcept;

    // An array's number of items (0 for any other value), and its item i
    // below that number, found by walking the items before it.
    std::size_t size() const noexcept;
    JsonValue operator[](std::size_t i) const noexcept;

    // An object's value of key, none when it has none; of a key written more
    // than once, the last.
    std::optional<JsonValue> find(std::string_view key) const noexcept;

private:
    friend class ModelDocument;
    friend struct JsonNodes;

    // Only a document makes values.
    JsonValue() = default;
    JsonValue(const JsonNodes* nodes, std::size_t index) noexcept : nodes_(nodes), index_(index) {}

    const JsonNodes* nodes_ = nullptr;
    std::size_t index_ = 0;
};

// A model text read as JSON (RFC 8259) by simdjson's On-Demand reader into a
// tree of the text's values. Strings without escapes are viewed where they
// lie in the text, so that the large base64 arrays of a model are decoded
// straight from it, never copied; the text (or the copy below) must outlive
// the document. Reading takes at most about 14 times the text's size: the
// places of its tokens (4 times), room for the strings with escapes (5/3)
// and 16 bytes for each value, which takes at least 2 bytes of text; once
// more its size for the copy of a text that is not padded. The memory a text
// can cost before its sizes are checked is bounded so.
class ModelDocument
{
public:
    // Reads text, after a UTF-8 byte-order mark when it starts with one.
    // Numbers too small for a double read as 0, and integers beyond 64 bits
    // as the nearest double, as other JSON readers take them. Throws
    // ModelError when the text is not JSON, nests deeper than 256 levels or
    // holds a number beyond the double range; std::bad_alloc when there is
    // no room to read it.
    explicit ModelDocument(ModelText text);
    ~ModelDocument();

    ModelDocument(const ModelDocument&) = delete;
    ModelDocument& operator=(const ModelDocument&) = delete;

    JsonValue root() const noexcept { return root_; }

private:
    struct Reading; // the reader and what the values view

    std::unique_ptr<Reading> reading_;
    std::unique_ptr<JsonNodes> nodes_;
    JsonValue root_;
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
