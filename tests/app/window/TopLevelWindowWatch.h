#pragma once

#include <memory>
#include <vector>

// The top-level windows created, mapped and destroyed on the X server while
// the watch runs, seen through an X connection of its own that listens to
// the root window, as a script that looks for windows sees them. Xlib's
// declarations stay in TopLevelWindowWatch.cpp (see XlibQueue.h).
class TopLevelWindowWatch final
{
public:
    TopLevelWindowWatch();
    ~TopLevelWindowWatch();

    struct Seen
    {
        // The windows in the order of their events, as X ids.
        std::vector<unsigned long> created, mapped, destroyed;
    };

    // What happened since the watch began to the windows of the X client
    // that made the given window, up to every request the server has
    // handled so far. Other clients' windows, other tests' on the same
    // display, are left out.
    Seen seen (unsigned long windowOfTheClient);

    bool isWatching() const { return connection != nullptr; }

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
