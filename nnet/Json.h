#pragma once

#include "nnet/Tensor.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nnet
{
// A value of a model text. The model text is almost all long base64
// strings, and an engine reads the embedded model every time it is made, so
// strings are views of the text rather than copies: a document read from a
// text must not outlive it. Only strings with escapes are held apart.
class Json
{
public:
    enum class Kind : std::uint8_t
    {
        Null,
        Boolean,
        Signed,   // a negative integer
        Unsigned, // an integer from 0
        Float,    // a number with a fraction or an exponent
        String,
        Array,
        Object,
    };

    bool isNull() const noexcept { return kind_ == Kind::Null; }
    bool isBoolean() const noexcept { return kind_ == Kind::Boolean; }
    bool isNumber() const noexcept { return kind_ == Kind::Signed || kind_ == Kind::Unsigned || kind_ == Kind::Float; }
    bool isInteger() const noexcept { return kind_ == Kind::Signed || kind_ == Kind::Unsigned; }
    bool isUnsigned() const noexcept { return kind_ == Kind::Unsigned; }
    bool isString() const noexcept { return kind_ == Kind::String; }
    bool isArray() const noexcept { return kind_ == Kind::Array; }
    bool isObject() const noexcept { return kind_ == Kind::Object; }

    // The value itself, for a value of the kind; callers test the kind first.
    bool boolean() const noexcept { return integer_ != 0; }
    std::int64_t integer() const noexcept { return integer_; }
    std::uint64_t unsignedInteger() const noexcept { return std::uint64_t(integer_); }
    double number() const noexcept
    {
        return kind_ == Kind::Float ? number_ : kind_ == Kind::Signed ? double(integer_) : double(unsignedInteger());
    }
    std::string_view string() const noexcept { return string_; }

    // An array's items or an object's values, in the text's order.
    std::size_t size() const noexcept { return items_.size(); }
    bool empty() const noexcept { return items_.empty(); }
    const Json& operator[](std::size_t i) const { return items_[i]; }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }

    // An object's value of key, null when it has none; of a key written more
    // than once, the last.
    const Json* find(std::string_view key) const noexcept;

private:
    friend class JsonReader;

    Kind kind_ = Kind::Null;
    std::int64_t integer_ = 0; // Boolean, Signed, Unsigned (its bits)
    double number_ = 0.0;
    std::string_view string_;
    std::vector<Json> items_;
    std::vector<std::string_view> keys_; // an object's, one per item
    // The document's strings that had escapes, unescaped; only the
    // document's root holds them. A deque keeps them in place.
    std::unique_ptr<std::deque<std::string>> unescaped_;
};

// Every reader below throws ModelError naming the key when the value is
// missing or of the wrong kind, so that a malformed model text never reaches
// the computation.

// Throws ModelError when the text is not valid JSON (RFC 8259) or nests
// deeper than any model does. The document views text.
Json parseModelText(std::string_view text);

const Json& member(const Json& object, std::string_view key);

// A value that must be an integer from min to max; what names it in the
// message.
Index indexValue(const Json& value, std::string_view what, Index min, Index max);

// An integer from min to max.
Index readIndex(const Json& object, std::string_view key, Index min, Index max);

// A list of exactly one integer from min to max, as Keras writes kernel
// sizes, strides and axes.
Index readSingleIndex(const Json& object, std::string_view key, Index min, Index max);

double readNumber(const Json& object, std::string_view key);
bool readBool(const Json& object, std::string_view key);
std::string_view readString(const Json& object, std::string_view key);

// A float array: base64 pieces of little-endian float32 bytes.
std::vector<float> readFloats(const Json& object, std::string_view key);

// As readFloats, requiring exactly count values.
std::vector<float> readFloats(const Json& object, std::string_view key, Index count);
} // namespace nnet
