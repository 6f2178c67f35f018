/*
 * Feeds one running SHA-256 context from a parsed model text, layer by layer, and returns the
 * digest as hexadecimal text. For each layer modelHash looks through a TimeDistributed wrapper to
 * the inner kind and configuration, lets addWeights add the arrays of that kind, and then adds the
 * layer's name. Nothing separates the arrays in the stream, so their order and layout alone decide
 * the digest, and a change to either changes the result.
 */
#include "ModelHash.h"

#include "nnet/ModelDocument.h"
#include "nnet/ModelError.h"
#include "nnet/Shape.h"

#include <nettle/sha2.h>

namespace nnettest
{
namespace
{
using namespace nnet;

// Hashes the floats as they lie in memory, so the digest depends on the machine's byte order. An
// empty array adds nothing.
void add(sha256_ctx& sha, const std::vector<float>& values)
{
    sha256_update(&sha, values.size() * sizeof(float), reinterpret_cast<const std::uint8_t*>(values.data()));
}

// The text stores a Conv1D kernel as [filters, kernel, channels]; Keras's
// layout is [kernel, channels, filters].
std::vector<float> kerasConvKernel(const JsonValue& config, const JsonValue& params)
{
    const std::vector<float> stored = readFloats(params, "weights");
    // The lower bounds of 1 keep the divisors below from being zero.
    const Index filters = readIndex(config, "filters", 1, kMaxValues);
    const Index kernel = readSingleIndex(config, "kernel_size", 1, kMaxValues);
    const Index rows = Index(stored.size()) / filters; // kernel * channels
    // Multiplying back exposes a remainder the division dropped: 10 values for 4 filters give 2
    // rows, and 2 * 4 is not 10.
    if (rows * filters != Index(stored.size()) || rows % kernel != 0)
        throw ModelError("Conv1D weights do not fit its filters and kernel size");
    std::vector<float> keras(stored.size());
    // A plain transpose, since kernel and channels keep their order within a row. With 2 filters
    // and 3 rows, stored[3], the first value of filter 1, moves to keras[1].
    for (Index f = 0; f < filters; ++f)
        for (Index r = 0; r < rows; ++r)
            keras[std::size_t(r * filters + f)] = stored[std::size_t(f * rows + r)];
    return keras;
}

// Keras's own order of a layer's weight arrays; other kinds have none.
void addWeights(sha256_ctx& sha, std::string_view kind, const JsonValue& config, const JsonValue& params)
{
    if (kind == "Conv1D" || kind == "Dense")
    {
        add(sha, kind == "Conv1D" ? kerasConvKernel(config, params) : readFloats(params, "weights"));
        if (readBool(config, "use_bias"))
            add(sha, readFloats(params, "bias"));
    }
    else if (kind == "BatchNormalization")
    {
        // gamma and beta are read only when their flags are set, as a layer without them need not
        // have the keys.
        if (readBool(config, "scale"))
            add(sha, readFloats(params, "gamma"));
        if (readBool(config, "center"))
            add(sha, readFloats(params, "beta"));
        add(sha, readFloats(params, "moving_mean"));
        add(sha, readFloats(params, "moving_variance"));
    }
    else if (kind == "Bidirectional")
    {
        // modelHash unwraps only TimeDistributed, so config is still the wrapper's here and the
        // flag lies in the inner layer's.
        const bool useBias = readBool(member(member(config, "layer"), "config"), "use_bias");
        for (const std::string direction : {"forward_", "backward_"})
        {
            add(sha, readFloats(params, direction + "weights"));
            add(sha, readFloats(params, direction + "recurrent_weights"));
            if (useBias)
                add(sha, readFloats(params, direction + "bias"));
        }
    }
}
} // namespace

std::string modelHash(std::string_view text)
{
    const ModelDocument document(text);
    const JsonValue doc = document.root();
    const JsonValue layers = member(member(member(doc, "architecture"), "config"), "layers");
    const JsonValue trainableParams = member(doc, "trainable_params");
    if (!layers.isArray())
        throw ModelError("\"layers\" must be a list");

    sha256_ctx sha;
    sha256_init(&sha);
    for (const JsonValue& entry : layers)
    {
        const std::string_view name = readString(entry, "name");
        JsonValue config = member(entry, "config");
        std::string_view kind = readString(entry, "class_name");
        if (kind == "TimeDistributed")
        {
            const JsonValue inner = member(config, "layer");
            kind = readString(inner, "class_name");
            config = member(inner, "config");
        }
        // Layers without weights have no entry, or only TimeDistributed's.
        if (const std::optional<JsonValue> params = trainableParams.find(name))
            addWeights(sha, kind, config, *params);
        // The name goes in for layers without weights as well, so renaming or reordering those
        // changes the digest too.
        sha256_update(&sha, name.size(), reinterpret_cast<const std::uint8_t*>(name.data()));
    }
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&sha, sizeof digest, digest);
    std::string hex;
    for (const std::uint8_t byte : digest)
    {
        // The high half of the byte comes first: 0xe3 gives "e3".
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 15];
    }
    return hex;
}
} // namespace nnettest
