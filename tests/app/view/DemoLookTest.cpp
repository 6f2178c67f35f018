/*
 * Calls the look's drawing methods on off-screen images and judges the result by single pixels, by
 * a second image from the base class, or by the area of tinted pixels. The components mostly
 * supply state and colours and are not shown on screen; the alert window alone is painted whole,
 * as a snapshot. The look is declared before the components in each test, so it outlives those
 * that point to it. The last test checks text instead of pixels, laying out an alert's message at
 * many widths.
 */
#include "app/view/DemoLook.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The look and feel's colours and drawing, read back from the pixels of an
// image it drew into.

namespace
{

// The same grey, 150 in each channel, that the colour table below expects for thumbs, arrows and
// progress.
const juce::Colour midGrey (0xff969696);

// The image starts cleared, so with a transparent background the pixels that paint leaves alone
// keep alpha 0. Several tests rely on this to tell drawn from untouched.
juce::Image draw (int width, int height, juce::Colour background, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    paint (g);
    return image;
}

// Walks over the size of the first image, so both must be equally large.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

} // namespace

TEST (DemoLook, SetsItsElevenColours)
{
    DemoLook look;
    const std::pair<int, juce::uint32> table[] = {
        { juce::Label::textColourId, 0xff4b4b4b },
        { juce::TextButton::textColourOffId, 0xff333333 },
        { juce::TextButton::textColourOnId, 0xff333333 },
        { juce::ScrollBar::backgroundColourId, 0xffe6e6e6 },
        { juce::ScrollBar::trackColourId, 0xffe6e6e6 },
        { juce::ScrollBar::thumbColourId, 0xff969696 },
        { juce::ProgressBar::foregroundColourId, 0xff969696 },
        { juce::ComboBox::backgroundColourId, 0xffe6e6e6 },
        { juce::ComboBox::buttonColourId, 0xff969696 },
        { juce::ComboBox::outlineColourId, 0xff969696 },
        { juce::ComboBox::arrowColourId, 0xff969696 },
    };
    // The id is printed in hex, the form in which JUCE declares its colour ids.
    for (const auto& [id, argb] : table)
        EXPECT_EQ (look.findColour (id), juce::Colour (argb)) << std::hex << id;
}

TEST (DemoLook, ProgressFractionIsAPlainBarOfRoundedWidth)
{
    DemoLook look;
    // The bar keeps a reference to this variable, so it must outlive the bar. The drawing below
    // takes its value from the argument 0.5 instead.
    double progress = 0.5;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&look);

    const auto image = draw (100, 20, juce::Colours::transparentBlack,
                             [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 100, 20, 0.5, {}); });
    // Inside a 1 px rim there are 98 px; half of them is 49, so the grey covers x 1 to 49 and
    // stops before 50.
    for (int x = 1; x <= 49; ++x)
        EXPECT_EQ (image.getPixelAt (x, 10), midGrey) << x;
    EXPECT_NE (image.getPixelAt (50, 10), midGrey);
    // The rim keeps the background colour, here at the left edge and below at the top.
    EXPECT_EQ (image.getPixelAt (0, 10), bar.findColour (juce::ProgressBar::backgroundColourId));
    EXPECT_EQ (image.getPixelAt (10, 0), bar.findColour (juce::ProgressBar::backgroundColourId));
    bar.setLookAndFeel (nullptr);
}

TEST (DemoLook, ProgressThatIsNoFractionIsTheBaseClassPattern)
{
    DemoLook look;
    juce::LookAndFeel_V2 base;
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    // Colours set on the bar itself are found by both looks, so a difference in the images can
    // come just from the drawing. The foreground is also the grey that the plainness check looks
    // for.
    bar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xffeeeeee));
    bar.setColour (juce::ProgressBar::foregroundColourId, midGrey);

    // 1.0 is in the list on purpose: a complete bar counts as no fraction and gets the pattern
    // too.
    for (const auto value : { 1.0, 1.3, -0.5 })
    {
        SCOPED_TRACE (value);
        // The pattern moves with the clock: both are drawn in the same step.
        juce::Image ours, theirs;
        for (;;)
        {
            const auto step = juce::Time::getMillisecondCounter() / 15;
            ours =
                draw (100, 20, {}, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 100, 20, value, "Busy"); });
            theirs =
                draw (100, 20, {}, [&] (juce::Graphics& g) { base.drawProgressBar (g, bar, 100, 20, value, "Busy"); });
            // A pair that straddles a step is drawn again: starting at 44 ms (step 2) and ending
            // at 46 ms (step 3) would compare two phases of the pattern.
            if (juce::Time::getMillisecondCounter() / 15 == step)
                break;
        }
        EXPECT_TRUE (sameImages (ours, theirs));

        // Not a full plain bar.
        auto plain = true;
        // The rim at x 0 and 99 is left out. A single pixel of another colour is enough to prove a
        // pattern.
        for (int x = 1; x < 99; ++x)
            plain = plain && ours.getPixelAt (x, 10) == midGrey;
        EXPECT_FALSE (plain);
    }
}

TEST (DemoLook, DisabledComboBoxDrawsItsArrowsAtThirtyPercent)
{
    DemoLook look;
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (200, 24);
    // Only the arrows remain in the image.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);

    // Draws anew at each call, so the same lambda measures the box before and after it is
    // disabled. The button area starts at 176, which is 200 - 24, and its middle is 188.
    const auto arrowPixel = [&] {
        const auto image = draw (200, 24, juce::Colours::transparentBlack, [&] (juce::Graphics& g) {
            look.drawComboBox (g, 200, 24, false, 176, 0, 24, 24, box);
        });
        // Inside the upper triangle, (188, 6) to (183.2, 10.8) and (192.8, 10.8).
        return image.getPixelAt (188, 9);
    };

    const auto enabled = arrowPixel();
    // The pixel lies wholly inside the triangle, which is already 3 px wide to each side at y 9,
    // so no smoothed edge weakens the colour.
    EXPECT_EQ (enabled, midGrey);

    box.setEnabled (false);
    const auto disabled = arrowPixel();
    // 0.3 of 255 is 76.5, so the stored alpha may be 76 or 77; one step of tolerance admits both.
    EXPECT_NEAR (disabled.getFloatAlpha(), 0.3f, 1.0f / 255.0f);
    // The same grey, within the rounding of a premultiplied pixel.
    EXPECT_NEAR (disabled.getRed(), midGrey.getRed(), 2);
    // Rounding treats the three channels alike, so they stay equal even where the level is off:
    // 150 at alpha 77 is stored as 45 and reads back as 149.
    EXPECT_EQ (disabled.getRed(), disabled.getGreen());
    EXPECT_EQ (disabled.getGreen(), disabled.getBlue());
    box.setLookAndFeel (nullptr);
}

TEST (DemoLook, ButtonsFillWithTheGreyWhiteGradientWhateverTheirColourAndState)
{
    DemoLook look;
    juce::TextButton button ("Load");
    button.setSize (100, 30);

    // Colour, highlight and press are arguments, while the enabled state is read from the button
    // itself.
    const auto drawButton = [&] (juce::Colour colour, bool highlighted, bool down) {
        return draw (100, 30, juce::Colours::transparentBlack,
                     [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, colour, highlighted, down); });
    };

    // Red goes in, so equal channels in the result show that the colour passed is ignored.
    const auto centre = drawButton (juce::Colours::red, false, false).getPixelAt (50, 15);
    EXPECT_EQ (centre.getAlpha(), 255);
    EXPECT_EQ (centre.getRed(), centre.getGreen());
    EXPECT_EQ (centre.getGreen(), centre.getBlue());
    // Strictly between the two ends: a blend, neither the flat grey nor pure white.
    EXPECT_GT (centre.getRed(), 0xe6);
    EXPECT_LT (centre.getRed(), 0xff);

    // Lighter towards the top.
    const auto image = drawButton (juce::Colours::red, false, false);
    EXPECT_GT (image.getPixelAt (50, 5).getRed(), image.getPixelAt (50, 25).getRed());

    // One argument changes at a time against the same reference pixel, so a failure names its
    // cause.
    EXPECT_EQ (drawButton (juce::Colours::red, false, true).getPixelAt (50, 15), centre);
    EXPECT_EQ (drawButton (juce::Colours::red, true, false).getPixelAt (50, 15), centre);
    EXPECT_EQ (drawButton (juce::Colours::blue, false, false).getPixelAt (50, 15), centre);

    // The border is weaker on a disabled button.
    const auto borderAlpha = [&] {
        // The top row at mid-width is away from the corners, and over a transparent background its
        // alpha is the strength of the border alone.
        return drawButton (juce::Colours::grey, false, false).getPixelAt (50, 0).getAlpha();
    };
    // Must be measured before the button is disabled, since the lambda draws the button as it is
    // at the call.
    const auto enabledBorder = borderAlpha();
    button.setEnabled (false);
    EXPECT_LT (borderAlpha(), enabledBorder);
}

TEST (DemoLook, ButtonCornersAreSquareWhereAnEdgeIsConnected)
{
    DemoLook look;
    juce::TextButton button ("Load");
    button.setSize (100, 30);

    struct Case
    {
        // A set of edge flags, combined with a bitwise or.
        int connected;
        bool squareTopLeft, squareTopRight, squareBottomLeft, squareBottomRight;
    };
    using B = juce::Button;
    // A corner is square when at least one of the two edges meeting there is connected. Left with
    // bottom therefore leaves just the top right corner round.
    const Case table[] = {
        { 0, false, false, false, false },
        { B::ConnectedOnLeft, true, false, true, false },
        { B::ConnectedOnRight, false, true, false, true },
        { B::ConnectedOnTop, true, true, false, false },
        { B::ConnectedOnBottom, false, false, true, true },
        { B::ConnectedOnLeft | B::ConnectedOnBottom, true, false, true, true },
    };
    for (const auto& c : table)
    {
        SCOPED_TRACE (c.connected);
        // Replaces the flags of the previous row, so one button serves the whole table.
        button.setConnectedEdges (c.connected);
        const auto image = draw (100, 30, juce::Colours::transparentBlack, [&] (juce::Graphics& g) {
            look.drawButtonBackground (g, button, juce::Colours::grey, false, false);
        });
        // A rounded corner leaves the image's corner pixel empty.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() > 0, c.squareTopLeft);
        EXPECT_EQ (image.getPixelAt (99, 0).getAlpha() > 0, c.squareTopRight);
        EXPECT_EQ (image.getPixelAt (0, 29).getAlpha() > 0, c.squareBottomLeft);
        EXPECT_EQ (image.getPixelAt (99, 29).getAlpha() > 0, c.squareBottomRight);
    }
}

TEST (DemoLook, TickedToggleIsABlackSquare)
{
    DemoLook look;
    juce::ToggleButton toggle ("Loop");
    toggle.setLookAndFeel (&look);
    toggle.setSize (120, 26);

    // Each call paints the toggle again, so a reading reflects the tick state at that moment.
    const auto pixel = [&] (int x, int y) {
        return draw (120, 26, juce::Colours::white,
                     [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); })
            .getPixelAt (x, y);
    };

    EXPECT_NE (pixel (10, 10), juce::Colours::black);
    // The box's outline, half a pixel of grey on each side of x 3.
    const auto outline = pixel (3, 13);
    // Half cover of grey 150 over white 255 gives about 202, between the two limits.
    EXPECT_LT (outline.getRed(), 0xff);
    EXPECT_GT (outline.getRed(), midGrey.getRed());
    toggle.setToggleState (true, juce::dontSendNotification);
    // Two points inside and one outside place the far corner of the square between 17 and 19.
    EXPECT_EQ (pixel (10, 10), juce::Colours::black);
    EXPECT_EQ (pixel (17, 17), juce::Colours::black);
    EXPECT_NE (pixel (19, 19), juce::Colours::black);

    // The text stands at the right.
    const auto image = draw (120, 26, juce::Colours::white,
                             [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    // Where the glyphs fall depends on the font, so a stretch of the middle row is searched and
    // one dark pixel is enough.
    auto darkOnTheRight = false;
    for (int x = 90; x < 118; ++x)
        darkOnTheRight = darkOnTheRight || image.getPixelAt (x, 13).getBrightness() < 0.5f;
    EXPECT_TRUE (darkOnTheRight);
    toggle.setLookAndFeel (nullptr);
}

TEST (DemoLook, PopupMenuBackgroundIsLeftEmpty)
{
    DemoLook look;
    const auto image = draw (50, 50, juce::Colours::transparentBlack,
                             [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 50, 50); });
    // Over a transparent start any fill would show at the centre and any frame at the corner.
    EXPECT_EQ (image.getPixelAt (25, 25), juce::Colours::transparentBlack);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::transparentBlack);
}

// A warning box as the program shows one: its icon lies wholly inside the
// window, left of where the text starts, never under it.
TEST (DemoLook, AlertIconStandsInsideTheWindowLeftOfTheText)
{
    DemoLook look;
    for (const auto type : { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon })
    {
        juce::AlertWindow alert ("SDK Demo", "noise.wav could not be read.", type);
        alert.setLookAndFeel (&look);
        alert.addButton ("OK", 1);
        const auto image = alert.createComponentSnapshot (alert.getLocalBounds());

        // The icons are tinted; text, frame and buttons are grey.
        juce::Rectangle<int> icon;
        // The first tinted pixel starts a 1 by 1 box and each later one widens it: (20, 30) and
        // then (25, 32) give x 20, y 30, 6 wide, 3 high. Greys have saturation 0 and stay out.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getSaturation() > 0.15f)
                    icon = icon.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : icon.getUnion ({ x, y, 1, 1 });

        // Stops here when nothing tinted was found, since an empty box would pass the right-edge
        // limit below.
        ASSERT_FALSE (icon.isEmpty());
        EXPECT_GT (icon.getX(), 0) << icon.toString();
        EXPECT_GT (icon.getY(), 0) << icon.toString();
        // A minimum height, so a mere sliver of an icon does not pass the position checks.
        EXPECT_GT (icon.getHeight(), 40) << icon.toString();
        // The window keeps 80 px left of its text, from its 10 px margin.
        EXPECT_LE (icon.getRight(), 90) << icon.toString();
        alert.setLookAndFeel (nullptr);
    }
}

// A message that names rates, wrapped at any width: no line starts with a
// unit, and the text is the one asked for, spaces after digits aside.
TEST (DemoLook, AlertMessagesKeepEachNumberWithTheWordAfterIt)
{
    DemoLook look;
    const juce::String message ("rate-2000.wav cannot be analysed: the sample rate of 2000 Hz lies outside the "
                                "supported 4000 Hz to 768000 Hz.");
    // The caller owns the window that is returned.
    const std::unique_ptr<juce::AlertWindow> alert (
        look.createAlertWindow ("SDK Demo", message, "OK", {}, {}, juce::MessageBoxIconType::WarningIcon, 1, nullptr));
    // The window's description is its title and its message.
    const auto shown = alert->getDescription().fromFirstOccurrenceOf ("SDK Demo. ", false, false);
    // 0xa0 is the no-break space, at which a line may not be broken. Turning it back into a plain
    // space must give the message unchanged.
    EXPECT_EQ (shown.replaceCharacter (0xa0, ' '), message);
    EXPECT_EQ (alert->getNumButtons(), 1);

    // Laid out in the look's own message font, since the font decides where lines break.
    juce::AttributedString text;
    text.append (shown, look.getAlertWindowMessageFont());
    for (int width = 80; width <= 600; ++width)
    {
        juce::TextLayout layout;
        layout.createLayout (text, (float) width);
        for (int i = 1; i < layout.getNumLines(); ++i)
        {
            const auto range = layout.getLine (i).stringRange;
            // The range indexes the whole text. Leading space is trimmed so that a unit behind it
            // is still seen at the start.
            const auto line = shown.substring (range.getStart(), range.getEnd()).trimStart();
            EXPECT_FALSE (line.startsWith ("Hz")) << width << " px: " << line;
        }
    }
}
