// xdnd_drop WINDOW FILE: drags a file onto an X window as a file manager
// does, through the XDND protocol (version 3, the target's own), and drops it
// there when the target accepts it. WINDOW is the target's id (decimal or
// 0x hex, as xdotool prints it). The drag enters at the window's centre and
// moves twice, 10 pixels each: the first position makes the target ask for
// the file list, the later ones reach its drop target with the list. After
// each position the target's last answer counts; it may answer more than
// once.
//
// Prints "accepted" or "refused" (the last answer before the drop), then,
// when accepted, drops and prints "finished" once the target says it is
// done; a refused drag leaves the window instead. Exit codes: 0 accepted and
// finished, 3 refused, 1 any failure (no answer, no display, bad arguments).

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

namespace
{

constexpr long xdndVersion = 3;
// How long the target has to answer a message; a later answer counts as none.
constexpr int answerTimeoutMs = 5000;
// How long further answers to the same position are waited for, once one has
// come: a target may correct its first.
constexpr int laterAnswerMs = 100;

struct Atoms
{
    explicit Atoms (Display* display)
        : aware (XInternAtom (display, "XdndAware", False)), enter (XInternAtom (display, "XdndEnter", False)),
          position (XInternAtom (display, "XdndPosition", False)), status (XInternAtom (display, "XdndStatus", False)),
          leave (XInternAtom (display, "XdndLeave", False)), drop (XInternAtom (display, "XdndDrop", False)),
          finished (XInternAtom (display, "XdndFinished", False)),
          selection (XInternAtom (display, "XdndSelection", False)),
          actionCopy (XInternAtom (display, "XdndActionCopy", False)),
          uriList (XInternAtom (display, "text/uri-list", False))
    {
    }

    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, uriList;
};

class DragSource
{
public:
    DragSource (Display* d, Window targetWindow, std::string uris)
        : display (d), atoms (d), target (targetWindow), data (std::move (uris))
    {
        source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner (display, atoms.selection, source, CurrentTime);
    }

    ~DragSource() { XDestroyWindow (display, source); }

    // Enters and moves; false when a position went unanswered.
    bool drag (int x, int y)
    {
        send (atoms.enter, (xdndVersion << 24), (long) atoms.uriList, None, None);
        for (int step = 0; step < 3; ++step)
        {
            send (atoms.position, 0, ((long) (x + 10 * step) << 16) | (y + 10 * step), CurrentTime,
                  (long) atoms.actionCopy);
            if (! waitForAnswer())
                return false;
        }
        return true;
    }

    // Whether the target's last answer accepted the drop.
    bool isAccepted() const { return accepted; }

    void leave() { send (atoms.leave, 0, 0, 0, 0); }

    // Drops and serves the file list until the target says it has finished.
    bool dropAndWaitUntilFinished()
    {
        send (atoms.drop, 0, CurrentTime, 0, 0);
        return waitFor ([this] { return finished; }, answerTimeoutMs);
    }

private:
    void send (Atom type, long l1, long l2, long l3, long l4)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) source;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    // An answer to the last position, then any that follow it closely.
    bool waitForAnswer()
    {
        statusCount = 0;
        if (! waitFor ([this] { return statusCount > 0; }, answerTimeoutMs))
            return false;
        for (auto seen = statusCount; waitFor ([&] { return statusCount > seen; }, laterAnswerMs);)
            seen = statusCount;
        return true;
    }

    template <typename Condition>
    bool waitFor (Condition condition, int timeoutMs)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! condition())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            if (XPending (display) == 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }
            XEvent event;
            XNextEvent (display, &event);
            handle (event);
        }
        return true;
    }

    void handle (XEvent& event)
    {
        if (event.type == ClientMessage && event.xclient.message_type == atoms.status)
        {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            ++statusCount;
        }
        else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished)
        {
            finished = true;
        }
        else if (event.type == SelectionRequest)
        {
            serve (event.xselectionrequest);
        }
    }

    void serve (const XSelectionRequestEvent& request)
    {
        XEvent answer {};
        answer.xselection.type = SelectionNotify;
        answer.xselection.requestor = request.requestor;
        answer.xselection.selection = request.selection;
        answer.xselection.target = request.target;
        answer.xselection.time = request.time;
        answer.xselection.property = None;
        if (request.target == atoms.uriList && request.property != None)
        {
            XChangeProperty (display, request.requestor, request.property, atoms.uriList, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (data.data()), (int) data.size());
            answer.xselection.property = request.property;
        }
        XSendEvent (display, request.requestor, False, NoEventMask, &answer);
        XFlush (display);
    }

    Display* display;
    Atoms atoms;
    Window target;
    Window source = 0;
    std::string data;
    int statusCount = 0;
    bool accepted = false;
    bool finished = false;
};

// The file's URI as a file manager writes it, percent-encoding what a URI
// may not hold.
std::string fileUri (const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const auto c : path)
    {
        const auto u = (unsigned char) c;
        if (std::isalnum (u) || std::string ("/-._~").find (c) != std::string::npos)
        {
            uri += c;
        }
        else
        {
            uri += '%';
            uri += hex[u >> 4];
            uri += hex[u & 15];
        }
    }
    return uri + "\r\n";
}

} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: xdnd_drop WINDOW FILE\n");
        return 1;
    }
    const auto target = (Window) std::strtoul (argv[1], nullptr, 0);
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "xdnd_drop: no X display\n");
        return 1;
    }

    XWindowAttributes attributes;
    if (target == 0 || XGetWindowAttributes (display, target, &attributes) == 0)
    {
        std::fprintf (stderr, "xdnd_drop: no window %s\n", argv[1]);
        return 1;
    }
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates (display, target, DefaultRootWindow (display), attributes.width / 2, attributes.height / 2,
                           &x, &y, &child);

    auto code = 1;
    {
        DragSource source (display, target, fileUri (argv[2]));
        if (! source.drag (x, y))
        {
            std::fprintf (stderr, "xdnd_drop: no answer from the target\n");
        }
        else if (! source.isAccepted())
        {
            std::printf ("refused\n");
            source.leave();
            code = 3;
        }
        else
        {
            std::printf ("accepted\n");
            std::fflush (stdout);
            if (source.dropAndWaitUntilFinished())
            {
                std::printf ("finished\n");
                code = 0;
            }
            else
            {
                std::fprintf (stderr, "xdnd_drop: the target did not finish the drop\n");
            }
        }
    }
    XCloseDisplay (display);
    return code;
}
