// Malformed or unsupported model texts and ill-fitting inputs end in a
// ModelError that says what is wrong, never in a crash or a read out of
// bounds (the sanitizer build runs these too).

#include "nnet/Model.h"
#include "nnet/ModelError.h"

#include "Fixture.h"
#include "ModelText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using nnettest::Json;

// The fixture is read on the first call and kept for the rest of the process, so the reference
// handed out stays valid for the callers that hold on to it.
const std::string& smallText()
{
    static const std::string text = nnettest::fixture("small_network_random.json");
    return text;
}

// Finds a layer by a linear search and returns a reference into doc, so that an assignment through
// it edits the document itself. An absent name throws std::logic_error rather than ModelError, and
// outside loadError, so a mistyped name in a case cannot pass for an expected refusal.
Json& layer(Json& doc, const std::string& name)
{
    for (Json& entry : doc["architecture"]["config"]["layers"])
        if (entry["name"] == name)
            return entry;
    throw std::logic_error("no layer " + name);
}

// Unlike layer(), this does not fail on an unknown name: operator[] on a non-const Json inserts
// the missing key as null, and a mistyped name would quietly add an entry.
Json& params(Json& doc, const std::string& name)
{
    return doc["trainable_params"][name];
}

// Builds a Model only to see whether the text is refused. Just ModelError is caught, so another
// exception type escapes and fails the test. The fallback "no error" contains none of the expected
// substrings, so a faulty text that loads fails its check too.
std::string loadError(const std::string& text)
{
    try
    {
        nnet::Model model(text);
    }
    catch (const nnet::ModelError& e)
    {
        return e.what();
    }
    return "no error";
}

TEST(ModelErrors, TruncatedTextIsNotValidJson)
{
    const std::string& text = smallText();
    // Cutting two characters removes the last closing brace even when the file ends in a newline
    // character; cutting one might leave the JSON whole.
    for (std::size_t length : {std::size_t(0), std::size_t(1), text.size() / 7, text.size() / 2, text.size() - 2})
        EXPECT_THAT(loadError(text.substr(0, length)), testing::HasSubstr("not valid JSON")) << length;
}

TEST(ModelErrors, EachFaultIsNamed)
{
    // Each case makes one change to a good document and names a part of the message it must cause.
    // The three base64 cases get ever further in decoding: 6 characters are no multiple of 4,
    // "AAAA*AAA" has a fitting length but a bad character, and "AAAA" decodes to 3 bytes, short of
    // one 4-byte float.
    const struct
    {
        const char* fault;
        std::function<void(Json&)> change;
        const char* message;
    } cases[] = {
        {"base64 length", [](Json& d) { params(d, "conv1d")["weights"][0] = "AAAAAA"; },
         "layer \"conv1d\": \"weights\": base64 text of 6 characters"},
        {"base64 character", [](Json& d) { params(d, "dense")["bias"][0] = "AAAA*AAA"; },
         "\"bias\": invalid base64 character"},
        {"partial float", [](Json& d) { params(d, "dense")["bias"] = Json::array({"AAAA"}); },
         "\"bias\" holds 3 bytes"},
        {"weight count",
         [](Json& d) {
             // These values are properly encoded, so it is their count that is refused and not
             // their text.
             params(d, "conv1d_1")["weights"] = nnettest::floats({1, 2, 3});
         },
         "layer \"conv1d_1\": \"weights\" holds 3 values, expected 36"},
        {"missing weights", [](Json& d) { params(d, "batch_normalization").erase("moving_variance"); },
         "layer \"batch_normalization\": missing key \"moving_variance\""},
        {"missing entry", [](Json& d) { d["trainable_params"].erase("dense"); },
         "layer \"dense\": no \"trainable_params\" entry"},
        {"missing section", [](Json& d) { d.erase("architecture"); }, "missing key \"architecture\""},
        {"wrong type", [](Json& d) { layer(d, "conv1d")["config"]["layer"]["config"]["filters"] = "3"; },
         "\"filters\" must be an integer"},
        {"huge size", [](Json& d) { layer(d, "conv1d")["config"]["layer"]["config"]["filters"] = 1 << 24; },
         "too large"},
        {"kernel beyond the frame",
         [](Json& d) { layer(d, "conv1d_3")["config"]["layer"]["config"]["kernel_size"] = {7}; },
         "layer \"conv1d_3\": the entry of \"kernel_size\" must be an integer from 1 to 6"},
        {"unknown layer", [](Json& d) { layer(d, "dense")["class_name"] = "Conv2D"; },
         "layer \"dense\": layer class \"Conv2D\" is not supported"},
        {"unknown inner layer",
         [](Json& d) { layer(d, "max_pooling1d")["config"]["layer"]["class_name"] = "AveragePooling1D"; },
         "\"AveragePooling1D\" is not supported inside TimeDistributed"},
        {"bare convolution", [](Json& d) { layer(d, "conv1d")["class_name"] = "Conv1D"; },
         "layer class \"Conv1D\" is not supported here"},
        {"unknown activation", [](Json& d) { layer(d, "dense")["config"]["activation"] = "softmax"; },
         "unsupported activation \"softmax\""},
        {"wrapper rank", [](Json& d) { params(d, "flatten")["td_output_len"] = nnettest::floats({3}); },
         "layer \"flatten\": td_input_len or td_output_len"},
        {"padding", [](Json& d) { layer(d, "conv1d")["config"]["layer"]["config"]["padding"] = "same"; },
         "only \"valid\" Conv1D"},
        {"merge mode", [](Json& d) { layer(d, "bidirectional")["config"]["merge_mode"] = "sum"; }, "\"concat\""},
        {"last state only",
         [](Json& d) { layer(d, "bidirectional_1")["config"]["layer"]["config"]["return_sequences"] = false; },
         "whole sequence"},
        {"frame axis", [](Json& d) { layer(d, "batch_normalization")["config"]["axis"] = {1}; }, "frame axis"},
        {"negative variance",
         [](Json& d) {
             // Only the last of the ten values is negative, so a check that stopped early would
             // miss it.
             params(d, "batch_normalization")["moving_variance"] = nnettest::floats({1, 1, 1, 1, 1, 1, 1, 1, 1, -1});
         },
         "must be positive"},
        {"not a chain", [](Json& d) { layer(d, "dense")["inbound_nodes"][0][0][0] = "flatten"; }, "only a chain"},
        {"output shape",
         [](Json& d) {
             // A braced pair becomes a JSON object only when its first element is a string, so
             // this is the nested list [[null, 7]].
             d["output_shapes"] = {{nullptr, 7}};
         },
         "\"output_shapes\" differs"},
        {"input shape",
         [](Json& d) {
             // The fixture takes frames of [20, 1], so 21 contradicts its input layer.
             d["input_shapes"] = {{nullptr, 21, 1}};
         },
         "\"input_shapes\" differs"},
        {"output layer", [](Json& d) { d["architecture"]["config"]["output_layers"][0][0] = "dropout_2"; },
         "the last layer must be the model's output layer"},
        {"no layers", [](Json& d) { d["architecture"]["config"]["layers"] = Json::array(); }, "non-empty list"},
    };
    const Json original = Json::parse(smallText());
    for (const auto& c : cases)
    {
        // Each case edits a copy of its own, so that faults do not add up from one case to the
        // next.
        Json doc = original;
        c.change(doc);
        EXPECT_THAT(loadError(doc.dump()), testing::HasSubstr(c.message)) << c.fault;
    }
}

// A Bidirectional layer's kernel is laid out as it is read, in runs of a long
// piece; padding inside the piece is refused as a decode of the whole text
// refuses it, not read as a shorter kernel that leaves a weight unwritten.
TEST(ModelErrors, PaddingInsideALongWeightPieceIsRefused)
{
    const int inputs = 33, units = 8; // a kernel of 1,056 floats: 5,632 characters
    const std::vector<float> kernel(std::size_t(inputs * 4 * units), 0.25f);
    std::vector<std::uint8_t> bytes(kernel.size() * sizeof(float));
    std::memcpy(bytes.data(), kernel.data(), bytes.size());
    // The 4,224 bytes are a multiple of 3, so the text has no padding of its own and each '=' in
    // it later comes from the replacement below.
    const std::string text = nnettest::encodeBase64(bytes);
    const auto load = [&](const std::string& forwardKernel) {
        // The forward kernel goes in as a single piece, past floats(), which would cut it into
        // pieces of 1024 characters.
        Json params = {{"forward_weights", Json::array({forwardKernel})},
                       {"backward_weights", nnettest::floats(kernel)}};
        // The other arrays get the sizes the layer needs, 256 recurrent weights and 32 biases a
        // direction, so that the forward kernel is the only possible fault.
        for (const char* direction : {"forward_", "backward_"})
        {
            params[std::string(direction) + "recurrent_weights"] =
                nnettest::floats(std::vector<float>(std::size_t(units * 4 * units), 0.5f));
            params[std::string(direction) + "bias"] = nnettest::floats(std::vector<float>(std::size_t(4 * units)));
        }
        const nnettest::LayerSpec lstm{"Bidirectional", "bidirectional", nnettest::lstmConfig(units), params};
        return loadError(nnettest::model({inputs}, {lstm}, {2 * units}).dump());
    };
    // Shows that the unpadded text loads, so the refusals below come from the padding alone.
    EXPECT_EQ(load(text), "no error");
    for (std::size_t padding : {1, 2})
        for (std::size_t end : {std::size_t(4095), std::size_t(4096), std::size_t(5000)})
        {
            // Overwrites characters without changing the length. With end 4095 and padding 2,
            // offsets 4094 and 4095 become '=', and the message must give 4094, the first of them.
            // Offset 4095 closes a group of four, where padding would be well placed if the text
            // ended there; 4096 and 5000 open a group.
            std::string padded = text;
            padded.replace(end + 1 - padding, padding, padding, '=');
            EXPECT_THAT(load(padded), testing::HasSubstr("layer \"bidirectional\": \"forward_weights\": invalid "
                                                         "base64 character at offset " +
                                                         std::to_string(end + 1 - padding)))
                << padding << " ending at " << end;
        }
}

TEST(ModelErrors, InputThatDoesNotFitTheModel)
{
    const nnet::Model model(smallText());
    // Where the shape is at fault, the number of values mostly agrees with it, as 42 does with [2,
    // 21, 1], so a check of the count alone would let the input through.
    const struct
    {
        std::vector<nnet::Index> shape;
        std::size_t values;
        const char* message;
    } cases[] = {
        {{2, 20, 1}, 39, "input holds 39 values, its shape [2, 20, 1] needs 40"},
        {{2, 20, 1}, 41, "input holds 41 values"},
        {{2, 21, 1}, 42, "input shape [2, 21, 1] does not fit the model's [null, 20, 1]"},
        {{2, 20}, 40, "does not fit"},
        {{2, 20, 1, 1}, 40, "does not fit"},
        {{-1, 20, 1}, 0, "does not fit"},
        {{}, 0, "does not fit"},
    };
    for (const auto& c : cases)
    {
        try
        {
            model.predict({c.shape, std::vector<float>(c.values)});
            // Without this a predict that returns would pass unnoticed. It does not end the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        }
        catch (const nnet::ModelError& e)
        {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.message));
        }
    }
}
} // namespace
