#include "app/analysis/AudioFormats.h"
#include "app/view/DemoLook.h"
#include "app/view/orvAudioThumbnail.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <array>

// The view as the user sees it: a band fixture with a zone per chord change,
// in a window on the desktop, drawn into a PNG that a developer can look at.

namespace
{

// The band fixtures' chords, one a bar, repeating.
const std::array<const char*, 4> chordNames { "C:maj", "A:min", "F:maj", "G:maj" };

// The application's look for every window, for as long as the object lives.
struct DefaultLook
{
    DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~DefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    DemoLook look;
};

bool isRed (juce::Colour c)
{
    return c.getRed() > 200 && c.getGreen() < 128 && c.getBlue() < 128;
}

} // namespace

TEST (ViewScreenshot, BandWithChordZones)
{
    const auto* band = rhythm::findCase ("band-4-4-100");
    ASSERT_NE (band, nullptr);
    const auto fixture = rhythm::makeFixture (*band);
    const auto numFrames = (int) fixture.audio.front().size();
    juce::AudioBuffer<float> audio ((int) fixture.audio.size(), numFrames);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        audio.copyFrom (channel, 0, fixture.audio[(size_t) channel].data(), numFrames);

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("band-4-4-100.wav");
    viewtest::writeWav (file, audio, band->sampleRate);

    DefaultLook look;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    orvAudioThumbnail view (formats);
    view.setSize (940, 191);

    juce::DocumentWindow window ("View", juce::Colours::white, 0);
    window.setContentNonOwned (&view, true);
    window.setVisible (true);
    ASSERT_TRUE (view.isShowing());

    view.loadFile (file, numFrames, band->sampleRate, 1.0f);
    const auto& changes = fixture.truth.chordChanges;
    ASSERT_EQ (changes.size(), 10u);
    for (size_t i = 0; i < changes.size(); ++i)
        view.addZone (changes[i], juce::Colours::transparentBlack, chordNames[i % chordNames.size()],
                      juce::Colour (0xffff0000));
    ASSERT_TRUE (dispatchUntil ([&] { return view.getZone().getThumbnail().isFullyLoaded(); }));

    const auto snapshot = view.createComponentSnapshot (view.getLocalBounds());
    ASSERT_NO_FATAL_FAILURE (viewtest::writeSnapshot (snapshot, "view-band-4-4-100.png", "view screenshot"));

    const auto& zone = view.getZone();
    const auto origin = zone.getScreenPosition() - view.getScreenPosition();
    const auto waveformMiddle = origin.y + 20 + (zone.getHeight() - 20) / 2;

    // A red line at each zone's start, over the waveform, and its label's
    // dark text right of it. The playhead, at the start while stopped, is
    // drawn above a line there.
    for (int i = 0; i < zone.getNumZones(); ++i)
    {
        SCOPED_TRACE (i);
        const auto lineX = (int) zone.getZoneLineRectangle (i).getX();
        const auto x = origin.x + lineX;
        if (! zone.getPlayhead().getBounds().contains (lineX, 0))
        {
            EXPECT_TRUE (isRed (snapshot.getPixelAt (x, waveformMiddle + 20))
                         || isRed (snapshot.getPixelAt (x + 1, waveformMiddle + 20)));
        }

        const auto label = zone.getZoneLabelBounds (i) + origin;
        auto darkText = 0;
        // Above the waveform, which starts 20 px down.
        for (int y = label.getY(); y < label.getY() + 19; ++y)
            for (int lx = label.getX(); lx < label.getX() + 40; ++lx)
                darkText += snapshot.getPixelAt (lx, y).getBrightness() < 0.5f ? 1 : 0;
        EXPECT_GT (darkText, 20);
    }

    // The waveform is black and crosses its middle row nearly everywhere.
    auto black = 0;
    for (int x = origin.x; x < origin.x + zone.getWidth(); ++x)
        black += snapshot.getPixelAt (x, waveformMiddle) == juce::Colours::black ? 1 : 0;
    EXPECT_GT (black, zone.getWidth() / 2);

    window.clearContentComponent();
}
