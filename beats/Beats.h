#pragma once

// The beat tracker's public interface, the one header a client includes: the
// tracker (CpolSENA_If) with the records it hands out (BeatPosition, BeatMark,
// BeatTrackHypothesis), the result it fills (CpolSENAResultIf) and the status
// codes (BeatStatus).

#include "beats/base/StatusCodes.h"
#include "beats/beattrack/BeatTrackHypothesis.h"
#include "beats/marks/BeatMark.h"
#include "beats/results/CpolSENAResultIf.h"
#include "beats/trackers/BeatPosition.h"
#include "beats/trackers/CpolSENA_If.h"
