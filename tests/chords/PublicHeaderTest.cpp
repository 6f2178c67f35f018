// A client sees the libraries through chords/Chords.h and beats/Beats.h
// alone, and may name its own classes as it likes: the engine's internal
// namespace Pelmo must stay out of those headers. Were it declared there,
// naming the client's Pelmo below would be ambiguous and this file would
// not compile.

#include "beats/Beats.h"
#include "chords/Chords.h"

#include <gtest/gtest.h>

namespace publicHeaderTest
{
namespace
{
class Pelmo
{
public:
    int chords = 0;
};
} // namespace

TEST(PublicHeader, ServesAClientWithItsOwnPelmoClass)
{
    Pelmo own;
    own.chords = 1;

    PelmoIf* engine = nullptr;
    ASSERT_EQ(PelmoIf::createInstance(engine, 44100.0f, 44100, 2), kPelmoSuccess);
    PelmoIf::destroyInstance(engine);
    EXPECT_EQ(engine, nullptr);

    CpolSENA_If* tracker = nullptr;
    ASSERT_EQ(CpolSENA_If::createInstance(tracker, 44100, 2, 1, 30.0f), kBeatSuccess);
    EXPECT_EQ(CpolSENA_If::destroyInstance(tracker), kBeatSuccess);

    PelmoDictionary dictionary;
    EXPECT_EQ(dictionary.addChord(PelmoGlobals::Chord(0, 1), 1.0f), kPelmoSuccess);
    EXPECT_EQ(own.chords, dictionary.getNumOfChords());
}

} // namespace publicHeaderTest
