/*
 * Parses a model text into a tree of Json values and reads checked, typed fields out of it.
 * parseModelText runs one JsonReader over the text; its methods share the position pos_, which
 * moves forward as they consume characters and gives the offset in error messages. Strings come
 * out as views of the text, or of decoded copies that the document takes over. The read functions
 * go through member, which throws on a missing key, and readFloats decodes a base64 list piece by
 * piece where it can, joining it first otherwise.
 */
#include "nnet/Json.h"

#include "nnet/Base64.h"
#include "nnet/ModelError.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>

namespace nnet
{
namespace
{
// Far deeper than any model text nests; it keeps a hostile text from
// exhausting the stack.
constexpr int kMaxDepth = 256;

// The characters a string holds as they stand: printable ASCII but the
// quote and the backslash.
constexpr std::array<bool, 256> makePlain()
{
    // 0x7F counts as plain, as it does in specialBytes. The two tests must agree, because plainRun
    // uses one for whole words and the other for the bytes left over.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}

constexpr std::array<bool, 256> kPlain = makePlain();

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

// Not zero when a byte of word is a control character, a backslash or
// not ASCII (the quote ends the run before it is checked).
constexpr std::uint64_t specialBytes(std::uint64_t word)
{
    // A borrow can also mark the next higher byte, but only when a lower byte is special already,
    // so the result is still zero exactly when no byte is special.
    constexpr std::uint64_t ones = 0x0101010101010101, highs = ones * 0x80;
    const std::uint64_t backslash = word ^ (ones * '\\');
    // A byte below 0x20 or of zero borrows into its high bit; the high bit
    // alone marks a byte from 0x80.
    return (((word - ones * 0x20) & ~word) | ((backslash - ones) & ~backslash) | word) & highs;
}

// Expects a code point up to 0x10FFFF that is not a surrogate, which escape ensures. For example,
// 0xE9 becomes the bytes 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80)
        out += char(code);
    else if (code < 0x800)
    {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    else
    {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Decodes base64 pieces of length characters in all into whole floats
// without joining them, where each piece but the last holds whole groups of
// four and no padding, as the exporter cuts the text: then each piece
// decodes on its own to its part of the bytes. False when they are cut
// otherwise or do not decode to whole floats.
bool decodePieces(const Json& pieces, std::size_t length, std::vector<float>& values)
{
    if (length % 4 != 0)
        return false;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
    {
        const std::string_view piece = pieces[i].string();
        if (piece.size() % 4 != 0 || (!piece.empty() && piece.back() == '='))
            return false;
    }
    // Only the last piece may carry padding. Its length is a multiple of four too, since the total
    // and all the other pieces are, so decodedSize does not throw here.
    const std::string_view last = pieces.empty() ? std::string_view() : pieces[pieces.size() - 1].string();
    // Pieces of 8 and 4 characters, the last ending in one '=', give 6 + 2 = 8 bytes, or two
    // floats.
    const std::size_t size = (length - last.size()) / 4 * 3 + decodedSize(last);
    if (size % sizeof(float) != 0)
        return false;
    values.resize(size / sizeof(float));
    auto* out = reinterpret_cast<std::uint8_t*>(values.data());
    try
    {
        for (const Json& piece : pieces)
        {
            decodeBase64(piece.string(), out);
            out += piece.string().size() / 4 * 3;
        }
    }
    catch (const ModelError&)
    {
        return false; // the joined text names the fault
    }
    return true;
}
} // namespace

// A recursive-descent reader of one JSON text.
class JsonReader
{
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    Json document()
    {
        Json doc;
        value(doc, 0);
        skipSpace();
        if (pos_ != text_.size())
            fail("text after the value");
        // Views of strings with escapes point into this deque, so the document must take it over.
        // Moving the pointer leaves the strings themselves in place.
        doc.unescaped_ = std::move(unescaped_);
        return doc;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw ModelError(std::string("model text is not valid JSON: ") + what + " at offset " + std::to_string(pos_));
    }

    bool atEnd() const noexcept { return pos_ == text_.size(); }
    // 0 stands for the end of the text. A real zero byte looks the same, but no rule of the
    // grammar accepts it, and string() tests atEnd before it peeks.
    unsigned char peek() const noexcept { return atEnd() ? 0 : static_cast<unsigned char>(text_[pos_]); }

    void skipSpace() noexcept
    {
        while (!atEnd() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }

    void expect(char c)
    {
        if (atEnd() || text_[pos_] != c)
            fail(c == ':' ? "expected ':'" : "unexpected character");
        ++pos_;
    }

    void literal(std::string_view word)
    {
        // substr stops at the end of the text, so a cut-off "tru" compares unequal instead of
        // being read past its end. Letters after the word are left for the caller to refuse.
        if (text_.substr(pos_, word.size()) != word)
            fail("invalid literal");
        pos_ += word.size();
    }

    // Reads one value of any kind into out, which must be a fresh Json because false and null
    // leave fields at their defaults. The outermost value has depth 0, so up to 256 arrays and
    // objects may enclose a value.
    void value(Json& out, int depth)
    {
        if (depth > kMaxDepth)
            fail("nested too deeply");
        skipSpace();
        switch (peek())
        {
        case '{': object(out, depth); break;
        case '[': array(out, depth); break;
        case '"':
            out.kind_ = Json::Kind::String;
            out.string_ = string();
            break;
        case 't':
            literal("true");
            out.kind_ = Json::Kind::Boolean;
            out.integer_ = 1;
            break;
        case 'f':
            literal("false");
            out.kind_ = Json::Kind::Boolean;
            break;
        case 'n': literal("null"); break;
        default: number(out);
        }
    }

    void object(Json& out, int depth)
    {
        out.kind_ = Json::Kind::Object;
        ++pos_;
        skipSpace();
        if (peek() == '}')
        {
            ++pos_;
            return;
        }
        for (;;)
        {
            skipSpace();
            if (peek() != '"')
                fail("expected a key");
            // keys_ and items_ grow in step: the key at index i belongs to the item at index i,
            // which find relies on. Repeated keys are all kept.
            out.keys_.push_back(string());
            skipSpace();
            expect(':');
            // The new item's reference stays valid during the recursion, which adds only to the
            // item's own lists and not to out.items_.
            value(out.items_.emplace_back(), depth + 1);
            skipSpace();
            if (peek() == '}')
            {
                ++pos_;
                return;
            }
            expect(',');
        }
    }

    void array(Json& out, int depth)
    {
        out.kind_ = Json::Kind::Array;
        ++pos_;
        skipSpace();
        if (peek() == ']')
        {
            ++pos_;
            return;
        }
        for (;;)
        {
            // After a comma another value is required, so "[1,]" fails: the ']' reaches number(),
            // which finds no digit.
            value(out.items_.emplace_back(), depth + 1);
            skipSpace();
            if (peek() == ']')
            {
                ++pos_;
                return;
            }
            expect(',');
        }
    }

    // Moves past the characters a string holds as they stand. A base64 run
    // goes to the closing quote, which memchr finds fast; the run is then
    // checked eight bytes at a time.
    void plainRun() noexcept
    {
        const char* first = text_.data() + pos_;
        const void* quote = std::memchr(first, '"', text_.size() - pos_);
        // The quote found may be an escaped one, as in ab\"cd. The backslash before it then makes
        // special non-zero, and the slow loop below stops at that backslash.
        const std::size_t length =
            quote == nullptr ? text_.size() - pos_ : std::size_t(static_cast<const char*>(quote) - first);
        std::uint64_t special = 0;
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8)
        {
            std::uint64_t word;
            // memcpy reads the word at any alignment. Byte order does not matter, since only the
            // presence of a special byte counts.
            std::memcpy(&word, first + i, 8);
            special |= specialBytes(word);
        }
        for (; i < length; ++i)
            special |= !kPlain[static_cast<unsigned char>(first[i])];
        if (special == 0)
        {
            pos_ += length;
            return;
        }
        while (pos_ < text_.size() && kPlain[static_cast<unsigned char>(text_[pos_])])
            ++pos_;
    }

    // From the opening quote to past the closing one: a view of the text,
    // or of its unescaped copy when it has escapes.
    std::string_view string()
    {
        // Alternates between plain runs and single escapes or UTF-8 sequences until the closing
        // quote. Nothing is copied until the first escape; from then on each part is appended to
        // the copy as well.
        ++pos_;
        const std::size_t start = pos_;
        std::string* unescaped = nullptr;
        for (;;)
        {
            const std::size_t run = pos_;
            plainRun();
            if (unescaped != nullptr)
                unescaped->append(text_.data() + run, pos_ - run);
            if (atEnd())
                fail("unterminated string");
            const unsigned char c = peek();
            if (c == '"')
            {
                ++pos_;
                // pos_ is already past the closing quote, hence the - 1: for "abc" at offset 0,
                // start is 1 and pos_ is 5, which gives length 3.
                return unescaped != nullptr ? std::string_view(*unescaped) : text_.substr(start, pos_ - 1 - start);
            }
            if (c == '\\')
            {
                if (unescaped == nullptr)
                {
                    // A deque, because adding a later string must not move the earlier ones that
                    // views already point to. It is made only when a text has escapes.
                    if (!unescaped_)
                        unescaped_ = std::make_unique<std::deque<std::string>>();
                    // The copy begins with everything read since the opening quote; the escape
                    // itself is decoded and appended next.
                    unescaped = &unescaped_->emplace_back(text_.substr(start, pos_ - start));
                }
                escape(*unescaped);
            }
            else if (c < 0x20)
                fail("control character in a string");
            else
            {
                const std::size_t at = pos_;
                utf8();
                if (unescaped != nullptr)
                    unescaped->append(text_.data() + at, pos_ - at);
            }
        }
    }

    std::uint32_t hex4()
    {
        // Checked first, since the end pointer passed to from_chars would otherwise lie beyond the
        // text.
        if (text_.size() - pos_ < 4)
            fail("invalid \\u escape");
        std::uint32_t code = 0;
        const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
        // from_chars would take a sign; JSON takes only the digits.
        if (ec != std::errc() || end != text_.data() + pos_ + 4 || text_[pos_] == '-' || text_[pos_] == '+')
            fail("invalid \\u escape");
        pos_ += 4;
        return code;
    }

    void escape(std::string& out)
    {
        ++pos_;
        const char c = char(peek());
        ++pos_;
        switch (c)
        {
        case '"':
        case '\\':
        case '/': out += c; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        // Stepping back makes the error name the unknown letter's offset. It also returns pos_ to
        // the end when the text stops right after the backslash.
        default: --pos_; fail("invalid escape");
        }
        std::uint32_t code = hex4();
        if (code >= 0xDC00 && code <= 0xDFFF)
            fail("lone low surrogate");
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            if (text_.substr(pos_, 2) != "\\u")
                fail("high surrogate without its low one");
            pos_ += 2;
            const std::uint32_t low = hex4();
            if (low < 0xDC00 || low > 0xDFFF)
                fail("high surrogate without its low one");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
    }

    // Past one UTF-8 sequence of two to four bytes, checked as RFC 3629
    // allows.
    void utf8()
    {
        const unsigned char lead = peek();
        std::size_t length = 0;
        // The narrower ranges refuse overlong forms after 0xE0 and 0xF0, surrogates after 0xED and
        // code points above 0x10FFFF after 0xF4. Leads 0xC0 and 0xC1 could only begin overlong
        // forms, so they match no branch.
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        else
            fail("invalid UTF-8");
        if (text_.size() - pos_ < length)
            fail("invalid UTF-8");
        for (std::size_t i = 1; i < length; ++i)
        {
            const auto b = static_cast<unsigned char>(text_[pos_ + i]);
            if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
                fail("invalid UTF-8");
        }
        pos_ += length;
    }

    void digits()
    {
        if (!(peek() >= '0' && peek() <= '9'))
            fail("invalid number");
        while (peek() >= '0' && peek() <= '9')
            ++pos_;
    }

    void number(Json& out)
    {
        const std::size_t start = pos_;
        const bool negative = peek() == '-';
        if (negative)
            ++pos_;
        // A leading zero ends the integer part, so "012" leaves "12" unread and the caller refuses
        // it.
        if (peek() == '0')
            ++pos_;
        else
            digits();
        // A fraction or an exponent makes the value a Float even when it is whole, as in 1.0 or
        // 1e2.
        bool integral = true;
        if (peek() == '.')
        {
            ++pos_;
            digits();
            integral = false;
        }
        if (peek() == 'e' || peek() == 'E')
        {
            ++pos_;
            if (peek() == '+' || peek() == '-')
                ++pos_;
            digits();
            integral = false;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + pos_;
        // Integers keep every digit; those beyond 64 bits become floats.
        if (integral && negative)
        {
            std::int64_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc())
            {
                out.kind_ = Json::Kind::Signed;
                out.integer_ = v;
                return;
            }
        }
        else if (integral)
        {
            std::uint64_t v = 0;
            if (std::from_chars(first, last, v).ec == std::errc())
            {
                out.kind_ = Json::Kind::Unsigned;
                // Values from 2^63 up keep their bits but turn negative in integer_; the Unsigned
                // kind tells them apart.
                out.integer_ = static_cast<std::int64_t>(v);
                return;
            }
        }
        // Correctly rounded, and free of the locale's decimal point.
        double v = 0.0;
        // Integers too long for 64 bits arrive here as well; a value such as 1e999, too large for
        // a double, is an error.
        if (std::from_chars(first, last, v).ec != std::errc())
            fail("number out of range");
        out.kind_ = Json::Kind::Float;
        out.number_ = v;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::unique_ptr<std::deque<std::string>> unescaped_;
};

const Json* Json::find(std::string_view key) const noexcept
{
    // Searches from the back so that the last of several equal keys wins: {"a":1,"a":2} yields 2.
    // A value that is not an object has no keys and yields null.
    for (std::size_t i = keys_.size(); i-- > 0;)
        if (keys_[i] == key)
            return &items_[i];
    return nullptr;
}

Json parseModelText(std::string_view text)
{
    // Strings without escapes are passed on as views of text, so text must stay in memory for as
    // long as they are used.
    return JsonReader(text).document();
}

const Json& member(const Json& object, std::string_view key)
{
    if (!object.isObject())
        throw ModelError("expected an object holding " + quoted(key));
    const Json* value = object.find(key);
    if (value == nullptr)
        throw ModelError("missing key " + quoted(key));
    return *value;
}

Index indexValue(const Json& value, std::string_view what, Index min, Index max)
{
    // Unsigned values beyond the signed range fail the range test.
    const bool fits =
        value.isUnsigned() ? value.unsignedInteger() <= std::uint64_t(std::max<Index>(max, 0)) : value.isInteger();
    // A negative max counted as 0 in the unsigned test, because casting it directly would give a
    // huge limit. The signed comparison here still refuses an unsigned 0 in that case.
    if (fits)
    {
        const Index v = static_cast<Index>(value.integer());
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
    // A bare 3 is refused; the value must be written as [3].
    const Json& v = member(object, key);
    if (!v.isArray() || v.size() != 1)
        throw ModelError(quoted(key) + " must be a list of one integer");
    return indexValue(v[0], "the entry of " + quoted(key), min, max);
}

double readNumber(const Json& object, std::string_view key)
{
    const Json& v = member(object, key);
    if (!v.isNumber())
        throw ModelError(quoted(key) + " must be a number");
    return v.number();
}

bool readBool(const Json& object, std::string_view key)
{
    const Json& v = member(object, key);
    if (!v.isBoolean())
        throw ModelError(quoted(key) + " must be true or false");
    return v.boolean();
}

std::string_view readString(const Json& object, std::string_view key)
{
    const Json& v = member(object, key);
    if (!v.isString())
        throw ModelError(quoted(key) + " must be a string");
    return v.string();
}

std::vector<float> readFloats(const Json& object, std::string_view key)
{
    static_assert(std::endian::native == std::endian::little, "the format stores little-endian floats");
    const Json& pieces = member(object, key);
    if (!pieces.isArray())
        throw ModelError(quoted(key) + " must be a list of base64 strings");
    std::size_t length = 0;
    for (const Json& piece : pieces)
    {
        if (!piece.isString())
            throw ModelError(quoted(key) + " must be a list of base64 strings");
        length += piece.string().size();
    }
    // This values is local to the if, so whatever a failed attempt wrote is dropped before the
    // joined text is decoded afresh.
    if (std::vector<float> values; decodePieces(pieces, length, values))
        return values;

    // The pieces are one base64 text, cut anywhere; joined, it names a
    // fault by its offset in the whole.
    std::string text;
    text.reserve(length);
    for (const Json& piece : pieces)
        text += piece.string();
    std::size_t size = 0;
    std::vector<float> values;
    try
    {
        size = decodedSize(text);
        // Rounded up because the bytes are decoded before their number is checked: 5 bytes need
        // room for (5 + 3) / 4 = 2 floats. A bad character is thus reported ahead of a bad size.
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

std::vector<float> readFloats(const Json& object, std::string_view key, Index count)
{
    std::vector<float> values = readFloats(object, key);
    // The count is compared only after decoding, so memory use follows the text's real length and
    // not the declared count.
    if (Index(values.size()) != count)
        throw ModelError(quoted(key) + " holds " + std::to_string(values.size()) + " values, expected "
                         + std::to_string(count));
    return values;
}
} // namespace nnet
