// x_close_request WINDOW: asks an X window to close as a window manager does
// when its close button is pressed (WM_DELETE_WINDOW). WINDOW is the
// window's id, decimal or 0x hex as xdotool prints it. Exit code 1 when there
// is no such window or no display.
//
// x_close_request --hold: creates the atoms of that request, prints "ready"
// and stays connected until it is ended, as a running window manager does. A server
// without a window manager has no such atoms until a client creates them, and
// forgets them when its last client leaves; a program that found none at its
// start ignores the request.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: x_close_request WINDOW | --hold\n");
        return 1;
    }
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "x_close_request: no X display\n");
        return 1;
    }
    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    if (std::strcmp (argv[1], "--hold") == 0)
    {
        XSync (display, False);
        std::printf ("ready\n");
        std::fflush (stdout);
        for (;;)
            pause();
    }

    const auto window = (Window) std::strtoul (argv[1], nullptr, 0);

    XWindowAttributes attributes;
    auto code = 1;
    if (window != 0 && XGetWindowAttributes (display, window, &attributes) != 0)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, window, False, NoEventMask, &event);
        XSync (display, False);
        code = 0;
    }
    else
    {
        std::fprintf (stderr, "x_close_request: no window %s\n", argv[1]);
    }
    XCloseDisplay (display);
    return code;
}
