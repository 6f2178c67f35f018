// The chord network's cost in the engine: parsing the model text once per
// engine (copied first, as a text from outside is, or in place, as the
// engine reads its own), and one prediction over all frames of a file (600
// frames is a minute of audio, 2,400 a four-minute song).
// tools/model/bench_torch.py times PyTorch on the same model, input and
// sizes. The layers' matrix products alone show how close they come to the
// processor's rate. Texts with one very long list show that reading grows
// with a list's length and no faster.

#include "nnet/Model.h"
#include "nnet/ModelError.h"
#include "nnet/ModelTests.h"
#include "nnet/WeightMatrix.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string& modelText()
{
    static const std::string text = [] {
        std::ifstream file(NNET_CHORD_MODEL, std::ios::binary);
        std::ostringstream s;
        s << file.rdbuf();
        return s.str();
    }();
    return text;
}

void BM_ParseModel(benchmark::State& state)
{
    const std::string& text = modelText();
    for (auto _ : state)
    {
        nnet::Model model(text);
        benchmark::DoNotOptimize(&model);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseModel)->Unit(benchmark::kMillisecond);

// As the engine reads its embedded text: in place, without a copy.
void BM_ParseModelPadded(benchmark::State& state)
{
    const std::string text = modelText() + std::string(nnet::ModelText::kPadding, ' ');
    const std::string_view view = std::string_view(text).substr(0, modelText().size());
    for (auto _ : state)
    {
        nnet::Model model(nnet::ModelText::padded(view));
        benchmark::DoNotOptimize(&model);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(view.size()));
}
BENCHMARK(BM_ParseModelPadded)->Unit(benchmark::kMillisecond);

// A model text of an input layer of frames of inputFrame (the text written
// as a list's entries), then the Dropout layers dropout_0 .. dropout_{n-1}
// in a chain, whose output shape is the input's.
std::string chainText(const std::string& inputFrame, const std::string& declaredFrame, int dropouts)
{
    std::string layers = R"({"class_name": "InputLayer", "name": "input_1", "inbound_nodes": [], "config": )"
                         R"({"batch_input_shape": [null, null, )" +
                         inputFrame + R"(], "dtype": "float32", "name": "input_1"}})";
    std::string previous = "input_1";
    for (int i = 0; i < dropouts; ++i)
    {
        const std::string name = "dropout_" + std::to_string(i);
        layers += R"(, {"class_name": "Dropout", "name": ")" + name + R"(", "config": {"rate": 0.5, "name": ")" + name +
                  R"("}, "inbound_nodes": [[[")" + previous + R"(", 0, 0, {}]]]})";
        previous = name;
    }
    const std::string shapes = "[[null, " + declaredFrame + "]]";
    return R"({"architecture": {"class_name": "Functional", "config": {"name": "chain", "layers": [)" + layers +
           R"(], "input_layers": [["input_1", 0, 0]], "output_layers": [[")" + previous +
           R"(", 0, 0]]}}, "hash": "", "image_data_format": "channels_last", "input_shapes": )" + shapes +
           R"(, "output_shapes": )" + shapes + R"(, "tests": [], "trainable_params": {}})";
}

// A text refused for its input layer's frame shape of state.range(0) - 2
// entries, which the declared input shape does not match: the whole list is
// read first.
void BM_RefuseLongShape(benchmark::State& state)
{
    std::string frame = "1";
    for (std::int64_t i = 3; i < state.range(0); ++i)
        frame += ", 1";
    const std::string text = chainText(frame, "180, 1", 0);
    for (auto _ : state)
    {
        try
        {
            nnet::Model model(text);
            state.SkipWithError("the text was not refused");
        }
        catch (const nnet::ModelError&)
        {
        }
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_RefuseLongShape)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// A chain of state.range(0) Dropout layers, loaded.
void BM_LoadLongChain(benchmark::State& state)
{
    const std::string text = chainText("4", "4", int(state.range(0)));
    for (auto _ : state)
    {
        nnet::Model model(text);
        benchmark::DoNotOptimize(&model);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_LoadLongChain)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_Predict(benchmark::State& state)
{
    const nnet::Model model(modelText());
    const nnet::Index frames = state.range(0);
    // The model text's test input, its frames repeated as often as needed.
    const nnet::Tensor test = nnet::readTestCases(modelText()).at(0).input;
    nnet::Tensor input{test.shape, std::vector<float>(std::size_t(frames) * test.values.size() / test.shape[0])};
    input.shape[0] = frames;
    for (std::size_t i = 0; i < input.values.size(); ++i)
        input.values[i] = test.values[i % test.values.size()];
    for (auto _ : state)
        benchmark::DoNotOptimize(model.predict(input));
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Predict)->Arg(600)->Arg(2400)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
std::vector<float> randomValues(nnet::Index count)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> values(std::size_t(count), 0.0f);
    for (float& v : values)
        v = uniform(random);
    return values;
}

// One product of rows x depth by depth x cols with the bias, rows inStride
// apart, as the chord network's layers make them at the fastest kernel here.
void BM_Product(benchmark::State& state)
{
    const nnet::Index rows = state.range(0);
    const nnet::Index depth = state.range(1);
    const nnet::Index cols = state.range(2);
    const nnet::Index inStride = state.range(3);
    const std::vector<float> weights = randomValues(depth * cols);
    const std::vector<float> bias = randomValues(cols);
    const std::vector<float> in = randomValues((rows - 1) * inStride + depth);
    std::vector<float> out(std::size_t(rows * cols));
    const nnet::WeightMatrix matrix(weights.data(), depth, cols);
    for (auto _ : state)
    {
        matrix.multiply(in.data(), rows, inStride, out.data(), {bias.data(), true});
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["multiply-adds/s"] =
        benchmark::Counter(double(rows * depth * cols), benchmark::Counter::kIsIterationInvariantRate);
}
// A frame of the second and fourth convolutions, then the first LSTM's input
// projection over one chunk of frames and over a whole song.
BENCHMARK(BM_Product)
    ->Args({176, 96, 32, 32})
    ->Args({84, 192, 64, 64})
    ->Args({11, 1216, 512, 1216})
    ->Args({2400, 1216, 512, 1216});

// One recurrent step's product of an LSTM direction with 64 units.
void BM_RecurrentStep(benchmark::State& state)
{
    const nnet::Index units = state.range(0);
    const std::vector<float> weights = randomValues(units * 4 * units);
    const std::vector<float> in = randomValues(units);
    std::vector<float> out(std::size_t(4 * units), 0.0f);
    const nnet::WeightMatrix matrix(weights.data(), units, 4 * units);
    for (auto _ : state)
    {
        matrix.multiplyAddRow(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["multiply-adds/s"] =
        benchmark::Counter(double(units * 4 * units), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RecurrentStep)->Arg(64);
} // namespace

BENCHMARK_MAIN();
