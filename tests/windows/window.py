"""A program's top-level window on a test screen, as a user meets it: found by the program's
process id, looked at (size, title, properties, pixels), typed at and dragged on with xdotool."""

import re
import time
from pathlib import Path

import numpy as np
from PIL import ImageGrab

from pictures import to_window
from waiting import Unmet, wait_until


def _children(pid):
    try:
        return [int(p) for p in Path(f"/proc/{pid}/task/{pid}/children").read_text().split()]
    except OSError:
        return []


class Window:
    """The window of process `pid` (or of a child of it) on `session`."""

    def __init__(self, session, pid):
        self.session = session
        self.pid = pid
        self.wid = None

    # ---- finding it ----

    def _search(self):
        # By _NET_WM_PID: under wine too, where the loader runs the .exe in the process that was
        # started and wine's X driver names that process on the window.
        for pid in [self.pid, *_children(self.pid)]:
            found = self.session.run(["xdotool", "search", "--onlyvisible", "--pid", pid], check=False)
            ids = found.stdout.split()
            if ids:
                return int(ids[-1])
        return None

    def find(self, timeout=30, alive=lambda: True):
        """Waits for the window to be shown; `alive` says whether it still can be."""
        def shown():
            if not alive():
                raise AssertionError("the program ended before its window was shown")
            self.wid = self._search()
            return self.wid
        wait_until(shown, "the program's window to be shown", timeout=timeout)
        return self.wid

    def refind(self):
        """The window id again (the program may have made its system window anew)."""
        self.wid = self._search() or self.wid
        return self.wid

    # ---- looking at it ----

    def info(self):
        return self.session.text("xwininfo", "-id", self.wid)

    def geometry(self):
        """(x, y, width, height) on the screen."""
        text = self.info()
        number = lambda label: int(re.search(rf"{label}:\s+(-?\d+)", text).group(1))  # noqa: E731
        return number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height")

    def size(self):
        _, _, w, h = self.geometry()
        return f"{w}x{h}"

    def wait_size(self, want, timeout=15, what=None):
        """Waits until the window is `want` ("WxH") in size, or with `want` "!WxH" any other."""
        if want.startswith("!"):
            return wait_until(lambda: (s := self.size()) != want[1:] and s, what or f"the window to leave {want[1:]}",
                              timeout=timeout)
        return wait_until(lambda: (s := self.size()) == want or Unmet(s), what or f"the window to be {want}",
                          timeout=timeout)

    def title(self):
        return self.session.text("xdotool", "getwindowname", self.wid).rstrip("\n")

    def property(self, name, *options):
        """An X property as xprop prints it, read whole."""
        return self.session.text("xprop", "-id", self.wid, *options, name)

    def mapped(self):
        return "Map State: IsViewable" in self.info()

    def icon(self, size):
        """The window's icon of size x size as X shows it (_NET_WM_ICON), H x W x 4 RGBA, or None."""
        text = self.property("_NET_WM_ICON", "-notype", "32c")
        if "=" not in text:
            return None
        numbers = [int(n) for n in re.findall(r"\d+", text.split("=", 1)[1])]
        while len(numbers) >= 2:  # width, height, then ARGB pixels; one size after another
            w, h = numbers[0], numbers[1]
            if (w, h) == (size, size):
                argb = np.array(numbers[2:2 + w * h], np.uint32).reshape(h, w)
                return np.stack([argb >> 16 & 255, argb >> 8 & 255, argb & 255, argb >> 24], axis=2).astype(np.uint8)
            numbers = numbers[2 + w * h:]
        return None

    def grab(self):
        """The window's pixels as they are on the screen now, H x W x 3."""
        x, y, w, h = self.geometry()
        shot = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=self.session.display)
        return np.asarray(shot.convert("RGB"))

    # ---- the keyboard ----

    def focus(self):
        self.session.run(["xdotool", "windowfocus", "--sync", self.wid])

    def key(self, *names, delay=None, timeout=30):
        """Types keys (xdotool names) one after another."""
        options = ["--delay", str(delay)] if delay is not None else []
        self.session.run(["xdotool", "key", *options, *names], timeout=timeout)

    def numlock(self, state):
        """NumLock by numlockx (`xdotool key KP_2` would toggle it itself when it is not as the key
        needs), made sure it took."""
        self.session.run(["numlockx", state])
        assert self.numlock_state() == state, f"NumLock did not go {state}"

    def numlock_state(self):
        return self.session.text("numlockx", "status").strip().rsplit(" ", 1)[-1]

    # ---- the mouse ----

    def to_window(self, px, py):
        """Window coordinates of a picture point as the window shows the picture now."""
        _, _, w, h = self.geometry()
        return to_window(w, h, px, py)

    def mouse_move(self, x, y):
        """The pointer to window coordinates (x, y)."""
        self.session.run(["xdotool", "mousemove", "--window", self.wid, x, y])

    def mouse_button(self, down):
        self.session.run(["xdotool", "mousedown" if down else "mouseup", "1"])

    def drag(self, start, end, steps=12, release=True):
        """A left-button drag in window coordinates, in `steps` moves a few milliseconds apart, as
        a hand moves a mouse; the button goes up at the end unless `release` is false (then it
        is the caller's to let go)."""
        (x0, y0), (x1, y1) = start, end
        self.mouse_move(x0, y0)
        time.sleep(0.05)
        self.mouse_button(down=True)
        held = False
        try:
            for i in range(1, steps + 1):
                self.mouse_move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
                time.sleep(0.02)
            held = not release
        finally:
            if not held:
                time.sleep(0.05)
                self.mouse_button(down=False)

    def drag_picture(self, start, end, steps=12, release=True):
        """A drag between two picture points, as the window shows them."""
        self.drag(self.to_window(*start), self.to_window(*end), steps, release)

    # ---- the window manager ----

    def close(self):
        """As the title bar's close button does (WM_DELETE_WINDOW)."""
        self.session.run(["wmctrl", "-i", "-c", hex(self.wid)])

    def resize(self, want):
        """Asks for a size and waits until the window has it."""
        w, h = want.split("x")
        self.session.run(["xdotool", "windowsize", self.wid, w, h])
        self.wait_size(want)
