#include "app/view/CreditText.h"
#include "app/view/MainComponent.h"
#include "app/view/SupportedFiles.h"
#include "tests/app/AlertWindows.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/MainComponentChildren.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

// The main component as the user meets it: in a window on the desktop, with
// files dropped on it, its buttons clicked and keys sent through the window.

namespace
{

// The vocabulary box's items, which the tests select as a user does: their
// IDs as the box numbers them, not through the component's own mapping.
constexpr int extendedItem = 1;
constexpr int majorMinorItem = 2;

// The component as the content of a window on the screen, at the main
// window's size on a 1920 x 1040 display.
struct ShownComponent
{
    ShownComponent()
    {
        window.setContentNonOwned (&component, false);
        window.setBounds (480, 347, 960, 346);
        window.setVisible (true);
        // The vocabulary box announces its first selection asynchronously.
        viewtest::dispatchPending();
    }

    ~ShownComponent() { window.clearContentComponent(); }

    MainComponent component;
    MainComponentChildren children { component };
    juce::DocumentWindow window { "Main", juce::Colour (0xffd3d3d3), 0 };
};

// The button with the name anywhere under the component, which the tests
// click as a user does.
juce::Button* findButton (juce::Component& component, const juce::String& name)
{
    for (auto* child : component.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            return button;
        if (auto* button = findButton (*child, name))
            return button;
    }
    return nullptr;
}

juce::Button& childButton (juce::Component& component, const juce::String& name)
{
    if (auto* button = findButton (component, name))
        return *button;
    throw std::runtime_error ("no button " + name.toStdString());
}

juce::StringArray zoneLabels (const MainComponent& component)
{
    const MainComponentChildren children (component);
    const auto& zone = children.thumbnail.getZone();
    juce::StringArray labels;
    for (int i = 0; i < zone.getNumZones(); ++i)
        labels.add (zone.getZoneLabelText (i));
    return labels;
}

juce::StringArray markerLabels (const std::vector<ChordMarker>& markers)
{
    juce::StringArray labels;
    for (const auto& marker : markers)
        labels.add (juce::String (marker.fTimeInS, 3) + " " + marker.label + " "
                    + juce::String (marker.fConfidence, 6));
    return labels;
}

// One zone per marker, each with the marker's label at its time over the
// file's length.
void expectZonesOfTheMarkers (const MainComponent& component)
{
    const MainComponentChildren children (component);
    const auto& markers = component.getEngine().getMarkers();
    const auto& zone = children.thumbnail.getZone();
    const auto info = component.getEngine().getFileInfo();
    const auto length = (double) info.iLengthInSamples / info.fSampleRate;
    ASSERT_EQ (zone.getNumZones(), (int) markers.size());
    for (int i = 0; i < zone.getNumZones(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (zone.getZoneLabelText (i), markers[(size_t) i].label);
        EXPECT_EQ (zone.getZoneStartFraction (i), (float) (markers[(size_t) i].fTimeInS / length));
    }
}

// Play, the two arrows, the vocabulary box and the zoom buttons: the
// controls that need a file.
void expectFileControlsEnabled (const MainComponent& component, bool enabled)
{
    const MainComponentChildren children (component);
    const juce::Component* controls[] = { &children.playButton,
                                          &children.cueBackButton,
                                          &children.cueForwardButton,
                                          &children.chordModeBox,
                                          &children.thumbnail.getZoomInButton(),
                                          &children.thumbnail.getZoomOutButton() };
    for (const auto* control : controls)
        EXPECT_EQ (control->isEnabled(), enabled) << control->getName();
}

// The brightness of the darkest pixel the component shows over the child:
// the ink of its text or its arrow.
float darkestInkOf (MainComponent& component, const juce::Component& child)
{
    const auto snapshot = component.createComponentSnapshot (child.getBounds());
    auto darkest = 1.0f;
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            darkest = juce::jmin (darkest, snapshot.getPixelAt (x, y).getBrightness());
    return darkest;
}

// The chord arrows look as usable as Play: faded like its text while all
// three are disabled, black while enabled.
void expectArrowsDrawnAsPlay (MainComponent& component)
{
    const MainComponentChildren children (component);
    const auto play = darkestInkOf (component, children.playButton);
    for (const auto* arrow : { &children.cueBackButton, &children.cueForwardButton })
    {
        const auto ink = darkestInkOf (component, *arrow);
        if (arrow->isEnabled())
            EXPECT_LT (ink, 0.1f) << arrow->getName();
        else
            EXPECT_GE (ink, play) << arrow->getName();
    }
}

// Every item of the box fits whole into the label that shows the selected
// one, within the label's borders, in the label's font.
void expectEveryVocabularyReadsWhole (const juce::ComboBox& box)
{
    const juce::Label* label = nullptr;
    for (const auto* child : box.getChildren())
        if (const auto* text = dynamic_cast<const juce::Label*> (child))
            label = text;
    ASSERT_NE (label, nullptr);
    const auto room = label->getBorderSize().subtractedFrom (label->getLocalBounds()).getWidth();
    for (int i = 0; i < box.getNumItems(); ++i)
        EXPECT_LE (label->getFont().getStringWidthFloat (box.getItemText (i)), (float) room) << box.getItemText (i);
}

// The first component of the type in the tree under the component, or null.
template <typename Type>
Type* findInTree (juce::Component& component)
{
    if (auto* found = dynamic_cast<Type*> (&component))
        return found;
    for (auto* child : component.getChildren())
        if (auto* found = findInTree<Type> (*child))
            return found;
    return nullptr;
}

// JUCE reads tooltips through a non-const call only.
juce::String tooltipOf (const juce::SettableTooltipClient& client)
{
    return const_cast<juce::SettableTooltipClient&> (client).getTooltip();
}

void dismissAlertWindow()
{
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() == nullptr; }));
}

// Band fixture files, written once for the whole run.
const juce::File& bandFile()
{
    static TemporaryFolder folder;
    static const auto file = [] {
        auto f = folder.getChildFile ("band-4-4-100.wav");
        writeFloatWav (f, rhythmFixture ("band-4-4-100"));
        return f;
    }();
    return file;
}

// Cancels whatever is modal as soon as something is, from the message loop
// that the modal component runs; a file chooser's folder is noted first.
struct CancelModalWhenShown final : private juce::Timer
{
    CancelModalWhenShown() { startTimer (50); }
    ~CancelModalWhenShown() override { stopTimer(); }

    juce::String cancelledName;
    juce::File chooserFolder;

private:
    void timerCallback() override
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        if (manager->getNumModalComponents() == 0)
            return;
        stopTimer();
        auto* modal = manager->getModalComponent (0);
        cancelledName = modal->getName();
        if (auto* browser = findInTree<juce::FileBrowserComponent> (*modal))
            chooserFolder = browser->getRoot();
        manager->cancelAllModalComponents();
    }
};

} // namespace

TEST (MainComponent, ControlsAndTexts)
{
    MainComponent component;
    const MainComponentChildren children (component);

    EXPECT_EQ (children.loadButton.getName(), "Load");
    EXPECT_EQ (children.loadButton.getButtonText(), "Load");
    EXPECT_EQ (tooltipOf (children.loadButton), "Load");
    EXPECT_TRUE (children.loadButton.isEnabled());
    EXPECT_EQ (children.playButton.getName(), "Play");
    EXPECT_EQ (children.playButton.getButtonText(), "Play");
    EXPECT_EQ (tooltipOf (children.playButton), "Play");
    EXPECT_FALSE (children.playButton.isEnabled());
    EXPECT_EQ (children.cueForwardButton.getName(), "cueFwd");
    EXPECT_EQ (children.cueBackButton.getName(), "cueBack");
    // Nothing loaded: nothing to cue or zoom.
    EXPECT_FALSE (children.cueForwardButton.isEnabled());
    EXPECT_FALSE (children.cueBackButton.isEnabled());
    EXPECT_FALSE (children.thumbnail.getZoomInButton().isEnabled());
    EXPECT_FALSE (children.thumbnail.getZoomOutButton().isEnabled());

    EXPECT_EQ (children.titleLabel.getText(), "PELMO 2.0");
    EXPECT_EQ (children.appNameLabel.getText(), "SDK Demo");
    EXPECT_EQ (children.creditLabel.getText(), getCreditText (std::time (nullptr)));
    EXPECT_EQ (children.titleLabel.getFont().getHeight(), 24.0f);
    EXPECT_EQ (children.appNameLabel.getFont().getHeight(), 24.0f);
    EXPECT_EQ (children.creditLabel.getFont().getHeight(), 12.0f);

    const auto& box = children.chordModeBox;
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "detect chords: extended");
    EXPECT_EQ (box.getItemId (0), extendedItem);
    EXPECT_EQ (box.getItemText (1), "detect chords: major and minor");
    EXPECT_EQ (box.getItemId (1), majorMinorItem);
    EXPECT_EQ (box.getSelectedId(), extendedItem);
    EXPECT_FALSE (box.isEnabled());

    const auto tooltip = tooltipOf (children.logoButton);
    EXPECT_TRUE (tooltip.startsWith ("launch : file://")) << tooltip;
    EXPECT_EQ (tooltip, "launch : " + getMakerWebPage().toString (false));
    EXPECT_TRUE (getMakerWebPage().getLocalFile().existsAsFile());

    // The logo on all three states; the symbol as a black silhouette.
    const auto& logo = children.logoButton;
    EXPECT_EQ (logo.getNormalImage().getBounds(), juce::Rectangle<int> (178, 60));
    EXPECT_EQ (logo.getOverImage().getBounds(), juce::Rectangle<int> (178, 60));
    EXPECT_EQ (logo.getDownImage().getBounds(), juce::Rectangle<int> (178, 60));
    EXPECT_EQ (children.iconImage.getImage().getBounds(), juce::Rectangle<int> (136, 136));
    EXPECT_EQ (children.iconImage.getOverlayColour(), juce::Colour (0xff000000));

    // The application's look is everyone's while the component lives.
    EXPECT_NE (dynamic_cast<DemoLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// The tooltip window polls the pointer while it exists: it is there only
// while the pointer is over a control with a tooltip. The events come as
// the component tree hands them to its mouse listeners.
TEST (MainComponent, TooltipWindowOnlyWhileOverAControlWithATooltip)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    auto& tooltips = component.getTooltips();
    const auto enter = [&] (const juce::Component& target) {
        auto& c = const_cast<juce::Component&> (target);
        tooltips.mouseEnter (viewtest::mouseEventAt (c, c.getLocalBounds().getCentre().toFloat()));
    };
    const auto exit = [&] (const juce::Component& target) {
        auto& c = const_cast<juce::Component&> (target);
        tooltips.mouseExit (viewtest::mouseEventAt (c, c.getLocalBounds().getCentre().toFloat()));
    };

    EXPECT_FALSE (tooltips.isActive());
    enter (children.chordModeBox);
    EXPECT_FALSE (tooltips.isActive());
    exit (children.chordModeBox);
    enter (children.logoButton);
    EXPECT_TRUE (tooltips.isActive());
    exit (children.logoButton);
    EXPECT_FALSE (tooltips.isActive());
    enter (children.loadButton);
    EXPECT_TRUE (tooltips.isActive());
    exit (children.loadButton);
    enter (children.logoButton);
    EXPECT_TRUE (tooltips.isActive());
}

TEST (MainComponent, LookIsResetWhenTheComponentGoes)
{
    {
        MainComponent component;
    }
    EXPECT_EQ (dynamic_cast<DemoLook*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (MainComponent, LayoutAtTheMainWindowSize)
{
    MainComponent component;
    const MainComponentChildren children (component);
    component.setSize (960, 346);

    const struct
    {
        const char* name;
        const juce::Component& child;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "loadButton", children.loadButton, { 10, 301, 100, 25 } },
        { "playButton", children.playButton, { 130, 301, 100, 25 } },
        { "cueBackButton", children.cueBackButton, { 255, 301, 30, 25 } },
        { "cueForwardButton", children.cueForwardButton, { 310, 301, 30, 25 } },
        { "logoButton", children.logoButton, { 850, 296, 105, 30 } },
        { "thumbnail", children.thumbnail, { 10, 90, 940, 191 } },
        { "titleLabel", children.titleLabel, { 75, 10, 250, 35 } },
        { "creditLabel", children.creditLabel, { 75, 45, 250, 35 } },
        { "appNameLabel", children.appNameLabel, { 0, -8, 960, 70 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.child.getBounds(), c.bounds) << c.name;
    const auto box = children.chordModeBox.getBounds();
    EXPECT_EQ (box.withWidth (0), juce::Rectangle<int> (365, 301, 0, 25));
    expectEveryVocabularyReadsWhole (children.chordModeBox);
    EXPECT_LT (box.getRight(), children.logoButton.getX());

    EXPECT_EQ (children.iconImage.getBoundingBox().getBoundingBox(), juce::Rectangle<float> (5, 5, 65, 70));
    // Centred across, at the top: no vertical flag.
    EXPECT_EQ (children.appNameLabel.getJustificationType(), juce::Justification::horizontallyCentred);

    // Laid out again, everything stays where it is.
    component.setSize (961, 346);
    component.setSize (960, 346);
    for (const auto& c : cases)
        EXPECT_EQ (c.child.getBounds(), c.bounds) << c.name;
    EXPECT_EQ (children.chordModeBox.getBounds(), box);
    EXPECT_EQ (children.iconImage.getBoundingBox().getBoundingBox(), juce::Rectangle<float> (5, 5, 65, 70));
}

TEST (MainComponent, ButtonRowShrinksInOrderAtTheMinimumSize)
{
    MainComponent component;
    const MainComponentChildren children (component);
    component.setSize (600, 300);

    const juce::Component* row[] = { &children.loadButton, &children.playButton, &children.cueBackButton,
                                     &children.cueForwardButton, &children.chordModeBox };
    MainComponent atTheMainWindowSize;
    atTheMainWindowSize.setSize (960, 346);
    const MainComponentChildren atTheMainWindowSizeChildren (atTheMainWindowSize);
    const int fullWidths[] = { 100, 100, 30, 30, atTheMainWindowSizeChildren.chordModeBox.getWidth() };
    for (size_t i = 0; i < std::size (row); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_LT (row[i]->getWidth(), fullWidths[i]);
        EXPECT_GT (row[i]->getWidth(), 0);
        EXPECT_EQ (row[i]->getY(), 255);
        EXPECT_EQ (row[i]->getHeight(), 25);
        if (i > 0)
        {
            EXPECT_LE (row[i - 1]->getRight(), row[i]->getX());
        }
    }
    EXPECT_LE (children.chordModeBox.getRight(), children.logoButton.getX());
    EXPECT_LE (children.logoButton.getRight(), 600);
    EXPECT_EQ (children.thumbnail.getBounds(), juce::Rectangle<int> (10, 90, 580, 145));
}

// Every file drag is taken, so that a file of another type can be answered.
TEST (MainComponent, EveryFileDragIsTaken)
{
    MainComponent component;
    EXPECT_FALSE (component.isInterestedInFileDrag ({}));
    EXPECT_TRUE (component.isInterestedInFileDrag ({ "/music/a.wav" }));
    EXPECT_TRUE (component.isInterestedInFileDrag ({ "/music/a.MP3", "/music/b.flac" }));
    EXPECT_TRUE (component.isInterestedInFileDrag ({ "/music/b.flac", "/music/a.wav" }));
    EXPECT_TRUE (component.isInterestedInFileDrag ({ "/music/b.ogg" }));
}

// Through the window's peer, as the system's drag and drop delivers drops:
// a file of another type is answered in the window, without a modal box,
// and a later drop onto the same spot still loads.
TEST (MainComponent, UnsupportedDropIsAnsweredAndALaterDropLoads)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    auto* peer = shown.window.getPeer();
    ASSERT_NE (peer, nullptr);

    TemporaryFolder folder;
    const auto text = folder.getChildFile ("notes.txt");
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    // The middle of the view, in the peer's coordinates.
    const auto& view = children.thumbnail;
    const auto spot = shown.window.getLocalPoint (&view, view.getLocalBounds().getCentre());

    const auto drop = [&] (const juce::File& file) {
        juce::ComponentPeer::DragInfo info;
        info.files.add (file.getFullPathName());
        info.position = spot;
        peer->handleDragMove (info);
        return peer->handleDragDrop (info);
    };

    EXPECT_TRUE (drop (text));
    ASSERT_TRUE (dispatchUntil ([&] { return children.dropMessage.isVisible(); }));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (findAlertWindow(), nullptr);
    EXPECT_FALSE (component.getEngine().isFileLoaded());
    EXPECT_TRUE (children.thumbnail.getHintLabel().isVisible());

    EXPECT_TRUE (drop (bandFile()));
    ASSERT_TRUE (dispatchUntil ([&] { return component.getEngine().isFileLoaded(); }));
    EXPECT_TRUE (children.playButton.isEnabled());
    expectZonesOfTheMarkers (component);

    // Once a file is loaded, a file of another type leaves it as it is.
    const auto zones = children.thumbnail.getZone().getNumZones();
    EXPECT_TRUE (drop (text));
    viewtest::dispatchPending();
    EXPECT_TRUE (component.getEngine().isFileLoaded());
    EXPECT_EQ (children.thumbnail.getZone().getNumZones(), zones);
}

TEST (MainComponent, DropLoadsWithOneZonePerChord)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;

    // Before any load, a vocabulary change has nothing to show.
    children.chordModeBox.setSelectedId (majorMinorItem, juce::sendNotificationSync);
    EXPECT_EQ (children.thumbnail.getZone().getNumZones(), 0);
    children.chordModeBox.setSelectedId (extendedItem, juce::sendNotificationSync);

    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);

    EXPECT_TRUE (children.playButton.isEnabled());
    EXPECT_TRUE (children.chordModeBox.isEnabled());
    EXPECT_FALSE (children.thumbnail.getHintLabel().isVisible());
    ASSERT_GE (component.getEngine().getMarkers().size(), 8u);
    expectZonesOfTheMarkers (component);
    EXPECT_TRUE (zoneLabels (component).contains ("C:maj"));
    EXPECT_TRUE (zoneLabels (component).contains ("A:min"));

    // Major and minor only: every zone rebuilt from the new markers.
    children.chordModeBox.setSelectedId (majorMinorItem, juce::sendNotificationSync);
    expectZonesOfTheMarkers (component);
    for (const auto& label : zoneLabels (component))
        EXPECT_TRUE (label == "N" || label.endsWith (":maj") || label.endsWith (":min")) << label;

    // And back.
    children.chordModeBox.setSelectedId (extendedItem, juce::sendNotificationSync);
    expectZonesOfTheMarkers (component);

    // The arrows cue from chord to chord.
    const auto& markers = component.getEngine().getMarkers();
    childButton (component, "cueFwd").triggerClick();
    viewtest::dispatchPending();
    EXPECT_NEAR (component.getEngine().getPosition(), markers[1].fTimeInS, 0.001);
    childButton (component, "cueBack").triggerClick();
    viewtest::dispatchPending();
    EXPECT_LT (component.getEngine().getPosition(), markers[1].fTimeInS);
}

// A vocabulary change whose notification is still queued when a load starts
// arrives inside the progress window's message loop, while the worker owns
// the analyser: it takes effect once the analysis has ended.
TEST (MainComponent, VocabularyChangeArrivingDuringALoadTakesEffectAfterIt)
{
    TemporaryFolder folder;
    const auto padsFile = folder.getChildFile ("pads-90.wav");
    writeFloatWav (padsFile, rhythmFixture ("pads-90"));
    const auto file = padsFile.getFullPathName();

    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    component.filesDropped ({ file }, 0, 0);
    children.chordModeBox.setSelectedId (majorMinorItem, juce::sendNotificationSync);
    const auto majorMinor = component.getEngine().getMarkers();
    children.chordModeBox.setSelectedId (extendedItem, juce::sendNotificationSync);
    const auto extended = component.getEngine().getMarkers();
    ASSERT_NE (markerLabels (majorMinor), markerLabels (extended));

    children.chordModeBox.setSelectedId (majorMinorItem, juce::sendNotificationAsync);
    component.filesDropped ({ file }, 0, 0);
    EXPECT_EQ (markerLabels (component.getEngine().getMarkers()), markerLabels (majorMinor));
    expectZonesOfTheMarkers (component);
}

TEST (MainComponentFocus, SpaceBarPlaysAndStops)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;

    EXPECT_FALSE (component.keyPressed (juce::KeyPress (' ', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (component.keyPressed (juce::KeyPress (' ', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (component.keyPressed (juce::KeyPress (' ', juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (component.keyPressed (juce::KeyPress ('p')));

    // Nothing loaded: the key is used, but nothing plays.
    EXPECT_TRUE (component.keyPressed (juce::KeyPress (' ')));
    EXPECT_EQ (children.playButton.getButtonText(), "Play");
    EXPECT_FALSE (component.getEngine().isPlaying());

    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);

    // As a real key arrives: through the window's peer, to whatever has the
    // focus and up through its parents.
    auto* peer = shown.window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The window regains the focus when the system says so, after the
    // progress window has gone; the component then takes it over.
    ASSERT_TRUE (dispatchUntil ([&] { return component.hasKeyboardFocus (false); }));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (' ')));
    EXPECT_EQ (children.playButton.getButtonText(), "Stop");
    EXPECT_TRUE (component.getEngine().isPlaying());
    viewtest::dispatchPending();
    EXPECT_TRUE (children.thumbnail.getZone().isPlaying());

    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (' ')));
    EXPECT_EQ (children.playButton.getButtonText(), "Play");
    EXPECT_FALSE (component.getEngine().isPlaying());
    EXPECT_EQ (component.getEngine().getPosition(), 0.0);
    viewtest::dispatchPending();
    EXPECT_FALSE (children.thumbnail.getZone().isPlaying());

    // A focused control passes the space on.
    childButton (component, "Load").grabKeyboardFocus();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (' ')));
    EXPECT_EQ (children.playButton.getButtonText(), "Stop");
    children.chordModeBox.grabKeyboardFocus();
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (' ')));
    EXPECT_EQ (children.playButton.getButtonText(), "Play");
}

TEST (MainComponent, FailedDropShowsTheMessageAndDisablesTheControls)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;

    TemporaryFolder folder;
    const auto broken = folder.getChildFile ("noise.mp3");
    {
        juce::Random random (37);
        juce::MemoryBlock bytes (20000);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (broken.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    component.filesDropped ({ broken.getFullPathName() }, 0, 0);
    EXPECT_NE (findAlertWindow(), nullptr);
    EXPECT_EQ (children.thumbnail.getZone().getNumZones(), 0);
    EXPECT_TRUE (children.thumbnail.getHintLabel().isVisible());
    expectFileControlsEnabled (component, false);
    expectArrowsDrawnAsPlay (component);
    dismissAlertWindow();

    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);
    expectFileControlsEnabled (component, true);
    expectArrowsDrawnAsPlay (component);
    expectZonesOfTheMarkers (component);
    EXPECT_GT (children.thumbnail.getZone().getNumZones(), 0);

    // Failing after a good load: the view is cleared, and every control that
    // needs a file is off again, and looks it.
    component.filesDropped ({ broken.getFullPathName() }, 0, 0);
    EXPECT_NE (findAlertWindow(), nullptr);
    EXPECT_EQ (children.thumbnail.getZone().getNumZones(), 0);
    expectFileControlsEnabled (component, false);
    expectArrowsDrawnAsPlay (component);
    dismissAlertWindow();
}

// A file that holds no audio, a header alone, is answered with a message and
// leaves the earlier file as it was: shown with its zones at its zoom,
// playing, every control as it was.
TEST (MainComponent, AFileThatHoldsNoAudioLeavesEverythingAsItWas)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    TemporaryFolder folder;
    const auto empty = folder.getChildFile ("empty.wav");
    writeFloatWav (empty, cropped (triads (44100, 1.0), 0));

    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);
    childButton (component, "+").triggerClick();
    component.togglePlayback();
    viewtest::dispatchPending();
    const auto& zone = children.thumbnail.getZone();
    const auto labels = zoneLabels (component);
    const auto zoom = zone.getZoom();
    const auto length = zone.getThumbnail().getTotalLength();
    ASSERT_GT (labels.size(), 0);
    ASSERT_EQ (children.playButton.getButtonText(), "Stop");

    component.filesDropped ({ empty.getFullPathName() }, 0, 0);
    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() != nullptr; }));
    EXPECT_EQ (findAlertWindow()->getDescription(), "SDK Demo. empty.wav could not be read: it holds no audio.");
    dismissAlertWindow();

    EXPECT_EQ (zoneLabels (component), labels);
    EXPECT_EQ (zone.getZoom(), zoom);
    EXPECT_EQ (zone.getThumbnail().getTotalLength(), length);
    EXPECT_FALSE (children.thumbnail.getHintLabel().isVisible());
    EXPECT_TRUE (component.getEngine().isPlaying());
    EXPECT_EQ (children.playButton.getButtonText(), "Stop");
    expectFileControlsEnabled (component, true);
    component.togglePlayback();
}

// Cancel leaves the earlier file as it was: loaded in the engine, shown with
// its zones at its zoom, playable. The chooser opens in that file's folder.
TEST (MainComponent, CancelledChooserLeavesEverythingAsItWas)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's file dialog runs in a process of its own";

    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);
    ASSERT_GT (children.thumbnail.getZone().getNumZones(), 0);
    childButton (component, "+").triggerClick();
    viewtest::dispatchPending();

    const auto& zone = children.thumbnail.getZone();
    const auto labels = zoneLabels (component);
    const auto zoom = zone.getZoom();
    const auto markers = component.getEngine().getMarkers().size();

    {
        CancelModalWhenShown cancel;
        childButton (component, "Load").triggerClick();
        ASSERT_TRUE (dispatchUntil ([&] { return cancel.cancelledName.isNotEmpty(); }));
        ASSERT_TRUE (
            dispatchUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));
        EXPECT_EQ (cancel.cancelledName, "Please select an audio file...");
        EXPECT_EQ (cancel.chooserFolder, bandFile().getParentDirectory());
    }

    EXPECT_EQ (zoneLabels (component), labels);
    EXPECT_EQ (zone.getZoom(), zoom);
    EXPECT_FALSE (children.thumbnail.getHintLabel().isVisible());
    EXPECT_GT (zone.getThumbnail().getTotalLength(), 0.0);
    EXPECT_TRUE (component.getEngine().isFileLoaded());
    EXPECT_EQ (component.getEngine().getMarkers().size(), markers);
    expectFileControlsEnabled (component, true);

    childButton (component, "Play").triggerClick();
    viewtest::dispatchPending();
    EXPECT_TRUE (component.getEngine().isPlaying());
    EXPECT_EQ (children.playButton.getButtonText(), "Stop");
    component.togglePlayback();
    EXPECT_EQ (component.getEngine().getPosition(), 0.0);
}

// Zoomed in and scrolled into a chord, a switch of vocabulary keeps the
// label of the chord at the view's left edge beside the edge.
TEST (MainComponent, VocabularySwitchKeepsTheLabelAtTheViewsLeftEdge)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);
    for (int i = 0; i < 20; ++i)
        childButton (component, "+").triggerClick();
    viewtest::dispatchPending();
    const auto& zone = children.thumbnail.getZone();
    auto& scrollBar = findInTree<juce::Viewport> (component)->getHorizontalScrollBar();

    // A chord of the second vocabulary wide enough to scroll 40 px into it.
    children.chordModeBox.setSelectedId (majorMinorItem, juce::sendNotificationSync);
    auto chord = -1;
    for (int i = 1; i + 1 < zone.getNumZones() && chord < 0; ++i)
        if (zone.getZoneLineRectangle (i + 1).getX() - zone.getZoneLineRectangle (i).getX() > 200.0f)
            chord = i;
    ASSERT_GE (chord, 0);
    const auto viewX = (int) zone.getZoneLineRectangle (chord).getX() + 40;

    children.chordModeBox.setSelectedId (extendedItem, juce::sendNotificationSync);
    scrollBar.setCurrentRangeStart (viewX, juce::sendNotificationSync);
    ASSERT_EQ (children.thumbnail.getViewport().getViewPositionX(), viewX);

    children.chordModeBox.setSelectedId (majorMinorItem, juce::sendNotificationSync);
    EXPECT_EQ (zone.getZoneLabelBounds (chord).getX(), viewX + 3);
}

// Stopped, the playhead shows where playback starts: at the start after a
// load, and where the waveform was clicked, on the white background and over
// the black waveform alike.
TEST (MainComponent, PlayheadShowsWhileStopped)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    EXPECT_FALSE (children.thumbnail.getZone().getPlayhead().isVisible());

    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);
    auto& zone = *findInTree<DrawnZone> (component);
    ASSERT_TRUE (dispatchUntil ([&] { return zone.getThumbnail().isFullyLoaded(); }));
    EXPECT_TRUE (zone.getPlayhead().isVisible());
    EXPECT_EQ (zone.getPlayheadX(), 0);

    const auto clickX = 0.4f * (float) zone.getWidth();
    zone.mouseDown (viewtest::mouseEventAt (zone, { clickX, 60.0f }));
    viewtest::dispatchPending();
    EXPECT_FALSE (component.getEngine().isPlaying());
    EXPECT_NEAR (component.getEngine().getPosition(), zone.getClickedPosition(), 1.0e-3);
    EXPECT_NEAR (zone.getPlayheadX(), clickX, 1.0f);
    EXPECT_TRUE (zone.getPlayhead().isVisible());

    // Every row of the waveform, white or black behind it, has a pixel of the
    // playhead that stands out from the background beside it.
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds());
    const auto origin = zone.getScreenPosition() - component.getScreenPosition();
    const auto luminance = [] (juce::Colour c) {
        return (0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue());
    };
    auto white = 0, black = 0;
    for (int y = origin.y + 20; y < origin.y + zone.getHeight(); ++y)
    {
        const auto x = origin.x + zone.getPlayheadX();
        const auto background = luminance (snapshot.getPixelAt (x - 8, y));
        white += background > 0.9f ? 1 : 0;
        black += background < 0.1f ? 1 : 0;
        auto contrast = 0.0f;
        for (int dx = -1; dx <= 2; ++dx)
            contrast = juce::jmax (contrast, std::abs (luminance (snapshot.getPixelAt (x + dx, y)) - background));
        EXPECT_GT (contrast, 0.5f) << "row " << y;
    }
    EXPECT_GT (white, 5);
    EXPECT_GT (black, 5);
}

TEST (MainComponent, DestroyedWhileTheWaveformIsRead)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("triads-4s.wav");
    writeFloatWav (file, triads (44100, 4.0));

    for (int i = 0; i < 10; ++i)
    {
        auto component = std::make_unique<MainComponent>();
        const MainComponentChildren children (*component);
        component->filesDropped ({ file.getFullPathName() }, 0, 0);
        ASSERT_EQ (children.thumbnail.getZone().getNumZones(), (int) component->getEngine().getMarkers().size());
        component.reset();
    }
}

TEST (MainComponent, Snapshot)
{
    ShownComponent shown;
    auto& component = shown.component;
    auto& children = shown.children;
    component.filesDropped ({ bandFile().getFullPathName() }, 0, 0);
    ASSERT_TRUE (dispatchUntil ([&] { return children.thumbnail.getZone().getThumbnail().isFullyLoaded(); }));
    viewtest::dispatchPending();

    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds());
    ASSERT_NO_FATAL_FAILURE (viewtest::writeSnapshot (snapshot, "main-component.png", "main component snapshot"));

    // The symbol's silhouette is black, the logo's chord lines red.
    auto black = 0;
    for (int y = 5; y < 75; ++y)
        for (int x = 5; x < 70; ++x)
            black += snapshot.getPixelAt (x, y).getBrightness() < 0.2f ? 1 : 0;
    EXPECT_GT (black, 200);

    auto red = 0;
    const auto logo = children.logoButton.getBounds();
    for (int y = logo.getY(); y < logo.getBottom(); ++y)
        for (int x = logo.getX(); x < logo.getRight(); ++x)
        {
            const auto c = snapshot.getPixelAt (x, y);
            red += c.getRed() > 200 && c.getGreen() < 100 && c.getBlue() < 100 ? 1 : 0;
        }
    EXPECT_GT (red, 10);
}
