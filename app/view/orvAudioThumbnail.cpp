/*
 * Joins the scrolling viewport, the zoomable waveform in it and the playhead's following. Loading
 * a file sets the length in seconds, by which later zone starts are turned into fractions of the
 * file, so zones can be added only after loadFile. Moves of the view come either from the user,
 * which ends following during playback, or from the program, which must not; viewMovedByProgram
 * tells the two apart when the scroll bar reports. After a move the sticky label is brought to the
 * new left edge.
 */
#include "app/view/orvAudioThumbnail.h"

#include <cmath>

namespace
{

constexpr int frameInset = 3;
constexpr int buttonSize = 24;
constexpr int hintInset = 20;
constexpr int timerIntervalMs = 20;
const juce::Colour frameColour (0xffbcbcbc);

} // namespace

orvAudioThumbnail::orvAudioThumbnail (juce::AudioFormatManager& formatManager) : zone (formatManager)
{
    zone.addListener (this);
    viewport.getHorizontalScrollBar().addListener (this);

    addAndMakeVisible (viewport);
    // The false keeps ownership here: the zone is a member, and the viewport must not delete it.
    viewport.setViewedComponent (&zone, false);
    zone.setSize (juce::roundToInt ((float) viewport.getWidth() * zone.getZoom()),
                  viewport.getHeight() - viewport.getScrollBarThickness());

    hintLabel.setFont (juce::Font (24.0f));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff000000));
    hintLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (hintLabel);

    for (auto* button : { &zoomInButton, &zoomOutButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
        button->setEnabled (false);
    }

    // The bar stays even when the whole zone fits, since the layout and the grey band reserve its
    // thickness at all times.
    viewport.getHorizontalScrollBar().setAutoHide (false);
}

orvAudioThumbnail::~orvAudioThumbnail()
{
    stopTimer();
    viewport.getHorizontalScrollBar().removeListener (this);
}

void orvAudioThumbnail::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void orvAudioThumbnail::clear()
{
    zone.clearZones();
    hintLabel.setVisible (true);
    numSamples = 0;
    lengthInSeconds = 0.0;
    zone.setBounds (zone.getX(), zone.getY(), getWidth(), viewport.getHeight() - viewport.getScrollBarThickness() - 3);
    zone.clear();
    zoomInButton.setEnabled (false);
    zoomOutButton.setEnabled (false);
}

void orvAudioThumbnail::loadFile (const juce::File& file, juce::int64 newNumSamples, double sampleRate, float newZoom)
{
    // Clearing first drops the previous file's zones and length, so that neither is shown against
    // the new waveform.
    clear();
    hintLabel.setVisible (false);
    zone.loadFile (file);

    numSamples = newNumSamples;
    lengthInSeconds = (double) newNumSamples / sampleRate;
    zone.setLength (lengthInSeconds);

    // zoomBy takes a relative change: from zoom 2 to a newZoom of 3 the amount is 3 / 2 - 1 = 0.5.
    zone.zoomBy (newZoom / zone.getZoom() - 1.0f);
    zoomInButton.setEnabled (true);
    zoomOutButton.setEnabled (true);
}

// The length test is written as a negation so that it also turns away a length that is not a
// number, as 0 samples at a rate of 0 give.
void orvAudioThumbnail::addZone (double startSeconds, juce::Colour areaColour, const juce::String& label,
                                 juce::Colour lineColour)
{
    // Without a length there is no place for a zone: its start would be
    // infinite or not a number.
    if (! (lengthInSeconds > 0.0))
        return;
    // A start at 30 s in a file of 120 s is handed on as 0.25, which holds at every zoom and
    // width.
    zone.addZone ((float) (startSeconds / lengthInSeconds), areaColour, label, lineColour);
    zone.updateStickyLabel (viewport.getViewPositionX());
}

void orvAudioThumbnail::clearZones()
{
    zone.clearZones();
}

void orvAudioThumbnail::setPlaying (bool on)
{
    zone.setPlaying (on);
    if (on)
        startTimer (timerIntervalMs);
    else
        stopTimer();
}

void orvAudioThumbnail::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // With Shift the wheel scrolls sideways, as in most X programs: up to the
    // left, down to the right.
    const auto shifted = event.mods.isShiftDown();
    // With Shift the vertical movement is added here and upDown becomes 0, so a shifted wheel
    // can't reach the zoom branch. Without it the larger movement decides, and a tie scrolls.
    const auto sideways = wheel.deltaX + (shifted ? wheel.deltaY : 0.0f);
    const auto upDown = shifted ? 0.0f : wheel.deltaY;

    if (std::abs (upDown) > std::abs (sideways))
    {
        // Zoom about the pointer: the waveform under it stays under it.
        const auto pointerInZone = (float) event.getEventRelativeTo (&zone).x;
        // Both pointer positions and the old width are read before zoomBy, which changes the zone
        // they are measured against.
        const auto pointerInView = event.getEventRelativeTo (&viewport).x;
        const auto oldWidth = (float) zone.getWidth();
        zone.zoomBy (upDown);
        // With the pointer at 400 in a zone 1000 wide and at 100 in the view, a zoom to 1500 gives
        // the anchor 600 and the view position 500, which leaves the pointer on the same sample.
        const auto anchor = oldWidth > 0.0f ? juce::roundToInt (pointerInZone / oldWidth * (float) zone.getWidth()) : 0;
        viewport.setViewPosition (anchor - pointerInView, 0);
    }
    else
    {
        const auto step = viewport.getHorizontalScrollBar().getSingleStepSize();
        // Subtracted because a positive delta means left: a step of 16 and a delta of 0.5 move the
        // view 8 pixels back.
        viewport.setViewPosition (viewport.getViewPositionX() - juce::roundToInt (step * sideways),
                                  viewport.getViewPositionY());
        // Ends following at once, even when the view is already at its end and can't move any
        // further.
        if (zone.isPlaying())
            zone.stopFollowing();
    }

    zone.updateStickyLabel (viewport.getViewPositionX());
}

void orvAudioThumbnail::positionClicked()
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->positionClicked();
}

void orvAudioThumbnail::buttonClicked (juce::Button* button)
{
    // The amounts are relative to the current zoom, as in loadFile. Unlike the wheel, the buttons
    // set no view position here.
    if (button == &zoomInButton)
        zone.zoomBy (0.1f);
    else if (button == &zoomOutButton)
        zone.zoomBy (-0.1f);
}

void orvAudioThumbnail::scrollBarMoved (juce::ScrollBar*, double newRangeStart)
{
    // During playback a report outside moveViewByProgram counts as the user's scrolling; without
    // this the next page jump would pull the view back to the playhead.
    if (zone.isPlaying() && ! viewMovedByProgram)
        zone.stopFollowing();

    viewport.setViewPosition (juce::roundToInt (newRangeStart), viewport.getViewPositionY());
    zone.updateStickyLabel (viewport.getViewPositionX());
}

void orvAudioThumbnail::moveViewByProgram (int x, int y)
{
    // The flag must stay set until the report has been delivered below. Left to arrive later, the
    // report would find it reset, and the program's own page jump would end following. The setter
    // restores the old value on return.
    const juce::ScopedValueSetter<bool> byProgram (viewMovedByProgram, true);
    viewport.setViewPosition (x, y);
    // The scroll bar reports the move asynchronously; delivered now, the
    // report is known for the program's own.
    viewport.getHorizontalScrollBar().handleUpdateNowIfNeeded();
}

void orvAudioThumbnail::timerCallback()
{
    // The timer runs on after the user has scrolled away, but then leaves the view where it was
    // put.
    if (! zone.isFollowing())
        return;

    // With the view at 0 and 800 wide, a playhead at 800 moves nothing; at 801 the view jumps to
    // 801, which puts the playhead at its left edge. The second test catches a playhead set back
    // before the view.
    const auto viewX = viewport.getViewPositionX();
    const auto playheadX = zone.getPlayheadX();

    // Page-wise: the view jumps to the playhead once it has left the view.
    if (viewX + viewport.getWidth() < playheadX || playheadX < viewX)
    {
        moveViewByProgram (playheadX, 0);
        zone.updateStickyLabel (viewport.getViewPositionX());
    }
}

void orvAudioThumbnail::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = viewport.getScrollBarThickness();

    g.fillAll (juce::Colours::white);
    g.setColour (frameColour);
    g.fillRect (0, viewport.getHeight() - t, w, 3);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0), 4.0f, 3.0f);
    // A grey band behind the scroll bar.
    g.fillRoundedRectangle (0.0f, (float) (h - t - 3), (float) w, (float) (t + 3), 4.0f);
}

void orvAudioThumbnail::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // Read before the new bounds are set, since the place to keep is a proportion of the old zone
    // width.
    const auto oldViewX = viewport.getViewPositionX();
    const auto oldZoneWidth = zone.getWidth();

    // The zoom buttons stand in a column of their own right of the view, "+"
    // above "-": over the view they would hide the labels and lines of the
    // chords at its right edge.
    const auto buttonX = w - buttonSize - frameInset;
    // At a width of 800 the buttons start at 773 and the view is 767 wide, from 3 to 770, with a
    // gap of 3 before them. The lower limit of 0 keeps sizes from going negative in a tiny window.
    viewport.setBounds (frameInset, frameInset, juce::jmax (buttonX - 2 * frameInset, 0),
                        juce::jmax (h - 2 * frameInset, 0));
    zoomInButton.setBounds (buttonX, frameInset, buttonSize, buttonSize);
    zoomOutButton.setBounds (buttonX, 2 * frameInset + buttonSize, buttonSize, buttonSize);

    zone.setBounds (zone.getX(), zone.getY(), juce::roundToInt ((float) viewport.getWidth() * zone.getZoom()),
                    viewport.getHeight() - viewport.getScrollBarThickness() - 27);

    // The same place of the file stays at the view's left edge.
    const auto newViewX =
        oldZoneWidth != 0 ? (int) std::floor ((float) oldViewX / (float) oldZoneWidth * (float) zone.getWidth() + 0.5f)
                          : 0;
    // A view at 300 in a zone 1500 wide goes to 400 when the zone becomes 2000 wide; a zone that
    // had no width yet starts at 0. Moved as the program's, so that resizing the window during
    // playback does not end following.
    moveViewByProgram (newViewX, viewport.getViewPositionY());
    zone.updateStickyLabel (viewport.getViewPositionX());

    hintLabel.setBounds (hintInset, hintInset, juce::jmax (viewport.getWidth() - 2 * hintInset, 0),
                         juce::jmax (viewport.getHeight() - 2 * hintInset, 0));
}
