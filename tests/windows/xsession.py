#!/usr/bin/env python3
"""An X screen for the window tests and the benchmarks: a 24-bit Xvfb on a free display number
with openbox (fullscreen needs a window manager), and the X tools run against it; everything it
started ends with it.

As a command, for the benchmarks:
  xsession.py run WxH [--] COMMAND...   runs COMMAND with DISPLAY on a fresh screen of that size
                                        and ends the screen after it; exits with its status
  xsession.py menu PID REPLAY           (in such a screen) waits until the window of PID, or of
                                        a child of PID, shows the menu as REPLAY draws it, and
                                        gives it the keyboard
"""

import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from processes import Processes  # noqa: E402
from waiting import NotInTime, Unmet, wait_until  # noqa: E402

# Display numbers are tried from here up: well away from the few that people and other tools
# take by hand.
FIRST_DISPLAY = 140
LAST_DISPLAY = 900
# How long the screen's parts may take to start before the start fails: a bound on how long a
# real failure takes to tell, far above what a loaded two-core machine needs (openbox once took
# more than 10 s there, beside a build of 15 compilers).
START_TIMEOUT = 90


def log_tail(path, lines=30):
    """The last lines of a part's log, to quote in a failure."""
    path = Path(path)
    text = path.read_text(errors="replace") if path.exists() else "(no log written)"
    return f"{path}:\n" + "".join(f"  | {line}\n" for line in text.splitlines()[-lines:])


def session_environment(extra=None):
    """The environment of everything started on a test screen: no session bus and no Wayland
    display of the caller's desktop."""
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DISPLAY")}
    env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    env.update(extra or {})
    return env


class XSession:
    """One Xvfb screen of width x height with openbox; `start()`, then `stop()` (or `with`)."""

    def __init__(self, size, work):
        self.width, self.height = (int(n) for n in size.split("x"))
        self.size = size
        self.work = Path(work)
        self.display = None
        self.processes = Processes()
        self._lock_file = None
        self._lock_pid = None  # the process its lock names
        # What every program started on this screen gets over its own environment (a session
        # bus and an input method, say).
        self.program_env = {}
        # What must end before the screen does (a wineserver of this screen), called once.
        self.before_stop = []
        self._xvfb = None
        self._xvfb_log = None

    @classmethod
    def attach(cls, display):
        """The screen of a display started elsewhere, for its X tools."""
        session = cls("0x0", tempfile.gettempdir())
        session.display = display
        return session

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *_):
        self.stop()

    def __repr__(self):
        return f"X screen {self.display} ({self.size})"

    @property
    def env(self):
        return session_environment({"DISPLAY": self.display})

    def start(self):
        self.work.mkdir(parents=True, exist_ok=True)
        try:
            self._start_xvfb()
            self._start_openbox()
        except BaseException:
            self.stop()
            raise

    def _start_openbox(self):
        """openbox with its stock configuration, not the caller's; it manages the screen once
        wmctrl finds a window manager there (openbox sets _NET_SUPPORTING_WM_CHECK)."""
        log = self.work / "openbox.log"
        openbox = self.processes.start(["openbox"], env={**self.env, "XDG_CONFIG_HOME": str(self.work / "openbox-config")},
                                       log=log)

        def managing():
            if not self.processes.running(openbox):
                raise AssertionError(f"openbox on {self.display} ended before it managed the screen "
                                     f"(status {openbox.poll()}); {self._xvfb_state()}\n{log_tail(log)}"
                                     f"{log_tail(self._xvfb_log)}")
            return self.run(["wmctrl", "-m"], check=False, timeout=START_TIMEOUT).returncode == 0
        try:
            wait_until(managing, f"openbox to manage {self.display}", timeout=START_TIMEOUT, interval=0.1)
        except NotInTime as late:
            raise NotInTime(f"{late}; {self._xvfb_state()}\n{log_tail(log)}{log_tail(self._xvfb_log)}") from None

    def _xvfb_state(self):
        xvfb = self._xvfb
        if xvfb is None:
            return "no Xvfb"
        return f"Xvfb {self.display} is running" if self.processes.running(xvfb) else \
            f"Xvfb {self.display} has ended (status {xvfb.poll()})"

    @property
    def server_pid(self):
        """The process id of this screen's Xvfb, while it runs."""
        return self._xvfb.pid

    def _start_xvfb(self):
        log = self._xvfb_log = self.work / f"xvfb-{self.size}.log"
        for number in range(FIRST_DISPLAY, LAST_DISPLAY):
            if Path(f"/tmp/.X11-unix/X{number}").exists() or not self._lock(number):
                continue
            # Xvfb writes the number to the pipe once it takes connections, or closes it failing
            # (another server took the number first). -noreset: without it the server starts
            # anew whenever its last client has gone, and a client that came meanwhile was
            # refused (openbox: "Failed to open the display", its socket gone or not listening):
            # 1 to 2 screens in 36 started six at a time on two CPUs, none in 108 with it.
            ready, ready_w = os.pipe()
            try:
                xvfb = self.processes.start(
                    ["Xvfb", f":{number}", "-displayfd", str(ready_w), "-screen", "0", f"{self.size}x24",
                     "-nolisten", "tcp", "-noreset"], log=log, pass_fds=(ready_w,))
                os.close(ready_w)
                answer = b""
                deadline = time.monotonic() + START_TIMEOUT
                while not answer.endswith(b"\n"):
                    if not select.select([ready], [], [], max(0, deadline - time.monotonic()))[0]:
                        self.processes.end(xvfb)
                        self._unlock()
                        raise NotInTime(f"Xvfb :{number} ({self.size}) to take connections: not within "
                                        f"{START_TIMEOUT} s\n{log_tail(log)}")
                    chunk = os.read(ready, 16)
                    if not chunk:
                        break
                    answer += chunk
            finally:
                os.close(ready)
            if answer.strip() == str(number).encode():
                self.display = f":{number}"
                self._xvfb = xvfb
                self._wait_accepting(number, xvfb, log)
                self._lock_file.write_text(f"{xvfb.pid:10d}\n")
                self._lock_pid = xvfb.pid
                return
            self.processes.end(xvfb)
            self._unlock()
        raise RuntimeError(f"no free display number from :{FIRST_DISPLAY} to :{LAST_DISPLAY} ({log})")

    def _wait_accepting(self, number, xvfb, log):
        """Waits until the server takes connections on its socket, before any client of ours
        comes (the probe, a client that goes at once, would reset a server run without
        -noreset)."""
        def accepting():
            if not self.processes.running(xvfb):
                raise AssertionError(f"Xvfb :{number} ended as it started\n{log_tail(log)}")
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(f"\0/tmp/.X11-unix/X{number}")  # its abstract socket, as Xlib tries first
                except OSError as refused:
                    return Unmet(refused)
            return True
        try:
            wait_until(accepting, f"Xvfb :{number} to take connections", timeout=START_TIMEOUT, interval=0.02)
        except NotInTime as late:
            raise NotInTime(f"{late}\n{log_tail(log)}") from None

    def _lock(self, number):
        """Takes display `number`'s lock file, as an X server does (Xvfb takes none when it is
        given -displayfd), so that no other server of ours or of anyone's takes the number too;
        a dead server's lock is taken over. False when a live server holds it."""
        path = Path(f"/tmp/.X{number}-lock")
        for _ in range(2):
            try:
                fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
            except FileExistsError:
                try:
                    os.kill(int(path.read_text()), 0)
                except (OSError, ValueError) as gone:
                    if isinstance(gone, ProcessLookupError):  # its server is gone
                        path.unlink(missing_ok=True)
                        continue
                return False  # a live server's, or one being written
            os.write(fd, f"{os.getpid():10d}\n".encode())
            os.close(fd)
            self._lock_file, self._lock_pid = path, os.getpid()
            return True
        return False

    def _unlock(self):
        """Removes this screen's lock, unless it names another process by now: once this
        screen's server has ended, another screen may take over its number, dead server's lock
        and all, before this one is removed."""
        if self._lock_file:
            try:
                holder = int(self._lock_file.read_text())
            except (OSError, ValueError):
                holder = None
            if holder == self._lock_pid:
                self._lock_file.unlink(missing_ok=True)
            self._lock_file = None

    def stop(self):
        try:
            while self.before_stop:
                self.before_stop.pop()()
        finally:
            self.processes.end_all()
            self._unlock()
            self.display = None

    def run(self, argv, *, check=True, timeout=30, env=None):
        """Runs an X tool (xdotool, xprop, ...) on this screen and returns its completed process;
        with `check`, fails on an error status naming the command and its errors."""
        done = subprocess.run([str(a) for a in argv], env={**self.env, **(env or {})}, capture_output=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(map(str, argv))}: status {done.returncode}: "
                                 f"{done.stderr.decode(errors='replace').strip()}")
        return done

    def text(self, *argv, timeout=30):
        """An X tool's standard output as text."""
        return self.run(argv, timeout=timeout).stdout.decode()


def _run_command(size, argv):
    """`run`: COMMAND in a fresh screen; the screen ends with it, or when this is stopped."""
    work = Path(tempfile.mkdtemp(prefix="gaikaku-xsession-"))
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    try:
        with XSession(size, work) as session:
            return subprocess.run(argv, env=session.env).returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _menu(pid, replay):
    """`menu`: the window of PID (or of its child, as under /usr/bin/time) shows the menu and has
    the keyboard."""
    from pictures import Replay, compare  # numpy and PIL, needed here only
    from window import Window

    session = XSession.attach(os.environ["DISPLAY"])
    with tempfile.TemporaryDirectory() as work:
        menu = Replay(replay, work).picture("")
        window = Window(session, pid)
        window.find(timeout=10)
        wait_until(lambda: compare(window.grab(), menu), "the menu in the window", timeout=10)
        window.focus()
    return 0


def main(argv):
    if len(argv) >= 3 and argv[0] == "run":
        command = argv[2:]
        if command and command[0] == "--":
            command = command[1:]
        if command:
            return _run_command(argv[1], command)
    if len(argv) == 3 and argv[0] == "menu":
        return _menu(int(argv[1]), argv[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
