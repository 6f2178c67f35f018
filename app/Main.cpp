#include "app/window/pelmoDemoApplication.h"

START_JUCE_APPLICATION (pelmoDemoApplication)
