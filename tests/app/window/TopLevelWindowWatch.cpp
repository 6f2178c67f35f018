// Xlib's declarations, which the framework's header gives only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/app/window/TopLevelWindowWatch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The server hands each client ids of its own, the client's number in the
// bits above at least the lowest 18 (a server takes 2048 clients at most);
// a test's client makes far fewer than 2^18 ids.
bool fromTheSameClient (unsigned long a, unsigned long b)
{
    return (a ^ b) < (1ul << 18);
}
} // namespace

struct TopLevelWindowWatch::Connection
{
    ::Display* display = nullptr;
    Seen events;
};

TopLevelWindowWatch::TopLevelWindowWatch()
{
    auto* x11 = juce::X11Symbols::getInstance();
    if (auto* display = x11->xOpenDisplay (nullptr))
    {
        connection = std::make_unique<Connection>();
        connection->display = display;
        x11->xSelectInput (display, x11->xDefaultRootWindow (display), SubstructureNotifyMask);
        x11->xSync (display, False);
    }
}

TopLevelWindowWatch::~TopLevelWindowWatch()
{
    if (connection != nullptr)
        juce::X11Symbols::getInstance()->xCloseDisplay (connection->display);
}

TopLevelWindowWatch::Seen TopLevelWindowWatch::seen (unsigned long windowOfTheClient)
{
    if (connection == nullptr)
        return {};

    auto* x11 = juce::X11Symbols::getInstance();
    // The framework's round trip has the server handle its requests; this
    // connection's round trip then collects what they caused.
    if (auto* framework = juce::XWindowSystem::getInstance()->getDisplay())
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x11->xSync (framework, False);
    }
    auto* display = connection->display;
    x11->xSync (display, False);
    while (x11->xPending (display) > 0)
    {
        XEvent event;
        x11->xNextEvent (display, &event);
        if (event.type == CreateNotify)
            connection->events.created.push_back (event.xcreatewindow.window);
        else if (event.type == MapNotify)
            connection->events.mapped.push_back (event.xmap.window);
        else if (event.type == DestroyNotify)
            connection->events.destroyed.push_back (event.xdestroywindow.window);
    }

    Seen seen;
    const auto keep = [windowOfTheClient] (const std::vector<unsigned long>& all, std::vector<unsigned long>& kept) {
        for (const auto window : all)
            if (fromTheSameClient (window, windowOfTheClient))
                kept.push_back (window);
    };
    keep (connection->events.created, seen.created);
    keep (connection->events.mapped, seen.mapped);
    keep (connection->events.destroyed, seen.destroyed);
    return seen;
}
