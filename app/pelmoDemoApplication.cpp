/*
 * Opens the main window and leads quit requests, from SIGINT or the system, through one pending
 * flag. The signal handler only sets an atomic, which a timer polls every 20 ms on the message
 * thread. Quitting waits until no analysis window runs, so each tick tries a pending request
 * again.
 */
#include "app/pelmoDemoApplication.h"

#include "app/MainAppWindow.h"
#include "app/ProcessFileWindow.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{

std::atomic<bool> interruptRequested { false };
static_assert (std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void interruptHandler (int)
{
    interruptRequested.store (true);
}

// Replaces the framework's own handler, which calls quit() straight from the
// message loop and so hangs while an analysis window runs.
void installInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = interruptHandler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
}

constexpr int quitTimerIntervalMs = 20;

} // namespace

pelmoDemoApplication::pelmoDemoApplication() = default;

pelmoDemoApplication::~pelmoDemoApplication()
{
    // Stopped first, so that no tick reaches the application while its window is being destroyed.
    quitTimer.stopTimer();
    mainWindow.reset();
}

void pelmoDemoApplication::initialise (const juce::String&)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "pelmo-demo needs an X display; see README.md" << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }

    installInterruptHandler();
    quitTimer.startTimer (quitTimerIntervalMs);
    mainWindow = std::make_unique<MainAppWindow>();
}

void pelmoDemoApplication::systemRequestedQuit()
{
    quitPending = true;
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    quitUnlessAnalysing();
}

void pelmoDemoApplication::quitUnlessAnalysing()
{
    // While an analysis window runs, quitPending stays set and a later tick quits.
    if (! quitPending || isAnalysisWindowRunning())
        return;
    quitPending = false;
    quit();
}

void pelmoDemoApplication::QuitTimer::timerCallback()
{
    // The exchange clears the flag as it reads it: several interrupts between two ticks make one
    // request.
    if (interruptRequested.exchange (false))
        application.systemRequestedQuit();
    else
        application.quitUnlessAnalysing();
}
