#pragma once

#include "app/window/XEventQueueWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainComponent;

// The program's one window, titled with the chord engine's name and version;
// its content is the main component. It opens centred on the main display at
// half the user area's width and a third of its height, and can be resized
// between 600 x 300 and 10000 x 10000. It is one X window from its start:
// none is opened before it. It takes X's sideways wheel buttons for the view
// (SidewaysWheelButtons.h).
class MainAppWindow final : public juce::DocumentWindow
{
public:
    MainAppWindow();
    ~MainAppWindow() override;

    // Asks the running application to quit, as the system's request does.
    void closeButtonPressed() override;

    // Keys that reach the window itself go to the main component: when the
    // system gives the window its focus, the framework hands it to the window
    // and the main component takes it over only from a later callback, so a
    // key read in the same batch of X events as the focus would be lost.
    bool keyPressed (const juce::KeyPress& key) override;

    const MainComponent& getMainComponent() const { return *mainComponent; }
    MainComponent& getMainComponent() { return *mainComponent; }

private:
    std::unique_ptr<MainComponent> mainComponent;
    XEventQueueWaker xEventQueueWaker { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainAppWindow)
};
