// The model text's JSON reader, against nlohmann's as the oracle: the same
// texts accepted, the same values read, the same texts refused.

#include "nnet/Base64.h"
#include "nnet/Model.h"
#include "nnet/ModelDocument.h"
#include "nnet/ModelError.h"
#include "nnet/ModelTests.h"

#include "ModelText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Oracle = nlohmann::json;

// How an array's items are reached: each by its index, or by the walk from
// one to the next.
enum class Walk
{
    byIndex,
    byIterator,
};

void expectSame(const nnet::JsonValue& ours, const Oracle& oracle, const std::string& where, Walk walk)
{
    SCOPED_TRACE(where);
    ASSERT_EQ(ours.isNull(), oracle.is_null());
    ASSERT_EQ(ours.isBoolean(), oracle.is_boolean());
    ASSERT_EQ(ours.isNumber(), oracle.is_number());
    ASSERT_EQ(ours.isInteger(), oracle.is_number_integer());
    ASSERT_EQ(ours.isString(), oracle.is_string());
    ASSERT_EQ(ours.isArray(), oracle.is_array());
    ASSERT_EQ(ours.isObject(), oracle.is_object());
    if (oracle.is_boolean())
        EXPECT_EQ(ours.boolean(), oracle.get<bool>());
    else if (oracle.is_number_unsigned())
        EXPECT_EQ(ours.unsignedInteger(), oracle.get<std::uint64_t>());
    else if (oracle.is_number_integer())
        EXPECT_EQ(ours.integer(), oracle.get<std::int64_t>());
    else if (oracle.is_number())
    {
        // The same bits: both readers round correctly.
        const double a = ours.number(), b = oracle.get<double>();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " " << b;
    }
    else if (oracle.is_string())
        EXPECT_EQ(ours.string(), oracle.get_ref<const std::string&>());
    else if (oracle.is_array() && walk == Walk::byIndex)
    {
        ASSERT_EQ(ours.size(), oracle.size());
        for (std::size_t i = 0; i < oracle.size(); ++i)
            expectSame(ours[i], oracle[i], where + "[" + std::to_string(i) + "]", walk);
    }
    else if (oracle.is_array())
    {
        std::size_t i = 0;
        for (const nnet::JsonValue& item : ours)
        {
            ASSERT_LT(i, oracle.size());
            expectSame(item, oracle[i], where + "[" + std::to_string(i) + "]", walk);
            ++i;
        }
        EXPECT_EQ(i, oracle.size()) << where;
    }
    else if (oracle.is_object())
    {
        // Of a key written twice, both read the last.
        for (const auto& [key, value] : oracle.items())
        {
            const std::optional<nnet::JsonValue> found = ours.find(key);
            ASSERT_TRUE(found.has_value()) << key;
            expectSame(*found, value, where + "." + key, walk);
        }
    }
}

void expectSame(const nnet::JsonValue& ours, const Oracle& oracle, const std::string& where)
{
    expectSame(ours, oracle, where, Walk::byIndex);
    expectSame(ours, oracle, where, Walk::byIterator);
}

TEST(Json, ReadsWhatTheOracleReads)
{
    for (const char* text : {
             "{}",
             " [ ] ",
             "\t\r\n{\"a\" : [1, -2, 0, -0, 3.5, 1e3, 1E+3, -0.5e-2, 2.5e-310, true, false, null]}\n",
             "[0.1, 0.30000000000000004, 1.7976931348623157e308, 4.9e-324, 123456789012345678901234567890]",
             "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
             R"(["", "plain", "\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac\ud83d\ude00", "\u0000"])",
             "[\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf\"]",
             R"({"a": {"b": {"c": [[], [{}], [[1]]]}}, "d": "AAAA"})",
             R"({"a": 1, "a": 2})",
             "7",
             "\"alone\"",
         })
    {
        const Oracle oracle = Oracle::parse(text);
        expectSame(nnet::ModelDocument(text).root(), oracle, text);
    }
}

TEST(Json, RefusesWhatTheOracleRefuses)
{
    for (const char* text : {
             "",
             "  ",
             "{",
             "[1,]",
             "[1 2]",
             "{\"a\"}",
             "{\"a\":}",
             "{\"a\":1,}",
             "{a:1}",
             "{\"a\" 1}",
             "[01]",
             "[1.]",
             "[.5]",
             "[-]",
             "[1e]",
             "[+1]",
             "[0x10]",
             "[NaN]",
             "[tru]",
             "[nul]",
             "[1] 2",
             "[1] [2]",
             "[1]]",
             "{}}",
             "{} {}",
             "7 8",
             "\"a\" \"b\"",
             "[1, 2] 3]",
             "[{\"a\": 1}, [2] {}]",
             "\"abc",
             "\"a\x01\"",
             "\"a\nb\"",
             R"("\q")",
             R"("\u12")",
             R"("\u12G4")",
             R"("\u-123")",
             R"("\ud800")",
             R"("\ud800\u0041")",
             R"("\udc00")",
             "\"\xff\"",
             "\"\x80\"",
             "\"\xc0\x80\"",
             "\"\xe0\x80\x80\"",
             "\"\xed\xa0\x80\"",
             "\"\xf4\x90\x80\x80\"",
             "\"\xc3\"",
             "\"\xe2\x82\"",
         })
    {
        EXPECT_FALSE(Oracle::accept(text)) << text;
        EXPECT_THROW(nnet::ModelDocument{text}, nnet::ModelError) << text;
    }
}

// Every byte value at every place of a long string, where the reader checks
// whole words, and of a short one, where it checks bytes.
TEST(Json, TakesEachByteOfAStringAsTheOracleDoes)
{
    for (std::size_t length : {std::size_t(5), std::size_t(27)})
        for (std::size_t at = 0; at < length; ++at)
            for (int byte = 0; byte < 256; ++byte)
            {
                std::string text = "[\"" + std::string(length, 'A') + "\"]";
                text[2 + at] = char(byte);
                const bool accepted = Oracle::accept(text);
                if (accepted)
                    expectSame(nnet::ModelDocument(text).root(), Oracle::parse(text), text);
                else
                    EXPECT_THROW(nnet::ModelDocument{text}, nnet::ModelError) << byte << " at " << at;
            }
}

// The shipped chord network read where it lies, as the engine reads it,
// holds the values the oracle reads, and each of its weight arrays, read
// whole or handed on in pieces, encodes back to its base64 text: reading the
// text in place loses or changes nothing of the model.
TEST(Json, ReadsTheShippedModelAsTheOracleDoes)
{
    std::ifstream file(NNET_SHIPPED_MODEL, std::ios::binary);
    ASSERT_TRUE(file) << NNET_SHIPPED_MODEL;
    std::ostringstream read;
    read << file.rdbuf();
    const std::string text = read.str() + std::string(nnet::ModelText::kPadding, ' ');
    const std::string_view model = std::string_view(text).substr(0, text.size() - nnet::ModelText::kPadding);
    const nnet::ModelDocument document(nnet::ModelText::padded(model));
    const Oracle oracle = Oracle::parse(model);
    expectSame(document.root(), oracle, "model");

    const nnet::JsonValue params = *document.root().find("trainable_params");
    int arrays = 0;
    for (const auto& [layer, keys] : oracle["trainable_params"].items())
        for (const auto& [key, pieces] : keys.items())
        {
            SCOPED_TRACE(layer + "." + key);
            std::string joined;
            for (const Oracle& piece : pieces)
                joined += piece.get<std::string>();
            const nnet::JsonValue layerParams = *params.find(layer);
            const std::vector<float> whole = nnet::readFloats(layerParams, key);
            std::vector<float> handed;
            nnet::readFloats(layerParams, key, nnet::Index(whole.size()),
                             [&](nnet::Index first, std::span<const float> values) {
                                 ASSERT_EQ(first, nnet::Index(handed.size()));
                                 handed.insert(handed.end(), values.begin(), values.end());
                             });
            ASSERT_EQ(handed.size(), whole.size());
            EXPECT_EQ(std::memcmp(handed.data(), whole.data(), whole.size() * sizeof(float)), 0);
            std::vector<std::uint8_t> bytes(whole.size() * sizeof(float));
            std::memcpy(bytes.data(), whole.data(), bytes.size());
            EXPECT_EQ(nnettest::encodeBase64(bytes), joined);
            ++arrays;
        }
    EXPECT_GT(arrays, 30);
}

// A float array's base64 text may be cut anywhere; cut between groups of
// four, as the exporter cuts it, its pieces are decoded one by one.
TEST(Json, FloatsReadTheSameWhereverTheirTextIsCut)
{
    std::vector<float> values(37);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.37f * float(i) - 3.0f;
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    const std::string text = nnettest::encodeBase64(bytes);
    for (std::size_t cut : {std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(8), std::size_t(52),
                            text.size() - 1, text.size()})
    {
        Oracle pieces = Oracle::array();
        for (std::size_t at = 0; at < text.size(); at += cut)
            pieces.push_back(text.substr(at, cut));
        const std::string json = Oracle{{"w", pieces}}.dump();
        const std::vector<float> read = nnet::readFloats(nnet::ModelDocument(json).root(), "w");
        ASSERT_EQ(read.size(), values.size()) << cut;
        EXPECT_EQ(std::memcmp(read.data(), values.data(), bytes.size()), 0) << cut;
    }
}

// Handed on piece by piece, the floats are those read whole, in order, for
// a text long enough to be decoded in several runs, cut as the exporter
// cuts it (in groups of four, floats straddling the pieces) or anywhere.
TEST(Json, FloatsHandedOnInPiecesAreTheFloatsReadWhole)
{
    std::vector<float> values(3001);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 0.37f * float(i) - 3.0f;
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    const std::string text = nnettest::encodeBase64(bytes);
    for (std::size_t cut :
         {std::size_t(4), std::size_t(12), std::size_t(1024), std::size_t(4100), std::size_t(5001), text.size()})
    {
        Oracle pieces = Oracle::array();
        for (std::size_t at = 0; at < text.size(); at += cut)
            pieces.push_back(text.substr(at, cut));
        const nnet::ModelDocument document(Oracle{{"w", pieces}}.dump());
        std::vector<float> read;
        nnet::readFloats(document.root(), "w", nnet::Index(values.size()),
                         [&](nnet::Index first, std::span<const float> got) {
                             ASSERT_EQ(first, nnet::Index(read.size())) << cut;
                             read.insert(read.end(), got.begin(), got.end());
                         });
        ASSERT_EQ(read.size(), values.size()) << cut;
        EXPECT_EQ(std::memcmp(read.data(), values.data(), bytes.size()), 0) << cut;
        EXPECT_NO_THROW(nnet::requireFloats(document.root(), "w", nnet::Index(values.size()))) << cut;
    }
}

// Handed on or only measured, a float text's faults are named as when it is
// read whole; a wrong count is found before anything is handed on.
TEST(Json, FloatsHandedOnOrMeasuredNameTheFaultsOfFloatsReadWhole)
{
    const struct
    {
        const char* json;
        nnet::Index count;
    } cases[] = {
        {R"({"w": ["AAAAAAAA", "AAAAA*AA"]})", 3},
        {R"({"w": ["AAAA", "AA*AAAAA"]})", 2},
        {R"({"w": ["AAAA", "AAAAAAAA"]})", 2},
        {R"({"w": ["AAAA", "AAAAAA"]})", 2},
        {R"({"w": ["AAA=", "AAAAAAAA"]})", 2},
        {R"({"w": ["AAAA", "AAA="]})", 1},
        {R"({"w": ["AAAA", 7]})", 1},
        {R"({"w": ["AAAAAA", "AA"]})", 3},
        {R"({"w": "AAAAAAAA"})", 2},
    };
    const auto message = [](const auto& read) -> std::string {
        try
        {
            read();
        }
        catch (const nnet::ModelError& e)
        {
            return e.what();
        }
        return "no error";
    };
    for (const auto& c : cases)
    {
        const nnet::ModelDocument document(c.json);
        const std::string whole = message([&] { nnet::readFloats(document.root(), "w", c.count); });
        ASSERT_NE(whole, "no error") << c.json;
        bool handed = false;
        EXPECT_EQ(message([&] {
                      nnet::readFloats(document.root(), "w", c.count,
                                       [&](nnet::Index, std::span<const float>) { handed = true; });
                  }),
                  whole)
            << c.json;
        if (whole.find("values, expected") != std::string::npos)
        {
            EXPECT_FALSE(handed) << c.json;
        }
        if (whole.find("invalid base64") == std::string::npos)
        {
            EXPECT_EQ(message([&] { nnet::requireFloats(document.root(), "w", c.count); }), whole) << c.json;
        }
    }
}

TEST(Json, FloatTextFaultsAreNamedByTheirPlaceInTheWholeText)
{
    const struct
    {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"w": ["AAAA", "AA*A"]})", "\"w\": invalid base64 character at offset 6"},
        {R"({"w": ["AAA=", "AAAA"]})", "\"w\": invalid base64 character at offset 3"},
        {R"({"w": ["AAAA", "AAAAAA"]})", "\"w\": base64 text of 10 characters"},
        {R"({"w": ["AAAA", "AAA="]})", "\"w\" holds 5 bytes, not whole floats"},
        {R"({"w": ["AAAA", 7]})", "\"w\" must be a list of base64 strings"},
    };
    for (const auto& c : cases)
    {
        try
        {
            nnet::readFloats(nnet::ModelDocument(c.json).root(), "w");
            ADD_FAILURE() << c.json << ": no error";
        }
        catch (const nnet::ModelError& e)
        {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.message)) << c.json;
        }
    }
}

// The floats a decode of a float array's whole text makes, or the fault it
// finds in the text.
struct WholeDecode
{
    std::optional<std::vector<float>> floats;
    std::string fault;
};

WholeDecode decodeWholeText(const std::string& text)
{
    try
    {
        std::vector<std::uint8_t> bytes(nnet::decodedSize(text));
        nnet::decodeBase64(text, bytes.data());
        if (bytes.size() % sizeof(float) != 0)
            return {std::nullopt, std::to_string(bytes.size()) + " bytes, not whole floats"};
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), bytes.size());
        return {values, ""};
    }
    catch (const nnet::ModelError& e)
    {
        return {std::nullopt, e.what()};
    }
}

// Read whole or handed on, a float array cut into pieces holds the floats
// of a decode of its whole text, or is refused for the fault that decode
// finds. Handed on, every value is handed exactly once, in order, before the
// reading ends without a fault: none is left unwritten.
void expectFloatsOfTheWholeText(const std::vector<std::string>& pieces, const std::string& where)
{
    SCOPED_TRACE(where);
    std::string joined;
    for (const std::string& piece : pieces)
        joined += piece;
    const WholeDecode oracle = decodeWholeText(joined);
    const nnet::ModelDocument document(Oracle{{"w", pieces}}.dump());
    const nnet::JsonValue root = document.root();

    std::string wholeFault = "no error";
    try
    {
        const std::vector<float> values = nnet::readFloats(root, "w");
        if (!oracle.floats)
            ADD_FAILURE() << "accepted, though the whole text is refused: " << oracle.fault;
        else if (values.size() != oracle.floats->size())
            ADD_FAILURE() << values.size() << " values read, " << oracle.floats->size() << " in the whole text";
        else
            EXPECT_EQ(std::memcmp(values.data(), oracle.floats->data(), values.size() * sizeof(float)), 0);
    }
    catch (const nnet::ModelError& e)
    {
        wholeFault = e.what();
        EXPECT_FALSE(oracle.floats) << "refused, though the whole text is not: " << wholeFault;
        EXPECT_THAT(wholeFault, testing::HasSubstr(oracle.fault));
    }

    // As many values as the text's length declares, whatever it holds.
    if (joined.size() % 4 != 0 || nnet::decodedSize(joined) % sizeof(float) != 0)
        return;
    const nnet::Index count = nnet::Index(nnet::decodedSize(joined) / sizeof(float));
    std::vector<float> handed;
    std::string handedFault = "no error";
    try
    {
        nnet::readFloats(root, "w", count, [&](nnet::Index first, std::span<const float> values) {
            ASSERT_EQ(first, nnet::Index(handed.size()));
            handed.insert(handed.end(), values.begin(), values.end());
        });
    }
    catch (const nnet::ModelError& e)
    {
        handedFault = e.what();
    }
    EXPECT_EQ(handedFault, wholeFault);
    if (handedFault == "no error")
    {
        EXPECT_EQ(handed.size(), std::size_t(count)) << "values left unwritten";
        ASSERT_TRUE(oracle.floats) << "handed on, though the whole text is refused: " << oracle.fault;
        ASSERT_EQ(handed.size(), oracle.floats->size());
        EXPECT_EQ(std::memcmp(handed.data(), oracle.floats->data(), handed.size() * sizeof(float)), 0);
    }
}

// Characters of the base64 alphabet, without padding, drawn at random.
std::string randomBase64(std::size_t length, std::mt19937& random)
{
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string text(length, 'A');
    for (char& c : text)
        c = kAlphabet[pick(random)];
    return text;
}

std::vector<std::string> cutEvery(const std::string& text, std::size_t cut)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size(); at += cut)
        pieces.push_back(text.substr(at, cut));
    return pieces;
}

// Padding is taken at the end of a float array's whole text alone, wherever
// it falls in a piece: "=" or "==" at every place around the runs of 4,096
// characters in which long pieces are decoded and at the text's end, in
// texts whose end padding leaves whole floats or not, in one piece or cut
// as the exporter cuts (1,024), in groups of four across the runs (4,100)
// or anywhere (4,097).
TEST(Json, FloatsArePaddedOnlyAtTheEndOfTheWholeText)
{
    std::mt19937 random(29);
    for (std::size_t length : {std::size_t(4104), std::size_t(4108), std::size_t(4112), std::size_t(8208)})
    {
        const std::string text = randomBase64(length, random);
        std::vector<std::size_t> places;
        for (std::size_t at = 4088; at < 4104; ++at)
            places.push_back(at);
        for (std::size_t at = length - 8; at < length; ++at)
            places.push_back(at);
        if (length > 8192)
            for (std::size_t at = 8184; at < 8200; ++at)
                places.push_back(at);
        for (const std::size_t at : places)
            for (const std::string_view padding : {"=", "=="})
            {
                if (at + 1 < padding.size())
                    continue;
                std::string padded = text;
                padded.replace(at + 1 - padding.size(), padding.size(), padding);
                const std::string where = std::to_string(length) + " characters, \"" + std::string(padding) +
                                          "\" ending at " + std::to_string(at);
                expectFloatsOfTheWholeText({padded}, where + ", one piece");
                for (std::size_t cut : {std::size_t(1024), std::size_t(4100), std::size_t(4097)})
                    expectFloatsOfTheWholeText(cutEvery(padded, cut), where + ", cut every " + std::to_string(cut));
            }
    }
}

// Random float texts, some with padding put anywhere, cut into pieces of
// random lengths: in groups of four, as the exporter cuts, or anywhere.
TEST(Json, FloatsOfRandomlyCutTextsAreThoseOfTheWholeText)
{
    std::mt19937 random(31);
    for (int trial = 0; trial < 300; ++trial)
    {
        const std::size_t length = 4 * std::uniform_int_distribution<std::size_t>(1, 3200)(random);
        std::string text = randomBase64(length, random);
        const int padding = std::uniform_int_distribution<int>(0, 2)(random);
        if (padding > 0)
        {
            // Near the end of a run of 4,096 characters, more often than not.
            std::size_t at = std::uniform_int_distribution<std::size_t>(0, length - 1)(random);
            if (trial % 3 != 0 && length > 4096)
                at = std::min(length - 1, 4095 + 4096 * std::uniform_int_distribution<std::size_t>(0, 2)(random));
            at = std::max<std::size_t>(at, std::size_t(padding) - 1);
            text.replace(at + 1 - std::size_t(padding), std::size_t(padding), std::size_t(padding), '=');
        }
        const bool groups = trial % 2 == 0;
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < text.size();)
        {
            std::size_t cut = std::uniform_int_distribution<std::size_t>(1, 6000)(random);
            if (groups)
                cut = (cut + 3) / 4 * 4;
            pieces.push_back(text.substr(at, cut));
            at += cut;
        }
        expectFloatsOfTheWholeText(pieces, "trial " + std::to_string(trial) + ": " + std::to_string(length) +
                                               " characters in " + std::to_string(pieces.size()) + " pieces");
    }
}

TEST(Json, SaysWhatIsWrongWithTheText)
{
    try
    {
        nnet::ModelDocument("{\"a\": [1, 2,, 3]}");
        FAIL() << "no error";
    }
    catch (const nnet::ModelError& e)
    {
        EXPECT_THAT(e.what(), testing::HasSubstr("not valid JSON"));
        EXPECT_THAT(e.what(), testing::HasSubstr("superfluous commas"));
    }
}

// A number beyond the double range has no value to read; nor has a text
// nested deep enough to exhaust the stack.
TEST(Json, RefusesWhatItCannotHold)
{
    EXPECT_THROW(nnet::ModelDocument("[1e400]"), nnet::ModelError);
    EXPECT_THROW(nnet::ModelDocument("[-1e400]"), nnet::ModelError);
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_THROW(nnet::ModelDocument{deep}, nnet::ModelError);
    const std::string shallow = std::string(200, '[') + std::string(200, ']');
    EXPECT_NO_THROW(nnet::ModelDocument{shallow});
}

// What other JSON readers take, though RFC 8259 lets a reader refuse it: a
// leading byte-order mark, and numbers too small for a double, which read as
// 0 of their sign.
TEST(Json, ReadsWhatOtherReadersTake)
{
    for (const char* text : {
             "\xEF\xBB\xBF{\"a\": [1, \"\xEF\xBB\xBF\"]}",
             "[1e-400, -1e-400, 2e-324, 0.1e-99999, 123e-330]",
         })
    {
        const Oracle oracle = Oracle::parse(text);
        expectSame(nnet::ModelDocument(text).root(), oracle, text);
    }
    // A mark anywhere else is not JSON.
    for (const char* text : {"\xEF\xBB\xBF\xEF\xBB\xBF{}", " \xEF\xBB\xBF{}", "[\xEF\xBB\xBF]"})
    {
        EXPECT_FALSE(Oracle::accept(text)) << text;
        EXPECT_THROW(nnet::ModelDocument{text}, nnet::ModelError) << text;
    }
}

// However many digits a number is written with, it reads as the nearest
// double, as the oracle reads it, or is refused when it lies beyond the
// range: past 19 significant digits with a fraction or an exponent too.
TEST(Json, ReadsEveryNumberAsTheNearestDouble)
{
    for (const char* text : {
             "[0.1000000000000000000000000001, -0.1000000000000000000000000001, 12345678901234567890.5]",
             "[0.0010000000000000000208, 1.0000000000000000208e-3, 10000000000000000000000e-25]",
             "[1.7976931348623157000000001e308, 2.2250738585072011000000001e-308, 4.9406564584124654e-324]",
             "[1.00000000000000000000000000000000000000000000000000000000000000001, 3.0000000000000000000001e-320]",
             "0.1000000000000000000000000001",
         })
        expectSame(nnet::ModelDocument(text).root(), Oracle::parse(text), text);
    for (const char* text : {"[1.7976931348623159000000001e308]", "[-99999999999999999999999.5e300]"})
    {
        EXPECT_FALSE(Oracle::accept(text)) << text;
        EXPECT_THROW(nnet::ModelDocument{text}, nnet::ModelError) << text;
    }
}

// The shipped network with its one fractional setting, "epsilon": 0.001,
// written with 20 significant digits of the same double, predicts the same
// bits.
TEST(Json, TheShippedModelPredictsTheSameWithItsEpsilonWrittenLong)
{
    std::ifstream file(NNET_SHIPPED_MODEL, std::ios::binary);
    ASSERT_TRUE(file) << NNET_SHIPPED_MODEL;
    std::ostringstream read;
    read << file.rdbuf();
    const std::string text = read.str();
    const std::string shortEpsilon = "\"epsilon\": 0.001,";
    std::string longer = text;
    const std::size_t at = longer.find(shortEpsilon);
    ASSERT_NE(at, std::string::npos);
    longer.replace(at, shortEpsilon.size(), "\"epsilon\": 0.0010000000000000000208,");

    const nnet::Tensor input = nnet::readTestCases(text).at(0).input;
    const nnet::Tensor expected = nnet::Model(text).predict(input);
    const nnet::Tensor got = nnet::Model(longer).predict(input);
    ASSERT_EQ(got.values.size(), expected.values.size());
    EXPECT_EQ(std::memcmp(got.values.data(), expected.values.data(), got.values.size() * sizeof(float)), 0);
}

// A text may be a scalar alone, with whitespace around it and nothing else.
TEST(Json, ReadsAScalarTextAsTheOracleDoes)
{
    for (const char* text :
         {"true", "false", "null", "true \r\n", "null\n", "\tfalse\r\n", " 7 ", "-0.5\n", "\"a\" ", "1e5\t"})
        EXPECT_NO_THROW(expectSame(nnet::ModelDocument(text).root(), Oracle::parse(text), text)) << text;
    for (const char* text : {"falseB", "trueX", "null0", "nulll", "true false", "tru", "7x", "\"a\"x", "-", "[] x"})
    {
        EXPECT_FALSE(Oracle::accept(text)) << text;
        EXPECT_THROW(nnet::ModelDocument{text}, nnet::ModelError) << text;
    }
}

TEST(Json, FindsNothingOutsideAnObject)
{
    const nnet::ModelDocument document(R"({"a": [{"b": 1}]})");
    const nnet::JsonValue doc = document.root();
    EXPECT_FALSE(doc.find("b"));
    EXPECT_FALSE(doc.find("a")->find("b"));
    EXPECT_EQ((*doc.find("a"))[0].find("b")->integer(), 1);
}

// A walk through a list goes on where it stood whatever was asked of the
// document between its steps: other walks of the same list and of lists
// within its items, keys looked up, items found by index.
TEST(Json, WalksThroughAListWhateverIsAskedBetweenTheSteps)
{
    const char* text = R"({"before": {"k": [7, 8]},
        "list": [{"name": "a", "dims": [1, [2, 3], {"x": 4}]}, [], "s", 5, {"name": "b", "dims": []}, [[6], 7], null],
        "after": [9, {"k": 10}]})";
    const Oracle oracle = Oracle::parse(text);
    const nnet::ModelDocument document(text);
    const nnet::JsonValue root = document.root();
    const nnet::JsonValue list = *root.find("list");
    const Oracle& items = oracle["list"];

    std::size_t i = 0;
    for (const nnet::JsonValue& item : list)
    {
        ASSERT_LT(i, items.size());
        const std::string where = "list[" + std::to_string(i) + "]";
        // The same list walked whole from each of its items, twice over.
        std::size_t j = 0;
        for (const nnet::JsonValue& other : list)
        {
            ASSERT_LT(j, items.size());
            expectSame(other, items[j], where + " then list[" + std::to_string(j) + "]", Walk::byIterator);
            ++j;
        }
        EXPECT_EQ(j, items.size()) << where;
        EXPECT_EQ((*root.find("before")->find("k"))[1].integer(), 8) << where;
        EXPECT_EQ(root.find("after")->size(), 2u) << where;
        EXPECT_EQ(list.size(), items.size()) << where;
        expectSame(list[items.size() - 1 - i], items[items.size() - 1 - i], where + " by index", Walk::byIndex);
        expectSame(item, items[i], where, Walk::byIterator);
        ++i;
    }
    EXPECT_EQ(i, items.size());
}

// Whatever else a value is, it has no items to walk.
TEST(Json, WalksNoItemsOutsideAList)
{
    const nnet::ModelDocument document(R"({"a": [], "b": {"c": [1]}, "d": "[1]", "e": 0, "f": null})");
    for (const char* key : {"a", "b", "d", "e", "f"})
    {
        const nnet::JsonValue value = *document.root().find(key);
        EXPECT_TRUE(value.begin() == value.end()) << key;
    }
    EXPECT_TRUE(document.root().begin() == document.root().end());
}
} // namespace
