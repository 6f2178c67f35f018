#include "app/window/pelmoDemoApplication.h"

#include "app/analysis/ProcessFileWindow.h"
#include "app/window/MainAppWindow.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace
{

// Ctrl-C reaches the message loop through this pipe: the signal handler
// writes a byte, and the loop, which watches the read end, wakes for it, also
// inside the analysis window's modal loop. Nothing polls while idle.
int interruptPipe[2] = { -1, -1 };

void interruptHandler (int)
{
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write (interruptPipe[1], &byte, 1);
}

// Replaces the framework's own handler, which calls quit() straight from the
// message loop and so hangs while an analysis window runs.
void installInterruptHandler()
{
    struct sigaction action = {};
    action.sa_handler = interruptHandler;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGINT, &action, nullptr);
}

void drain (int fd)
{
    char bytes[16];
    while (::read (fd, bytes, sizeof (bytes)) > 0)
    {
    }
}

constexpr int quitTimerIntervalMs = 20;

} // namespace

pelmoDemoApplication::pelmoDemoApplication() = default;

pelmoDemoApplication::~pelmoDemoApplication()
{
    quitTimer.stopTimer();
    mainWindow.reset();
    if (interruptWatched)
        juce::LinuxEventLoop::unregisterFdCallback (interruptPipe[0]);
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

    if (interruptPipe[0] < 0 && ::pipe2 (interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        std::cerr << "pelmo-demo: Ctrl-C will not quit (no pipe for it)" << std::endl;
    if (interruptPipe[0] >= 0)
    {
        juce::LinuxEventLoop::registerFdCallback (interruptPipe[0], [this] (int fd) {
            drain (fd);
            systemRequestedQuit();
        });
        interruptWatched = true;
        installInterruptHandler();
    }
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
    if (quitPending && isAnalysisWindowRunning())
    {
        if (! quitTimer.isTimerRunning())
            quitTimer.startTimer (quitTimerIntervalMs);
        return;
    }
    quitTimer.stopTimer();
    if (! quitPending)
        return;
    quitPending = false;
    quit();
    quitWaker.wakeForGood();
}
