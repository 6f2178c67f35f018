// The progress window where it stood, among the windows above the audio.
#include "app/window/ProcessFileWindow.h"
