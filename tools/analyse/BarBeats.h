#pragma once

#include <vector>

// The beats in the tracker's marks. The tracker places a mark every half
// beat and measures its bar in marks, counted from the mark of the first
// downbeat; the beats are the marks of that mark's parity.
struct BarBeat
{
    float time;    // seconds
    int beatInBar; // 1 on the downbeat; 0 when the tracker found no bar
};

// The beats of a bar of marksPerBar marks: half as many. An odd count of
// half beats holds no whole number of beats, so such a bar is taken twice:
// marksPerBar beats. 0 when the tracker found no bar.
int beatsPerBarOf(int marksPerBar);

// Every mark of firstDownbeat's parity, numbered within its bar; the marks
// before the first downbeat end the bar before it.
std::vector<BarBeat> beatsOfMarks(const std::vector<float>& marks, int marksPerBar, int firstDownbeat);
