#include "app/window/MainAppWindow.h"

#include "app/view/MainComponent.h"
#include "app/view/SupportedFiles.h"
#include "app/window/SidewaysWheelButtons.h"

MainAppWindow::MainAppWindow()
    : DocumentWindow (juce::JUCEApplication::getInstance()->getApplicationName(), juce::Colour (0xffd3d3d3),
                      DocumentWindow::allButtons, false)
{
    // The window is put on the desktop only once it is set up: the native
    // title bar and the resizable border each make the framework replace a
    // window already on the desktop with a new one, which a script looking
    // for the window could catch in the moment it is up.
    setUsingNativeTitleBar (true);
    setResizeLimits (600, 300, 10000, 10000);
    setResizable (true, true);

    // Without an X server there is no display to centre on; the application
    // does not open its window then, so this only keeps the window sound.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        const auto userArea = display->userArea;
        setBounds (userArea.withSizeKeepingCentre (userArea.getWidth() / 2, userArea.getHeight() / 3));
    }
    else
    {
        centreWithSize (600, 300);
    }

    mainComponent = std::make_unique<MainComponent>();
    setName (getTitleText());
    setContentNonOwned (mainComponent.get(), false);

    addToDesktop();
    setVisible (true);
    takeSidewaysWheelButtons();
}

MainAppWindow::~MainAppWindow()
{
    clearContentComponent();
    mainComponent.reset();
}

bool MainAppWindow::keyPressed (const juce::KeyPress& key)
{
    return mainComponent->keyPressed (key);
}

void MainAppWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
