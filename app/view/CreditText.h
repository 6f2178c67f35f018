#pragma once

#include <juce_core/juce_core.h>

#include <ctime>

// The year of the time, in local time; 1900 when the time cannot be
// converted (a year beyond what the calendar record holds).
int getLocalYear (std::time_t time);

// The credit line for the time: "(c) <year> Chord Recognition Project".
juce::String getCreditText (std::time_t time);
