/*
 * Gathers typed references to a main component's controls, so that a test can use them directly.
 * The constructor fetches each one through childWithID, which throws on an unknown ID or another
 * type, so a finished object has all its references bound.
 */
#pragma once

#include "app/view/MainComponentIDs.h"
#include "app/view/orvAudioThumbnail.h"
#include "tests/app/ChildWithID.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The main component's children as the tests meet them, each found by its
// component ID (app/view/MainComponentIDs.h) and checked for its type once,
// when the view is made: a missing child fails the test there, by its ID.
struct MainComponentChildren
{
    // Members initialise in the order they are declared, so with several children missing the
    // exception names the first of them, thumbnail before playButton. The parent is const, yet the
    // children can be changed, because childWithID returns a plain Type&.
    explicit MainComponentChildren (const juce::Component& mainComponent)
        : thumbnail (childWithID<orvAudioThumbnail> (mainComponent, MainComponentIDs::thumbnail)),
          playButton (childWithID<juce::TextButton> (mainComponent, MainComponentIDs::playButton)),
          loadButton (childWithID<juce::TextButton> (mainComponent, MainComponentIDs::loadButton)),
          cueForwardButton (childWithID<juce::ArrowButton> (mainComponent, MainComponentIDs::cueForwardButton)),
          cueBackButton (childWithID<juce::ArrowButton> (mainComponent, MainComponentIDs::cueBackButton)),
          logoButton (childWithID<juce::ImageButton> (mainComponent, MainComponentIDs::logoButton)),
          creditLabel (childWithID<juce::Label> (mainComponent, MainComponentIDs::creditLabel)),
          titleLabel (childWithID<juce::Label> (mainComponent, MainComponentIDs::titleLabel)),
          appNameLabel (childWithID<juce::Label> (mainComponent, MainComponentIDs::appNameLabel)),
          chordModeBox (childWithID<juce::ComboBox> (mainComponent, MainComponentIDs::chordModeBox)),
          iconImage (childWithID<juce::DrawableImage> (mainComponent, MainComponentIDs::iconImage)),
          dropMessage (childWithID<juce::BubbleMessageComponent> (mainComponent, MainComponentIDs::dropMessage))
    {
    }

    // The references own nothing: the components must outlive this object, and a child replaced
    // later is not looked up again. They also rule out assignment, so another view needs a new
    // object.
    orvAudioThumbnail& thumbnail;
    juce::TextButton& playButton;
    juce::TextButton& loadButton;
    juce::ArrowButton& cueForwardButton;
    juce::ArrowButton& cueBackButton;
    juce::ImageButton& logoButton;
    juce::Label& creditLabel;
    juce::Label& titleLabel;
    juce::Label& appNameLabel;
    juce::ComboBox& chordModeBox;
    juce::DrawableImage& iconImage;
    juce::BubbleMessageComponent& dropMessage;
};
