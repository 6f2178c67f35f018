#pragma once

#include "app/window/QuitWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class MainAppWindow;

// The program: one main window, no menus, no settings, no command line.
// Every start runs an instance of its own.
class pelmoDemoApplication : public juce::JUCEApplication
{
public:
    pelmoDemoApplication();
    ~pelmoDemoApplication() override;

    const juce::String getApplicationName() override { return "SDK Demo"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    // Opens the main window; the command line is ignored. Without an X
    // display it says so on stderr and quits with exit code 1.
    void initialise (const juce::String& commandLine) override;
    void shutdown() override {}
    void anotherInstanceStarted (const juce::String&) override {}

    // Quits, from the close button, the system or Ctrl-C. While an analysis
    // runs behind its progress window, the window is cancelled first and the
    // quit follows once its loop has returned: a quit from inside that loop
    // would never be dispatched.
    void systemRequestedQuit() override;

protected:
    MainAppWindow* getMainWindow() const { return mainWindow.get(); }

private:
    // Quits once a quit is pending and no analysis window runs; until then
    // the quit timer runs and tries again.
    void quitUnlessAnalysing();

    class QuitTimer final : public juce::Timer
    {
    public:
        explicit QuitTimer (pelmoDemoApplication& owner) : application (owner) {}
        void timerCallback() override { application.quitUnlessAnalysing(); }

    private:
        pelmoDemoApplication& application;
    };

    std::unique_ptr<MainAppWindow> mainWindow;
    QuitTimer quitTimer { *this };
    QuitWaker quitWaker;
    bool quitPending = false;
    bool interruptWatched = false;

    JUCE_DECLARE_NON_COPYABLE (pelmoDemoApplication)
};
