/*
 * Feeds one running SHA-256 with a model's layers in the order of their list: for each layer its
 * weight arrays, then its name, and returns the hexadecimal digest. The digest depends on the
 * sequence of updates, so reordering arrays or layers changes the result. Convolution kernels are
 * transposed before they are added; the other arrays go in as they are stored.
 */
#include "nnet/ModelHash.h"

#include "nnet/Json.h"
#include "nnet/ModelError.h"
#include "nnet/Sha256.h"
#include "nnet/Shape.h"

namespace nnet
{
namespace
{
void add(Sha256& sha, const std::vector<float>& values)
{
    // Hashes the floats' bytes as they lie in memory, so the digest follows the machine's byte
    // order and tells 0.0 from -0.0.
    sha.update(values.data(), values.size() * sizeof(float));
}

// The text stores a Conv1D kernel as [filters, kernel, channels]; Keras's
// layout is [kernel, channels, filters].
std::vector<float> kerasConvKernel(const Json& config, const Json& params)
{
    const std::vector<float> stored = readFloats(params, "weights");
    const Index filters = readIndex(config, "filters", 1, kMaxValues);
    const Index kernel = readSingleIndex(config, "kernel_size", 1, kMaxValues);
    const Index rows = Index(stored.size()) / filters; // kernel * channels
    // The division rounds down, so multiplying back catches a remainder: 7 values for 2 filters
    // give 3 rows, and 6 is not 7.
    if (rows * filters != Index(stored.size()) || rows % kernel != 0)
        throw ModelError("Conv1D weights do not fit its filters and kernel size");
    std::vector<float> keras(stored.size());
    // Transposes filters x rows to rows x filters. With 2 filters and 3 rows, stored[3], the first
    // value of filter 1, moves to keras[1].
    for (Index f = 0; f < filters; ++f)
        for (Index r = 0; r < rows; ++r)
            keras[std::size_t(r * filters + f)] = stored[std::size_t(f * rows + r)];
    return keras;
}

// Keras's own order of a layer's weight arrays; other kinds have none.
void addWeights(Sha256& sha, std::string_view kind, const Json& config, const Json& params)
{
    if (kind == "Conv1D" || kind == "Dense")
    {
        add(sha, kind == "Conv1D" ? kerasConvKernel(config, params) : readFloats(params, "weights"));
        if (readBool(config, "use_bias"))
            add(sha, readFloats(params, "bias"));
    }
    else if (kind == "BatchNormalization")
    {
        if (readBool(config, "scale"))
            add(sha, readFloats(params, "gamma"));
        if (readBool(config, "center"))
            add(sha, readFloats(params, "beta"));
        add(sha, readFloats(params, "moving_mean"));
        add(sha, readFloats(params, "moving_variance"));
    }
    else if (kind == "Bidirectional")
    {
        // The bias flag is the wrapped layer's, one for both directions.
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
    const Json doc = parseModelText(text);
    const Json& layers = member(member(member(doc, "architecture"), "config"), "layers");
    const Json& trainableParams = member(doc, "trainable_params");
    if (!layers.isArray())
        throw ModelError("\"layers\" must be a list");

    Sha256 sha;
    for (const Json& entry : layers)
    {
        const std::string_view name = readString(entry, "name");
        // A pointer, so that it can move to the wrapped layer's config below; name stays the
        // wrapper's, which is the key looked up in the trainable parameters.
        const Json* config = &member(entry, "config");
        std::string_view kind = readString(entry, "class_name");
        if (kind == "TimeDistributed")
        {
            const Json& inner = member(*config, "layer");
            kind = readString(inner, "class_name");
            config = &member(inner, "config");
        }
        // Layers without weights have no entry, or only TimeDistributed's.
        if (const Json* params = trainableParams.find(name))
            addWeights(sha, kind, *config, *params);
        // Added for layers without weights too, so they also count in the digest.
        sha.update(name.data(), name.size());
    }
    return sha.finishHex();
}
} // namespace nnet
