#include "app/pelmoDemoApplication.h"

START_JUCE_APPLICATION (pelmoDemoApplication)
