/*
 * Registers an eventfd with the message loop and makes it readable on demand; if eventfd fails, fd
 * is negative and the other methods do nothing.
 */
#include "app/window/QuitWaker.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

QuitWaker::QuitWaker() : fd (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Never read: the descriptor is to stay readable.
    if (fd >= 0)
        juce::LinuxEventLoop::registerFdCallback (fd, [] (int) {});
}

QuitWaker::~QuitWaker()
{
    if (fd < 0)
        return;
    // Unregistered before closing, so that the loop does not poll a closed descriptor.
    juce::LinuxEventLoop::unregisterFdCallback (fd);
    ::close (fd);
}

void QuitWaker::wakeForGood()
{
    if (fd < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
}
