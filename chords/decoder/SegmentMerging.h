#pragma once

#include "chords/decoder/Segment.h"
#include "chords/vocabulary/ChordTemplateSet.h"

#include <vector>

// Joins runs of neighbouring segments whose chords share their triad (the
// first three tones): C:maj with C:maj7, C:7 or C:maj6, C:min with C:min7,
// C:dim with C:dim7. A run becomes one segment over all its rows, in the
// state of its longest member (the first of equal ones). The no-chord is
// never joined. states index templates.
std::vector<Segment> mergeSharedTriads(const std::vector<Segment>& segments, const ChordTemplateSet& templates);
