#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The playhead over the waveform: a dark line between two light edges, so
// that it shows on the white background, on the black waveform and beside
// the red zone lines alike. Clicks pass through it to the waveform.
class Playhead final : public juce::Component
{
public:
    static constexpr int lineWidth = 2;
    static constexpr int edgeWidth = 1;

    Playhead();

    // Puts the line's left edge at x, over the whole height.
    void place (int x, int height);
    int getLineX() const { return getX() + edgeWidth; }

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Playhead)
};
