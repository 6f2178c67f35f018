#pragma once

#include "beats/marks/BeatMark.h"

class CpolSENAResultIf;
class CpolSENA_If;

// Fills result, reset first, with row iRow of the tracker: the first
// downbeat (for the tracker's own beats per bar), the average tempo, the
// beats per bar, then getNumOfBeats marks of pMarks with their times in
// seconds at iSampleRate. The result's refusals are not used. Raises
// std::bad_alloc.
void fillResult(CpolSENAResultIf& result, CpolSENA_If& tracker, int iRow, const BeatMark* pMarks, int iSampleRate);
