/*
 * Keeps a waveform, its chord zones and a playhead aligned while the component's width changes
 * with the zoom. Zones are stored as fractions of the width in one array and their drawables in
 * another, and both must keep the same order, since one index serves both. A resize turns the
 * fractions into pixels again and places the playhead anew. The label at the view's left edge is a
 * temporary exception to that layout, remembered in stickyIndex. Clicks are stored as a time and
 * announced to the listeners; the playhead moves when a position is set.
 */
#include "app/view/DrawnZone.h"

namespace
{

constexpr float lineWidth = 1.5f;
constexpr int labelHeight = 24;
constexpr int labelIndent = 3;
constexpr int waveformTop = 20;

// Moving a drawable repaints it, so rectangles that stay are left alone.
void setRectangleIfChanged (juce::DrawableRectangle& drawable, juce::Rectangle<float> rectangle)
{
    const juce::Parallelogram<float> target (rectangle);
    if (drawable.getRectangle() != target)
        drawable.setRectangle (target);
}

} // namespace

// The thumbnail holds one point per 128 source samples. It keeps a reference to the cache, so the
// cache must stay declared before it in the class.
DrawnZone::DrawnZone (juce::AudioFormatManager& formatManager) : audioThumbnail (128, formatManager, thumbnailCache)
{
    audioThumbnail.addChangeListener (this);
    addChildComponent (playhead);
}

DrawnZone::~DrawnZone()
{
    audioThumbnail.removeChangeListener (this);
}

void DrawnZone::addListener (Listener* listener)
{
    // A listener added twice is still called once. The pointer is kept for this component's
    // lifetime, so the listener must stay valid as long as mouse events can arrive.
    listeners.addIfNotAlreadyThere (listener);
}

// Zones must be added in ascending order of their start, because each one ends where the next
// begins and the last runs to the right edge.
void DrawnZone::addZone (float startFraction, juce::Colour areaColour, const juce::String& label,
                         juce::Colour lineColour)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto start = w * startFraction;

    // Stored before any label is placed, because laidOutLabelBounds reads both ends of a zone from
    // this array.
    zones.add ({ startFraction, areaColour, label });

    // The previous zone now ends where this one starts.
    if (zones.size() > 1)
    {
        // The new zone's drawables are not in the array yet, so the last entry is still the
        // previous zone. At a width of 1000, adding a zone at 0.25 after one at 0 cuts the first
        // area from 1000 to 250.
        auto& previous = *zoneDrawables.getLast();
        const auto previousStart = w * zones.getReference (zones.size() - 2).startFraction;
        previous.area->setRectangle (juce::Rectangle<float> (previousStart, 0.0f, start - previousStart, h));
        previous.label->setBounds (laidOutLabelBounds (zones.size() - 2));
    }

    auto drawables = std::make_unique<ZoneDrawables>();

    drawables->area = std::make_unique<juce::DrawableRectangle>();
    drawables->area->setRectangle (juce::Rectangle<float> (start, 0.0f, w - start, h));
    drawables->area->setFill (areaColour);
    addAndMakeVisible (*drawables->area);

    drawables->line = std::make_unique<juce::DrawableRectangle>();
    drawables->line->setRectangle (juce::Rectangle<float> (start, 0.0f, lineWidth, h));
    drawables->line->setFill (lineColour);
    addAndMakeVisible (*drawables->line);

    drawables->label = std::make_unique<juce::Label> (juce::String(), label);
    drawables->label->setBounds (laidOutLabelBounds (zones.size() - 1));
    drawables->label->setTooltip (label);
    addAndMakeVisible (*drawables->label);

    zoneDrawables.add (std::move (drawables));

    // The playhead is drawn above every zone.
    playhead.toFront (false);
}

void DrawnZone::clearZones()
{
    zoneDrawables.clear();
    zones.clear();
    // The old index would point at a label that no longer exists.
    stickyIndex = -1;
}

// The zones stay; clearZones removes them.
void DrawnZone::clear()
{
    audioThumbnail.setSource (nullptr);
    zoom = 1.0f;
    follow = true;
    // Also hides the playhead, through updatePlayhead.
    setLength (0.0);
}

void DrawnZone::loadFile (const juce::File& file)
{
    if (file.isDirectory())
        return;
    // The thumbnail takes ownership of the source and deletes it.
    audioThumbnail.setSource (new juce::FileInputSource (file));
}

void DrawnZone::zoomBy (float delta)
{
    // The step is relative: a zoom of 2 with a delta of 0.5 becomes 3, and with -0.9 it becomes
    // 0.2, which is then raised to 1.
    zoom += zoom * delta;
    if (zoom < 1.0f)
        zoom = 1.0f;
    else if (zoom >= 100.0f)
        zoom = 100.0f;

    const auto parentWidth = getParentComponent() != nullptr ? getParentComponent()->getWidth() : 0;
    // A changed width calls resized, which lays out the zones.
    setBounds (getX(), getY(), juce::roundToInt ((float) parentWidth * zoom), getHeight());
    updatePlayhead();

    // Otherwise the frame would pull the view back to the playhead, away from the place the user
    // zoomed to.
    if (playing)
        follow = false;
}

void DrawnZone::setLength (double seconds)
{
    length = seconds;
    updatePlayhead();
}

void DrawnZone::setPosition (double seconds)
{
    position = seconds;
    updatePlayhead();
}

void DrawnZone::updatePlayhead()
{
    playhead.setVisible (length > 0.0);
    // At 30 of 120 seconds and a width of 800, x is 200. The test on the length also prevents a
    // division by zero.
    const auto x = length > 0.0 ? (float) (position / length) * (float) getWidth() : 0.0f;
    playhead.place ((int) x, getHeight());
}

void DrawnZone::layoutZones()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    for (int i = 0; i < zones.size(); ++i)
    {
        const auto x = w * zones.getReference (i).startFraction;
        const auto end = i + 1 < zones.size() ? w * zones.getReference (i + 1).startFraction : w;
        auto& drawables = *zoneDrawables[i];

        setRectangleIfChanged (*drawables.line, { x, 0.0f, lineWidth, h });
        // This also puts a label held at the view's edge back beside its line; updateStickyLabel
        // has to run again to hold it there.
        drawables.label->setBounds (laidOutLabelBounds (i));
        setRectangleIfChanged (*drawables.area, { x, 0.0f, end - x, h });
    }
}

juce::Rectangle<int> DrawnZone::laidOutLabelBounds (int index) const
{
    const auto w = (float) getWidth();
    const auto x = w * zones.getReference (index).startFraction;
    const auto end = index + 1 < zones.size() ? w * zones.getReference (index + 1).startFraction : w;
    return { juce::roundToInt (x) + labelIndent, 0, juce::roundToInt (end - x), labelHeight };
}

void DrawnZone::updateStickyLabel (int viewX)
{
    const auto count = zones.size();
    if (count == 0)
        return;

    const auto lineX = [this] (int i) { return zoneDrawables[i]->line->getX(); };

    // The first pair of neighbouring lines around viewX wins, ends included. With lines at 0, 200
    // and 500 and viewX at 300, zone 1 is found, and its label runs from 303 over 500 - 300 - 6 =
    // 194 pixels.
    auto index = -1;
    for (int i = 0; i <= count - 2; ++i)
    {
        if (lineX (i) <= viewX && lineX (i + 1) >= viewX)
        {
            index = i;
            break;
        }
    }

    // The last zone has no line after it, so its start alone decides. Left of the first line the
    // index stays -1 and no label is held.
    if (index < 0 && viewX >= lineX (count - 1))
        index = count - 1;

    // The label held before goes back beside its line, or it would stay
    // shrunk at the far end of its zone when the view moves back.
    if (stickyIndex >= 0 && stickyIndex != index)
        zoneDrawables[stickyIndex]->label->setBounds (laidOutLabelBounds (stickyIndex));
    stickyIndex = index;

    if (index < 0)
        return;

    const auto w = (float) getWidth();
    const auto end = index == count - 1 ? w : w * zones.getReference (index + 1).startFraction;
    zoneDrawables[index]->label->setBounds (viewX + labelIndent, 0,
                                            juce::roundToInt (end - (float) viewX) - 2 * labelIndent, labelHeight);
}

void DrawnZone::setPlaying (bool on)
{
    // Only the change from stopped to playing resumes following; a repeated call during playback
    // keeps the user's choice to look elsewhere.
    if (on && ! playing)
        follow = true;
    playing = on;
}

void DrawnZone::stopFollowing()
{
    follow = false;
}

juce::Rectangle<float> DrawnZone::getZoneLineRectangle (int index) const
{
    return zoneDrawables[index]->line->getRectangle().getBoundingBox();
}

juce::Rectangle<float> DrawnZone::getZoneAreaRectangle (int index) const
{
    return zoneDrawables[index]->area->getRectangle().getBoundingBox();
}

void DrawnZone::mouseDown (const juce::MouseEvent& event)
{
    follow = true;
    // Set before the listeners run, as they read it from there. A click at x = 200 of 800 in a
    // file of 120 seconds gives 30.
    clickedPosition = (float) event.x / (float) getWidth() * length;

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->positionClicked();
}

void DrawnZone::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->mouseWheelMove (event, wheel);
}

void DrawnZone::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().withTrimmedTop (waveformTop);
    // The whole file is drawn across the component, so zooming needs nothing here but a greater
    // width.
    audioThumbnail.drawChannels (g, area, 0.0, audioThumbnail.getTotalLength(), 1.0f);
}

void DrawnZone::resized()
{
    layoutZones();
    updatePlayhead();
}

void DrawnZone::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The thumbnail reports changes while it reads the file, so the waveform fills in step by
    // step.
    if (source == &audioThumbnail)
        repaint();
}
