"""Drives a GUI program on a private virtual X screen, for end-to-end tests.

Python 3 standard library only; uses the programs Xvfb, xdotool and ImageMagick (import, convert).

    from gui_driver import GuiSession

    with GuiSession() as gui:                    # private Xvfb, 1920x1080x24, on a free display
        proc = gui.start(["build/KelmGlimora"], env={"HOME": tmp}, log_path="app.log")
        wid = gui.wait_for_window("exact title")        # -> window id (str); TimeoutError if absent
        gui.click(wid, 100, 200)                 # window-relative points (title bar included)
        gui.move(wid, x, y); gui.double_click(wid, x, y); gui.drag(wid, x0, y0, x1, y1)
        gui.wheel(wid, x, y, clicks=+2)          # +: wheel up (button 4), -: wheel down (button 5)
        gui.type_text("hello"); gui.key("Return"); gui.key("ctrl+a")
        shot = gui.screenshot("shot.png", wid)   # whole screen saved; pixels read window-relative
        part = gui.grab(wid, x, y, w, h)         # only that rectangle, quicker; pixels read window-relative
        shot.pixel(10, 10)                       # -> (r, g, b)
        shot.mean(x0, y0, x1, y1)                # mean colour of the rectangle [x0,x1) x [y0,y1)
        shot.changed_fraction(other, x0, y0, x1, y1, tolerance=24)
        gui.window_geometry(wid)                 # -> (x, y, width, height) on the screen
        gui.find_windows("exact title")          # -> list of window ids, maybe empty
        gui.wait_for_no_window("exact title")    # waits until no such window is shown (a dialog closed)
        gui.wait_until(lambda: ..., timeout=10)  # polls until true; TimeoutError otherwise
        gui.choose_file("chooser title", path)   # works the program's file chooser to pick path
        status = gui.wait_exit(proc, timeout=10) # exit status; TimeoutError if still running
    # leaving the block stops every process the session started (by pid), then its Xvfb

Helpers: colour_close(a, b, tolerance) compares two colours channel by channel.
Scripts: script_arguments(*options) reads --app, --out (made if missing) and further required
options; home_with_pictures(folder) makes a home folder with an empty Pictures folder.
Checks: check(condition, message) prints one check as it is made and remembers a failure;
could_not_run(error) counts a step that could not run at all as failed; checks_summary(out) prints
the outcome and returns the script's exit status.
Everything the session starts gets SIGTERM (then SIGKILL) when the session closes, when the
Python process exits, and (through PR_SET_PDEATHSIG) when the test process itself is killed.
"""

import argparse
import atexit
import ctypes
import os
import signal
import subprocess
import time

__all__ = ["GuiSession", "Screenshot", "colour_close", "check", "could_not_run", "checks_summary",
           "script_arguments", "home_with_pictures"]

_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """Runs in the child before exec: ask the kernel to end it if the test process dies."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)
    except Exception:
        pass


def _ere_escape(text):
    """Escapes text for the POSIX extended regular expressions xdotool matches names with."""
    return "".join("\\" + c if c in "\\^$.|?*+()[]{}" else c for c in text)


def colour_close(a, b, tolerance=12):
    """True when every channel of colours a and b differs by at most tolerance."""
    return all(abs(int(x) - int(y)) <= tolerance for x, y in zip(a, b))


class Screenshot:
    """An RGB picture of the whole screen; coordinates are relative to origin (a window's corner)."""

    def __init__(self, path, width, height, rgb, origin=(0, 0)):
        self.path = path
        self.width = width
        self.height = height
        self.rgb = rgb
        self.origin = origin

    def pixel(self, x, y):
        sx, sy = x + self.origin[0], y + self.origin[1]
        if not (0 <= sx < self.width and 0 <= sy < self.height):
            raise IndexError("point (%d, %d) is off the screen" % (x, y))
        i = (sy * self.width + sx) * 3
        return tuple(self.rgb[i:i + 3])

    def mean(self, x0, y0, x1, y1):
        """Mean colour of [x0, x1) x [y0, y1)."""
        sums, n = [0, 0, 0], 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                p = self.pixel(x, y)
                sums[0] += p[0]; sums[1] += p[1]; sums[2] += p[2]
                n += 1
        if n == 0:
            raise ValueError("empty rectangle")
        return tuple(s / n for s in sums)

    def changed_fraction(self, other, x0, y0, x1, y1, tolerance=24):
        """Share of the pixels in [x0, x1) x [y0, y1) whose colour differs from other's by more
        than tolerance in some channel (both shots read with their own origins)."""
        changed, n = 0, 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                n += 1
                if not colour_close(self.pixel(x, y), other.pixel(x, y), tolerance):
                    changed += 1
        return changed / n if n else 0.0


class GuiSession:
    """A private Xvfb screen plus the programs started on it. Use it as a context manager."""

    def __init__(self, width=1920, height=1080, depth=24, start_timeout=20):
        self._procs = []
        self._xvfb = None
        self.width, self.height = width, height
        read_fd, write_fd = os.pipe()
        try:
            # -displayfd: the server picks a free display itself and writes its number when ready.
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                 "%dx%dx%d" % (width, height, depth), "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                preexec_fn=_die_with_parent)
            os.close(write_fd)
            write_fd = None
            atexit.register(self.close)
            number = self._read_display_number(read_fd, start_timeout)
        except BaseException:
            self.close()
            raise
        finally:
            if write_fd is not None:
                os.close(write_fd)
            os.close(read_fd)
        self.display = ":%d" % number

    def _read_display_number(self, fd, timeout):
        import select
        data = b""
        deadline = time.monotonic() + timeout
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or self._xvfb.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    raise RuntimeError("Xvfb closed its display pipe")
                data += chunk
        return int(data.strip())

    # ---- life cycle -------------------------------------------------------------------------

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def env(self, extra=None):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e.pop("XAUTHORITY", None)
        if extra:
            e.update(extra)
        return e

    def start(self, argv, env=None, cwd=None, log_path=None):
        """Starts argv on this screen (environment = ours + DISPLAY + env); returns its Popen."""
        out = open(log_path, "wb") if log_path else subprocess.DEVNULL
        try:
            proc = subprocess.Popen(argv, env=self.env(env), cwd=cwd, stdout=out,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    preexec_fn=_die_with_parent)
        finally:
            if log_path:
                out.close()
        self._procs.append(proc)
        return proc

    def wait_exit(self, proc, timeout=10):
        """Waits for proc to end and returns its exit status (negative: killed by that signal)."""
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("process %d still running after %s s" % (proc.pid, timeout))

    @staticmethod
    def _stop(proc):
        if proc.poll() is not None:
            return
        try:
            proc.terminate()
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=5)
        except ProcessLookupError:
            pass

    def close(self):
        """Stops every program this session started, then the X server. Safe to call twice."""
        for proc in reversed(self._procs):
            self._stop(proc)
        self._procs = []
        if self._xvfb is not None:
            self._stop(self._xvfb)
            self._xvfb = None

    # ---- xdotool ------------------------------------------------------------------------------

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)),
                                                          r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def find_windows(self, title, only_visible=True):
        """Ids of the windows whose name is exactly title."""
        args = ["search"] + (["--onlyvisible"] if only_visible else []) + \
               ["--name", "^" + _ere_escape(title) + "$"]
        out = self.xdotool(*args, check=False)
        ids = [w for w in out.split() if w.isdigit()]
        return [w for w in ids if self.window_name(w) == title]

    def window_name(self, wid):
        return self.xdotool("getwindowname", wid, check=False).rstrip("\n")

    def wait_for_window(self, title, timeout=30, only_visible=True):
        """Waits until a window named exactly title is shown; returns its id."""
        found = []

        def present():
            found[:] = self.find_windows(title, only_visible)
            return bool(found)

        self.wait_until(present, timeout, "no window titled %r" % title)
        return found[0]

    def wait_for_no_window(self, title, timeout=10):
        """Waits until no window named exactly title is shown (for instance a dialog that closes)."""
        self.wait_until(lambda: not self.find_windows(title), timeout, "window %r still shown" % title)

    def window_geometry(self, wid):
        """(x, y, width, height) of the window on the screen."""
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines():
            if "=" in line:
                k, v = line.split("=", 1)
                values[k] = v
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def move(self, wid, x, y):
        self.xdotool("mousemove", "--window", wid, x, y)

    def click(self, wid, x, y, button=1, repeat=1):
        self.xdotool("mousemove", "--window", wid, x, y)
        time.sleep(0.05)
        self.xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def double_click(self, wid, x, y):
        self.click(wid, x, y, repeat=2)

    def drag(self, wid, x0, y0, x1, y1, steps=10, button=1):
        """Presses at (x0, y0), moves in steps to (x1, y1) and releases there."""
        self.xdotool("mousemove", "--window", wid, x0, y0)
        time.sleep(0.05)
        self.xdotool("mousedown", button)
        for i in range(1, steps + 1):
            self.xdotool("mousemove", "--window", wid,
                         round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))
            time.sleep(0.02)
        self.xdotool("mouseup", button)

    def wheel(self, wid, x, y, clicks):
        """Turns the wheel over (x, y): clicks > 0 turns it up (away from the user), < 0 down."""
        self.xdotool("mousemove", "--window", wid, x, y)
        time.sleep(0.05)
        if clicks:
            self.xdotool("click", "--repeat", abs(clicks), "--delay", 60, 4 if clicks > 0 else 5)

    def type_text(self, text):
        self.xdotool("type", "--delay", 30, "--", text)

    def key(self, *keys):
        """Presses keys given in xdotool's names: "Return", "Escape", "ctrl+a", "Tab" ..."""
        self.xdotool("key", "--delay", 50, *keys)

    # ---- pictures -----------------------------------------------------------------------------

    def screenshot(self, path, wid=None):
        """Saves the whole screen to path (PNG) and returns it; with wid, pixel() and friends take
        points relative to that window's top-left corner."""
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       check=True, env=self.env(), timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        return self.load(path, self.window_geometry(wid)[:2] if wid is not None else (0, 0))

    def grab(self, wid, x, y, w, h):
        """A picture of only the rectangle (x, y, w, h) of the window (window-relative points), a few
        times quicker than a screenshot; pixel() and friends take window-relative points."""
        wx, wy, _, _ = self.window_geometry(wid)
        rgb = subprocess.run(["import", "-display", self.display, "-window", "root",
                              "-crop", "%dx%d+%d+%d" % (w, h, wx + x, wy + y), "-depth", "8", "rgb:-"],
                             check=True, env=self.env(), timeout=30,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE).stdout
        if len(rgb) != w * h * 3:
            raise RuntimeError("unexpected pixel data size from a grab of %dx%d" % (w, h))
        return Screenshot(None, w, h, rgb, (-x, -y))

    @staticmethod
    def load(path, origin=(0, 0)):
        """Reads a picture file into a Screenshot."""
        size = subprocess.run(["identify", "-format", "%w %h", path + "[0]"], check=True,
                              stdout=subprocess.PIPE, timeout=30).stdout.split()
        rgb = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgb:-"], check=True,
                             stdout=subprocess.PIPE, timeout=60).stdout
        w, h = int(size[0]), int(size[1])
        if len(rgb) != w * h * 3:
            raise RuntimeError("unexpected pixel data size from %s" % path)
        return Screenshot(path, w, h, rgb, origin)

    def choose_file(self, title, path):
        """Works the program's file chooser (JUCE's own dialog): clicks into its file name field,
        replaces the name there with the full path, Return fills it in, Return confirms."""
        chooser = self.wait_for_window(title, timeout=15)
        _, _, w, h = self.window_geometry(chooser)
        self.click(chooser, w // 2, h - 64)
        self.key("ctrl+a")
        self.type_text(path)
        self.key("Return")
        self.key("Return")
        self.wait_until(lambda: not self.find_windows(title), 10, "the chooser %r did not close" % title)

    def wait_until(self, predicate, timeout=10, what="condition", interval=0.2):
        """Polls predicate until it is true; raises TimeoutError(what) when timeout passes."""
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() >= deadline:
                raise TimeoutError(what)
            time.sleep(interval)


def script_arguments(*options):
    parser = argparse.ArgumentParser()
    for option in ("--app",) + options + ("--out",):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    return args


def home_with_pictures(folder):
    home = os.path.join(folder, "home")
    pictures = os.path.join(home, "Pictures")
    os.makedirs(pictures)
    return home, pictures


# The checks of the one end-to-end script this process runs.
failures = []


def check(condition, message):
    print(("ok    " if condition else "FAIL  ") + message, flush=True)
    if not condition:
        failures.append(message)
    return condition


def could_not_run(error):
    check(False, "%s: %s" % (type(error).__name__, error))


def checks_summary(screenshots=None):
    if screenshots:
        print("screenshots in " + screenshots)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    print("all checks passed")
    return 0
