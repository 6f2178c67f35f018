#!/usr/bin/python3
"""Times how long pelmo-demo takes to quit, over many load-and-close runs.

Each run starts the program on a virtual X display of its own (Xvfb), brings
it into one of four states and asks it to quit, alternately with the window's
close button (the WM_DELETE_WINDOW message a window manager sends) and with
Ctrl-C's signal; the time runs from the request to the process's end. The
states: nothing loaded; a file loaded and stopped; a file loaded and
playing; a long file's analysis running. Files are loaded as a user loads
them, through Load and the file dialog, driven with xdotool. The audio
output is ALSA's null device (a HOME whose .asoundrc selects it), so that
playback runs a real device on any machine.

A run still alive 0.2 s after its request is reported on standard error
with its threads (their states, kernel wait channels and the main thread's
kernel stack) and, once it has ended, with the phases of its quit: when the
other threads had ended and when the kernel began to end the process.
--cold first drops the program's library pages from the page cache, as
memory pressure does on a busy machine; --strace DIR keeps a system-call
trace (strace -f) of every slow quit.

Usage: app_quit_bench.py [--build build/release] [--runs 100] [--cold] [--strace DIR]
Needs Xvfb, xdotool and the release tree's pelmo-demo and beats-fixtures;
standard library only (X is reached through libX11 with ctypes).
"""

import argparse
import ctypes
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SLOW = 0.2
STATES = ("empty", "stopped", "playing", "analysing")
REQUESTS = ("close", "sigint")


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class X11:
    """The few Xlib calls the close request needs."""

    def __init__(self, display_name):
        self.lib = ctypes.CDLL("libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.lib.XFlush.argtypes = [ctypes.c_void_p]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.lib.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open display " + display_name)
        self.protocols = self.lib.XInternAtom(self.display, b"WM_PROTOCOLS", False)
        self.delete_window = self.lib.XInternAtom(self.display, b"WM_DELETE_WINDOW", False)

    def request_close(self, window):
        """What a window manager sends when the close button is pressed."""
        event = XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = self.protocols
        event.xclient.format = 32
        event.xclient.data[0] = self.delete_window
        event.xclient.data[1] = 0  # CurrentTime
        self.lib.XSendEvent(self.display, window, False, 0, ctypes.byref(event))
        self.lib.XFlush(self.display)

    def close(self):
        self.lib.XCloseDisplay(self.display)


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1040x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise RuntimeError("xdotool " + " ".join(args) + " failed: " + result.stderr.strip())
    return result.stdout


def find_window(pid, name, timeout=60.0):
    """The window of the process with the name (a regular expression), once it is there."""
    give_up = time.monotonic() + timeout
    while time.monotonic() < give_up:
        out = xdotool("search", "--all", "--pid", str(pid), "--name", name, check=False).split()
        if out:
            return int(out[0])
        time.sleep(0.02)
    raise RuntimeError("no window " + name + " of process " + str(pid))


def window_gone(pid, name):
    return not xdotool("search", "--all", "--pid", str(pid), "--name", name, check=False).split()


def geometry(window):
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", str(window)).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def click(x, y):
    # A click that comes with the move can reach the button before the
    # pointer's entry has, and be lost.
    xdotool("mousemove", str(x), str(y))
    time.sleep(0.15)
    xdotool("click", "1")


def load(pid, window, wav):
    """Load, the file's path typed into the dialog's file box, Return twice (to its folder, then open)."""
    x, y, w, h = geometry(window)
    # A click that comes while the window is still busy starting can be lost.
    for attempt in range(5):
        click(x + 60, y + h - 32)
        try:
            dialog = find_window(pid, "^Please select", timeout=5.0)
            break
        except RuntimeError:
            if attempt == 4:
                raise
    dx, dy, dw, dh = geometry(dialog)
    click(dx + dw // 2 + 40, dy + dh - 63)
    xdotool("type", "--delay", "10", wav)
    xdotool("key", "Return")
    time.sleep(0.2)
    xdotool("key", "Return")


def wait_for_analysis(pid, timeout=60.0):
    """Until the file dialog has gone and no progress window has been seen for a second (a short file's
    analysis may end before its window could be found)."""
    give_up = time.monotonic() + timeout
    last_seen = time.monotonic()
    while time.monotonic() - last_seen < 1.0:
        if time.monotonic() > give_up:
            raise RuntimeError("the analysis did not end")
        if not (window_gone(pid, "^Please select") and window_gone(pid, "^Analyse$")):
            last_seen = time.monotonic()
        time.sleep(0.05)


def thread_report(pid):
    lines = []
    for task in sorted(os.listdir("/proc/%d/task" % pid)):
        base = "/proc/%d/task/%s/" % (pid, task)
        try:
            with open(base + "comm") as f:
                comm = f.read().strip()
            with open(base + "stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(base + "wchan") as f:
                wchan = f.read().strip()
            lines.append("  %s %s %s %s" % (task, comm, state, wchan))
            if task == str(pid):
                with open(base + "stack") as f:
                    lines.extend("    " + line for line in f.read().splitlines())
        except OSError:
            pass
    return "\n".join(lines)


def threads_and_flags(pid):
    """The process's thread count and the kernel's flags of its main thread; 0, 0 once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[17]), int(fields[6])
    except (OSError, IndexError):
        return 0, 0


def fmt(seconds):
    return "-" if seconds is None else "%.3f" % seconds


def drop_library_pages(pid):
    """Drops from the page cache what the system would drop under memory pressure: the pages of the process's
    shared libraries that it has not mapped in since it started (their finalisers' code among them)."""
    libraries = set()
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            fields = line.split()
            if len(fields) >= 6 and ".so" in fields[5]:
                libraries.add(fields[5])
    for library in libraries:
        try:
            fd = os.open(library, os.O_RDONLY)
            try:
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
            finally:
                os.close(fd)
        except OSError:
            pass


def run_once(program, x11, state, request, short_wav, long_wav, log, strace_log=None, cold=False):
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(process.pid, r"^PELMO 2\.0$")
        time.sleep(0.3)
        if state in ("stopped", "playing"):
            load(process.pid, window, short_wav)
            wait_for_analysis(process.pid)
            time.sleep(0.5)
            if state == "playing":
                x, y, w, h = geometry(window)
                click(x + 180, y + h - 32)
                time.sleep(0.5)
        elif state == "analysing":
            load(process.pid, window, long_wav)
            find_window(process.pid, "^Analyse$", timeout=20.0)
            time.sleep(0.5)

        if cold:
            drop_library_pages(process.pid)
        tracer = None
        if strace_log:
            tracer = subprocess.Popen(["strace", "-f", "-tt", "-T", "-o", strace_log, "-p", str(process.pid)],
                                      stderr=subprocess.DEVNULL)
            time.sleep(1.0)
        begin = time.monotonic()
        if request == "close":
            x11.request_close(window)
        else:
            process.send_signal(signal.SIGINT)

        # The phases of the quit: when the other threads had ended, and when
        # the kernel began to end the process (PF_EXITING in its flags).
        alone = exiting = None
        reported = False
        while process.poll() is None:
            now = time.monotonic() - begin
            threads, flags = threads_and_flags(process.pid)
            if alone is None and threads == 1:
                alone = now
            if exiting is None and flags & 0x4:
                exiting = now
            if not reported and now > SLOW:
                log.write("still running %.3f s after the request:\n%s\n" % (now, thread_report(process.pid)))
                reported = True
            time.sleep(0.001)
        seconds = time.monotonic() - begin
        if tracer:
            tracer.wait()
            if seconds > SLOW:
                log.write("  system calls: %s\n" % strace_log)
            else:
                os.remove(strace_log)
        if seconds > SLOW:
            log.write("  only the main thread from %s s, exiting from %s s, ended at %.3f s\n"
                      % (fmt(alone), fmt(exiting), seconds))
        return time.monotonic() - begin, process.returncode
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release", help="the release tree (default build/release)")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--cold", action="store_true",
                        help="before each request, drop the program's library pages from the page cache")
    parser.add_argument("--strace", metavar="DIR",
                        help="trace each quit's system calls (strace -f) and keep the traces of slow ones in DIR")
    args = parser.parse_args()

    program = os.path.abspath(os.path.join(args.build, "app", "pelmo-demo"))
    fixtures_tool = os.path.abspath(os.path.join(args.build, "tools", "beats-fixtures", "beats-fixtures"))

    with tempfile.TemporaryDirectory(prefix="app-quit-bench-") as folder:
        subprocess.run([fixtures_tool, folder, "band-4-4-100", "band-stereo-4min"], check=True,
                       stdout=subprocess.DEVNULL)
        short_wav = os.path.join(folder, "band-4-4-100.wav")
        long_wav = os.path.join(folder, "band-stereo-4min.wav")
        home = os.path.join(folder, "home")
        os.mkdir(home)
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\n")

        xvfb, display = start_xvfb()
        os.environ["DISPLAY"] = display
        os.environ["HOME"] = home
        x11 = X11(display)
        times = []
        try:
            for i in range(args.runs):
                state = STATES[i % len(STATES)]
                request = REQUESTS[(i // len(STATES)) % len(REQUESTS)]
                # xdotool's keys and clicks can be lost while a window starts
                # or closes: a run whose set-up failed is run again.
                for attempt in range(5):
                    try:
                        strace_log = os.path.join(args.strace, "quit-%03d.strace" % (i + 1)) if args.strace else None
                        seconds, code = run_once(program, x11, state, request, short_wav, long_wav, sys.stderr,
                                                 strace_log, args.cold)
                        break
                    except RuntimeError as error:
                        if attempt == 4:
                            raise
                        sys.stderr.write("run %d set up again: %s\n" % (i + 1, error))
                times.append((seconds, state, request))
                print("%3d %-9s %-6s %.3f s exit %d" % (i + 1, state, request, seconds, code), flush=True)
        finally:
            x11.close()
            xvfb.terminate()
            xvfb.wait()

    slow = [t for t in times if t[0] > SLOW]
    slowest = max(times)
    print("runs %d, median %.3f s, slowest %.3f s (%s, %s), over %.1f s: %d"
          % (len(times), statistics.median(t[0] for t in times), slowest[0], slowest[1], slowest[2], SLOW, len(slow)))
    for state in STATES:
        for request in REQUESTS:
            group = [t[0] for t in times if t[1] == state and t[2] == request]
            if group:
                print("  %-9s %-6s slowest %.3f s, over %.1f s: %d"
                      % (state, request, max(group), SLOW, sum(1 for t in group if t > SLOW)))


if __name__ == "__main__":
    main()
