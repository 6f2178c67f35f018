#pragma once

#include <cstdint>

// One step of the Viterbi recursion over n states where every state keeps
// itself with weight stay and moves to each other state with weight move.
// Target k takes the largest (weight x previous[l]) x emission[k] over the
// source states l, in that order of operations, and the first source of a
// tie: current and back receive exactly what the step over a full weight
// table gives, only without reading one. weighted is room for n values.
void stepUniformTransitions(const float* previous, const float* emission, int n, float stay, float move,
                            float* weighted, float* current, std::int32_t* back);
