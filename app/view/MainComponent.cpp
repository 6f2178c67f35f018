#include "app/view/MainComponent.h"

#include "app/view/CreditText.h"
#include "app/view/MainComponentIDs.h"
#include "app/view/SupportedFiles.h"
#include "app/view/XdndRefusal.h"

#include <AppImages.h>

#include <cmath>
#include <ctime>

namespace
{

const juce::Colour zoneAreaColour (0x00000000);
const juce::Colour zoneLineColour (0xffff0000);

constexpr int dropMessageMs = 4000;

constexpr int buttonRowHeight = 25;

} // namespace

MainComponent::MainComponent() : thumbnail (engine.getFormatManager())
{
    engine.addListener (this);
    thumbnail.addListener (this);
    juce::LookAndFeel::setDefaultLookAndFeel (&demoLook);

    addAndMakeVisible (loadButton);
    loadButton.setComponentID (MainComponentIDs::loadButton);
    loadButton.setButtonText ("Load");
    loadButton.onClick = [this] { loadButtonClicked(); };

    addAndMakeVisible (playButton);
    playButton.setComponentID (MainComponentIDs::playButton);
    playButton.setButtonText ("Play");
    playButton.onClick = [this] { togglePlayback(); };

    cueBackButton.onClick = [this] {
        engine.cueBack();
        showPosition();
    };
    addAndMakeVisible (cueBackButton);
    cueBackButton.setComponentID (MainComponentIDs::cueBackButton);
    addAndMakeVisible (cueForwardButton);
    cueForwardButton.setComponentID (MainComponentIDs::cueForwardButton);
    cueForwardButton.onClick = [this] {
        engine.cueForward();
        showPosition();
    };

    addAndMakeVisible (titleLabel);
    titleLabel.setComponentID (MainComponentIDs::titleLabel);
    titleLabel.setText (getTitleText(), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (24.0f));

    addAndMakeVisible (appNameLabel);
    appNameLabel.setComponentID (MainComponentIDs::appNameLabel);
    appNameLabel.setText ("SDK Demo", juce::dontSendNotification);
    appNameLabel.setFont (juce::Font (24.0f));

    addAndMakeVisible (creditLabel);
    creditLabel.setComponentID (MainComponentIDs::creditLabel);
    creditLabel.setText (getCreditText (std::time (nullptr)), juce::dontSendNotification);
    creditLabel.setFont (juce::Font (12.0f));

    addAndMakeVisible (thumbnail);
    thumbnail.setComponentID (MainComponentIDs::thumbnail);

    addAndMakeVisible (chordModeBox);
    chordModeBox.setComponentID (MainComponentIDs::chordModeBox);
    chordModeBox.addItem ("detect chords: extended", MainComponentIDs::vocabularyItem (DictionaryType::extended));
    chordModeBox.addItem ("detect chords: major and minor",
                          MainComponentIDs::vocabularyItem (DictionaryType::majorMinor));
    chordModeBox.setSelectedId (MainComponentIDs::vocabularyItem (DictionaryType::extended),
                                juce::sendNotificationAsync);
    chordModeBox.addListener (this);
    updateControls();

    const auto logo = juce::ImageCache::getFromMemory (AppImages::logo_png, AppImages::logo_pngSize);
    // clang-format off
    logoButton.setImages (false, true, true,
                          logo, 1.0f, juce::Colours::transparentBlack,
                          logo, 1.0f, juce::Colours::transparentBlack,
                          logo, 1.0f, juce::Colours::transparentBlack,
                          0.0f);
    // clang-format on
    logoButton.onClick = [] { openMakerWebPage(); };
    logoButton.setTooltip ("launch : " + getMakerWebPage().toString (false));
    addAndMakeVisible (logoButton);
    logoButton.setComponentID (MainComponentIDs::logoButton);

    iconImage.setImage (juce::ImageFileFormat::loadFrom (AppImages::symbol_png, AppImages::symbol_pngSize));
    iconImage.setOverlayColour (juce::Colour (0xff000000));
    addAndMakeVisible (iconImage);
    iconImage.setComponentID (MainComponentIDs::iconImage);

    addChildComponent (dropMessage);
    dropMessage.setComponentID (MainComponentIDs::dropMessage);

    // The space bar reaches keyPressed only while the focus is here or on a
    // control that passes it on; loads take the focus back (see loadFile).
    setWantsKeyboardFocus (true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

MainComponent::~MainComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &demoLook)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void MainComponent::togglePlayback()
{
    engine.togglePlayStop();
    playButton.setButtonText (engine.isPlaying() ? "Stop" : "Play");
    showPosition();
}

void MainComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xffffffff), 0.0f, height, juce::Colour (0xffeaeaea), width, 0.0f, false));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
}

void MainComponent::resized()
{
    using Item = juce::FlexItem;

    juce::FlexBox titleColumn;
    titleColumn.flexDirection = juce::FlexBox::Direction::column;
    titleColumn.items = { Item (titleLabel).withFlex (1.0f), Item (creditLabel).withFlex (1.0f) };

    // The symbol is placed by hand below, from the place its item gets: a
    // drawable moved by the flex box would keep drawing at its old origin.
    juce::FlexBox headerRow;
    headerRow.items = { Item().withWidth (55.0f), Item().withWidth (10.0f), Item (titleColumn).withWidth (250.0f) };

    juce::FlexBox viewRow;
    viewRow.items = { Item (thumbnail).withFlex (1.0f) };

    juce::FlexBox buttonRow;
    // clang-format off
    buttonRow.items = { Item (loadButton).withWidth (100.0f),
                        Item().withWidth (20.0f),
                        Item (playButton).withWidth (100.0f),
                        Item().withWidth (25.0f),
                        Item (cueBackButton).withWidth (30.0f),
                        Item().withWidth (25.0f),
                        Item (cueForwardButton).withWidth (30.0f),
                        Item().withWidth (25.0f),
                        Item (chordModeBox).withWidth ((float) getVocabularyBoxWidth (buttonRowHeight)),
                        Item().withFlex (1.0f),
                        Item (logoButton).withWidth (100.0f) };
    // clang-format on

    juce::FlexBox mainColumn;
    mainColumn.flexDirection = juce::FlexBox::Direction::column;
    // clang-format off
    mainColumn.items = { Item (headerRow).withHeight (70.0f),
                         Item().withHeight (10.0f),
                         Item (viewRow).withFlex (1.0f),
                         Item().withHeight (20.0f),
                         Item (buttonRow).withHeight ((float) buttonRowHeight),
                         Item().withHeight (10.0f) };
    // clang-format on

    mainColumn.performLayout (getLocalBounds().reduced (10));

    // The logo button a little larger, reaching 5 px higher.
    const auto logo = logoButton.getBounds();
    logoButton.setBounds (logo.getX(), logo.getY() - 5, logo.getWidth() + 5, logo.getHeight() + 5);

    // The symbol stretched over a box 5 px wider on each side and 5 px higher,
    // from the whole pixels its item covers, as the flex box gives components.
    const auto& iconItem = headerRow.items.getReference (0).currentBounds;
    const auto icon = juce::Rectangle<int>::leftTopRightBottom ((int) iconItem.getX(), (int) iconItem.getY(),
                                                                (int) iconItem.getRight(), (int) iconItem.getBottom());
    iconImage.setBoundingBox (juce::Rectangle<float> ((float) icon.getX() - 5.0f, (float) icon.getY() - 5.0f,
                                                      (float) icon.getWidth() + 10.0f, (float) icon.getHeight()));

    // The heading spans the whole width over the header band, its text at the
    // top of the label.
    const auto& header = mainColumn.items.getReference (0).currentBounds;
    appNameLabel.setJustificationType (juce::Justification::horizontallyCentred);
    appNameLabel.setBounds (0, 2 - (int) header.getY(), getWidth(), (int) header.getHeight());
}

int MainComponent::getVocabularyBoxWidth (int height)
{
    // Laid out at the height, the box shows how its look sets the text: in a
    // font chosen by the height, inside a label with borders of its own,
    // beside the room the arrows take.
    chordModeBox.setSize (juce::jmax (chordModeBox.getWidth(), 2 * height), height);
    const juce::Label* label = nullptr;
    for (const auto* child : chordModeBox.getChildren())
        if (const auto* text = dynamic_cast<const juce::Label*> (child))
            label = text;
    if (label == nullptr)
        return chordModeBox.getWidth();

    auto widest = 0.0f;
    for (int i = 0; i < chordModeBox.getNumItems(); ++i)
        widest = juce::jmax (widest, label->getFont().getStringWidthFloat (chordModeBox.getItemText (i)));
    const auto besideText = chordModeBox.getWidth() - label->getWidth() + label->getBorderSize().getLeftAndRight();
    return (int) std::ceil (widest) + besideText;
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::spaceKey && ! modifiers.isShiftDown() && ! modifiers.isCtrlDown()
        && ! modifiers.isAltDown())
    {
        togglePlayback();
        return true;
    }
    return false;
}

// A drag refused here would not reach X, whose answer the framework gives
// before it asks, and the window's peer would keep refusing later drags onto
// the same component without asking again.
bool MainComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! files.isEmpty();
}

void MainComponent::fileDragMove (const juce::StringArray&, int, int)
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        refuseXdndDragOver (*this);
}

void MainComponent::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (files.isEmpty())
        return;

    if (! isSupportedAudioFile (files[0]))
    {
        dropMessage.showAt ({ x, y, 1, 1 }, juce::AttributedString (unsupportedFileMessage), dropMessageMs);
        return;
    }

    loadFile (juce::File (files[0]));
}

void MainComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &chordModeBox)
        return;

    // No item selected leaves the vocabulary as it is.
    if (const auto item = chordModeBox.getSelectedId(); item != 0)
        engine.setChordMode (static_cast<int> (MainComponentIDs::dictionaryTypeOfItem (item)));

    thumbnail.clearZones();
    addZones();
}

void MainComponent::playbackStateChanged()
{
    const auto playing = engine.isPlaying();
    thumbnail.setPlaying (playing);
    playButton.setButtonText (playing ? "Stop" : "Play");
    showPosition();
}

void MainComponent::fileLoadStarted()
{
    thumbnail.clear();
}

void MainComponent::playbackPositionChanged()
{
    showPosition();
}

void MainComponent::positionClicked()
{
    engine.setPosition (thumbnail.getClickedPosition());
    showPosition();
}

void MainComponent::loadButtonClicked()
{
    juce::StringArray patterns;
    for (const auto& extension : getSupportedAudioExtensions())
        patterns.add ("*" + extension);

    juce::FileChooser chooser ("Please select an audio file...", chooserFolder, patterns.joinIntoString (";"));
    if (! chooser.browseForFileToOpen())
        return;

    loadFile (chooser.getResult());
}

void MainComponent::loadFile (const juce::File& file)
{
    // A file that did not become the playback source has been reported by
    // the engine; the view stays as the engine left it, cleared or as it
    // was. Its length would be unknown, so the view must not take it.
    const auto loaded = engine.loadFile (file);
    updateControls();
    if (! loaded)
        return;

    const auto info = engine.getFileInfo();
    thumbnail.loadFile (file, info.iLengthInSamples, info.fSampleRate, 1.0f);
    addZones();
    showPosition();
    chooserFolder = file.getParentDirectory();

    // The progress window took the keyboard focus with it; without it here
    // the space bar reaches nothing until a control is clicked. The system
    // may give the window its focus back only later, and the window then
    // takes it for itself: globalFocusChanged passes it on.
    grabKeyboardFocus();
}

void MainComponent::globalFocusChanged (juce::Component* focusedComponent)
{
    if (focusedComponent != nullptr && focusedComponent != this && focusedComponent == getTopLevelComponent())
        grabKeyboardFocus();
}

void MainComponent::addZones()
{
    for (const auto& marker : engine.getMarkers())
        thumbnail.addZone (marker.fTimeInS, zoneAreaColour, marker.label, zoneLineColour);
}

void MainComponent::updateControls()
{
    const auto loaded = engine.isFileLoaded();
    for (auto* control :
         std::initializer_list<juce::Component*> { &playButton, &cueBackButton, &cueForwardButton, &chordModeBox })
        control->setEnabled (loaded);
}

void MainComponent::showPosition()
{
    thumbnail.setPosition (engine.getPosition());
}
