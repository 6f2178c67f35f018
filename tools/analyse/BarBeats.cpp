/*
 * Takes every second mark, starting at the first downbeat's parity, and derives its place in the
 * bar from its distance to that downbeat.
 */
#include "tools/analyse/BarBeats.h"

#include <cstddef>

int beatsPerBarOf(int marksPerBar)
{
    if (marksPerBar <= 0)
        return 0;
    return marksPerBar % 2 == 0 ? marksPerBar / 2 : marksPerBar;
}

std::vector<BarBeat> beatsOfMarks(const std::vector<float>& marks, int marksPerBar, int firstDownbeat)
{
    const int beatsPerBar = beatsPerBarOf(marksPerBar);
    std::vector<BarBeat> beats;
    for (std::size_t k = firstDownbeat % 2 == 0 ? 0 : 1; k < marks.size(); k += 2)
    {
        int beatInBar = 0;
        if (beatsPerBar > 0)
        {
            // Beats from the first downbeat, negative before it.
            const int beat = (static_cast<int>(k) - firstDownbeat) / 2;
            // A C++ remainder keeps its sign, hence the second modulo: beat -2 in a bar of 4
            // becomes 2, place 3.
            beatInBar = (beat % beatsPerBar + beatsPerBar) % beatsPerBar + 1;
        }
        beats.push_back({marks[k], beatInBar});
    }
    return beats;
}
