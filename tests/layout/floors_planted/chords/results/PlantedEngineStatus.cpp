// The status codes where they stood, in the engine above the results.
#include "chords/engine/PelmoStatus.h"
