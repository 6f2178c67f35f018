// The formats where they stood, in the audio folder above the analysis.
#include "app/audio/AudioFormats.h"
