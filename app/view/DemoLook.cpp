/*
 * Paints the application's controls when the framework asks its look for them. The constructor
 * stores colours under the framework's ids, and the combo box, progress bar and alert code read
 * them back through the control, so that a colour set on one control still wins; buttons and the
 * tick box use the grey constants directly. A toggle button hands its box to drawTickBox and then
 * adds its text. A message box passes through twice: createAlertWindow alters the message before
 * the base class builds the window, and drawAlertBox paints the text layout it is given.
 */
#include "app/view/DemoLook.h"

namespace
{

const juce::Colour lightGrey (0xffe6e6e6);
const juce::Colour midGrey (0xff969696);
constexpr float cornerSize = 4.0f;

// The room an alert window keeps left of its text when it has an icon, as
// the framework's layout reserves it.
constexpr int alertIconRoom = 80;
// Leaves 24 of the 80 pixels as a gap between the icon and the text.
constexpr int alertIconSize = 56;

constexpr juce::juce_wchar noBreakSpace = 0xa0;

// Replaces a space when the character just before it is a digit: in "44100 Hz rate" the first
// space changes and the second stays. After two spaces following a digit, the second stays as
// well, because the previous character is then a space.
juce::String withNumbersKeptWithTheNextWord (const juce::String& text)
{
    juce::String kept;
    // A no-break space takes two bytes in UTF-8 where a space takes one, so the 16 spare bytes
    // cover 16 replacements; with more, appending enlarges the string.
    kept.preallocateBytes (text.getNumBytesAsUTF8() + 16);
    // Zero is no digit, so a space at the very start is kept.
    juce::juce_wchar previous = 0;
    for (auto character = text.getCharPointer(); ! character.isEmpty();)
    {
        const auto c = character.getAndAdvance();
        kept += (c == ' ' && juce::CharacterFunctions::isDigit (previous)) ? noBreakSpace : c;
        previous = c;
    }
    return kept;
}

} // namespace

// The base constructor has set its own colours before this body runs, so these replace them.
// Colours not named here, such as the progress bar's background, stay the base class's.
DemoLook::DemoLook()
{
    setColour (juce::Label::textColourId, juce::Colour (0xff4b4b4b));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xff333333));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff333333));
    setColour (juce::ScrollBar::backgroundColourId, lightGrey);
    setColour (juce::ScrollBar::trackColourId, lightGrey);
    setColour (juce::ScrollBar::thumbColourId, midGrey);
    setColour (juce::ProgressBar::foregroundColourId, midGrey);
    setColour (juce::ComboBox::backgroundColourId, lightGrey);
    setColour (juce::ComboBox::buttonColourId, midGrey);
    setColour (juce::ComboBox::outlineColourId, midGrey);
    setColour (juce::ComboBox::arrowColourId, midGrey);
}

void DemoLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The button's own colour sets only the strength of the highlight and
    // the border; the fill is the same for every button.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);
    // Pressed is tested first, so a button both pressed and under the pointer gets the stronger
    // contrast.
    if (shouldDrawButtonAsDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        baseColour = baseColour.contrasting (0.1f);

    // One pixel less than the button, because the outline starts at 0.5 and its stroke is one
    // pixel wide: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers exactly 0
    // to 100.
    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;
    // Nothing could be drawn at this size, and the highlight below divides by h.
    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto left = button.isConnectedOnLeft();
    const auto right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop();
    const auto bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // A corner is rounded only when neither side meeting there touches a neighbour: a button
    // connected on its left keeps round corners on the right, so that a row of buttons reads as
    // one bar.
    outline.addRoundedRectangle (0.5f, 0.5f, w, h, cornerSize, cornerSize, ! (left || top), ! (right || top),
                                 ! (left || bottom), ! (right || bottom));

    // The grey end lies at the bottom, y = h, and the white end at the top.
    g.setGradientFill (juce::ColourGradient (lightGrey, w / 2.0f, h, juce::Colours::white, w / 2.0f, 0.0f, false));
    g.fillPath (outline);

    const auto alpha = baseColour.getFloatAlpha();
    const auto brightness = baseColour.getBrightness();
    // Brightness counts squared, so dark colours get hardly any highlight: alpha 0.9 and
    // brightness 0.5 give 0.4 * 0.9 * 0.25 = 0.09.
    g.setColour (juce::Colours::white.withAlpha (0.4f * alpha * brightness * brightness));
    // The shift and the squeeze put the highlight just inside the border. For h = 24 the outline
    // runs from 0.5 to 24.5, and the highlight from 1.5 * 22.4 / 24 = 1.4 to 25.5 * 22.4 / 24 =
    // 23.8.
    g.strokePath (outline, juce::PathStrokeType (1.0f),
                  juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));

    g.setColour (juce::Colours::black.withAlpha (0.4f * alpha));
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void DemoLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                                 bool shouldDrawButtonAsDown)
{
    // The font grows with the button up to a height of 20, where it reaches its limit of 15; a
    // height of 16 gives 12.
    const auto fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // At a height of 16 the tick width is 13.2, so the text starts at 13 + 5 = 18, and a button
    // 100 wide leaves it 100 - 18 - 2 = 80. The limits at zero keep a narrow button from passing a
    // negative width.
    const auto textX = juce::roundToInt (tickWidth) + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, juce::jmax (0, juce::jmax (0, button.getWidth() - textX) - 2),
                      button.getHeight(), juce::Justification::centredRight, 10, 0.0f);
}

// The box has one place and one look, whatever the button's size and state.
void DemoLook::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float, bool ticked, bool, bool,
                            bool)
{
    g.setColour (midGrey);
    g.drawRoundedRectangle (3.0f, 3.0f, 20.0f, 20.0f, cornerSize, 1.0f);

    if (ticked)
    {
        // Shares its centre, (13, 13), with the box around it.
        const juce::Rectangle<float> tick (8.0f, 8.0f, 10.0f, 10.0f);
        g.setColour (juce::Colours::black);
        g.drawRect (tick, 1.0f);
        g.fillRect (tick);
    }
}

// Paints nothing in place of the base class's background.
void DemoLook::drawPopupMenuBackground (juce::Graphics&, int, int) {}

void DemoLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY, int buttonW,
                             int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // Focus counts only on the box itself, not on a child of it, and makes the frame two pixels
    // wide instead of one.
    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
    }

    const auto x = (float) buttonX;
    const auto y = (float) buttonY;
    const auto w = (float) buttonW;
    const auto h = (float) buttonH;

    juce::Path arrows;
    // Two triangles, one pointing up and one down, with a gap between their bases. In a button
    // area 20 high the upper one has its tip at 5 and its base at 9, the lower one its base at 11
    // and its tip at 15.
    arrows.addTriangle (x + 0.5f * w, y + (0.45f - 0.2f) * h, x + 0.7f * w, y + 0.45f * h, x + 0.3f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + (0.55f + 0.2f) * h, x + 0.7f * w, y + 0.55f * h, x + 0.3f * w, y + 0.55f * h);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId)
                     .withMultipliedAlpha (box.isEnabled() ? 1.0f : disabledArrowAlpha));
    g.fillPath (arrows);
}

void DemoLook::drawProgressBar (juce::Graphics& g, juce::ProgressBar& progressBar, int width, int height,
                                double progress, const juce::String& textToShow)
{
    // Not a fraction: the base class's moving pattern says the work goes on.
    if (progress < 0.0 || progress >= 1.0)
    {
        LookAndFeel_V2::drawProgressBar (g, progressBar, width, height, progress, textToShow);
        return;
    }

    const auto background = progressBar.findColour (juce::ProgressBar::backgroundColourId);
    const auto foreground = progressBar.findColour (juce::ProgressBar::foregroundColourId);

    g.fillAll (background);
    g.setColour (foreground);
    // The bar keeps a border of one pixel: at a width of 102, a progress of 0.25 fills 25 of the
    // 100 pixels inside.
    g.fillRect (1, 1, juce::jmin (juce::jmax (juce::roundToInt (progress * (width - 2)), 0), width - 2), height - 2);

    if (textToShow.isNotEmpty())
    {
        // The text can lie across the filled and the empty part, so its colour has to stand out
        // from both.
        g.setColour (juce::Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, juce::Justification::centred, false);
    }
}

juce::AlertWindow* DemoLook::createAlertWindow (const juce::String& title, const juce::String& message,
                                                const juce::String& button1, const juce::String& button2,
                                                const juce::String& button3, juce::MessageBoxIconType iconType,
                                                int numButtons, juce::Component* associatedComponent)
{
    // The spaces must be replaced before the base class receives the message; the title and the
    // button texts pass unchanged.
    return LookAndFeel_V2::createAlertWindow (title, withNumbersKeptWithTheNextWord (message), button1, button2,
                                              button3, iconType, numButtons, associatedComponent);
}

void DemoLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                             juce::TextLayout& textLayout)
{
    g.fillAll (alert.findColour (juce::AlertWindow::backgroundColourId));

    auto textBounds = textArea;
    const auto type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        const auto icon =
            juce::Rectangle<int> (textArea.getX(), textArea.getY(), alertIconSize, alertIconSize).toFloat();

        juce::Path shape;
        juce::Colour colour;
        juce::String character;
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            colour = juce::Colour (0x55ff5555);
            character = "!";
            shape.addTriangle (icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                               icon.getBottom());
            // Rounded before the character is added, or the character's corners would be rounded
            // too.
            shape = shape.createPathWithRoundedCorners (5.0f);
        }
        else
        {
            // Any type other than warning and information gets the question mark.
            colour = type == juce::MessageBoxIconType::InfoIcon ? juce::Colour (0x605555ff) : juce::Colour (0x40b69900);
            character = type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
            shape.addEllipse (icon);
        }

        // The character is cut out of the shape.
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font (icon.getHeight() * 0.9f, juce::Font::bold), character, icon.getX(),
                              icon.getY(), icon.getWidth(), icon.getHeight(), juce::Justification::centred, 1);
        glyphs.createPath (shape);
        // Even-odd filling makes the cut: a point inside both the shape and the character is
        // enclosed twice and stays empty. This needs both in one path, which is why the glyphs are
        // added to the shape.
        shape.setUsingNonZeroWinding (false);

        g.setColour (colour);
        g.fillPath (shape);
        // With the text area at x = 20, the icon covers 20 to 76 and the text starts at 100.
        textBounds.removeFromLeft (alertIconRoom);
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    textLayout.draw (g, textBounds.toFloat());

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}
