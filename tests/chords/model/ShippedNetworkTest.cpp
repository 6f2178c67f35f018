// The trained network the engine ships, on a clip of a validation song
// rendered by another synthesiser than the training songs were: the network,
// the decoder and both vocabularies must still find the clip's chords.
// The clip comes as the network input the engine exported for it, so no
// audio decoding or front end is involved: a changed model, runtime or
// decoder that loses the chords fails here.

#include "chords/base/PelmoStatus.h"
#include "tests/chords/EngineSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace shippedNetworkTest
{
using namespace enginetest;

namespace
{
std::vector<int> clipBlock()
{
    // Appended, not concatenated: GCC 12 warns falsely (-Warray-bounds) on
    // operator+ of a temporary string.
    std::string path(CHORDS_FIXTURES);
    path.append("/shipped_network_clip.features");
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<int> words(bytes.size() / sizeof(int));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sizeof(int) * words.size()),
              reinterpret_cast<char*>(words.data()));
    return words;
}

std::vector<Entry> decode(const std::vector<int>& block, int vocabulary)
{
    PelmoIf* raw = nullptr;
    EXPECT_EQ(PelmoIf::createInstance(raw, 44100.0f, 1, 1), kPelmoSuccess);
    const EnginePtr engine(raw);
    if (!engine)
        return {};
    EXPECT_EQ(importBlock(*engine, block), kPelmoSuccess);
    EXPECT_EQ(engine->setDictionaryType(vocabulary), kPelmoSuccess);
    EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    return chords(*engine);
}

struct Expected
{
    float time;
    const char* name;
};
} // namespace

TEST(ShippedNetwork, AValidationClipDecodesToItsChords)
{
    // Six seconds of a song in A major, 139 BPM, 41 cents flat, from 10.70 s:
    // F#:min7, E:hdim7 from 0.50 s, E:7 from 2.22 s, C#:min from 3.95 s and
    // B:min from 5.24 s.
    const std::vector<int> block = clipBlock();
    ASSERT_FALSE(block.empty());
    const struct
    {
        int vocabulary;
        std::vector<Expected> chords;
    } cases[] = {
        {1,
         {{0.0f, "F#:min7"}, {0.545257f, "E:hdim7"}, {2.230595f, "E:7"}, {3.965503f, "C#:min"}, {5.254291f, "B:min"}}},
        // E:hdim7 keeps its minor triad.
        {0,
         {{0.0f, "F#:min"}, {0.545257f, "E:min"}, {2.230595f, "E:maj"}, {3.965503f, "C#:min"}, {5.254291f, "B:min"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("vocabulary " + std::to_string(c.vocabulary));
        const std::vector<Entry> got = decode(block, c.vocabulary);
        ASSERT_EQ(got.size(), c.chords.size());
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].name, c.chords[i].name) << i;
            EXPECT_NEAR(got[i].time, c.chords[i].time, 1e-3f) << i;
        }
    }
}

} // namespace shippedNetworkTest
