"""The app fixture's objects: a launcher for one of the two programs in one test, and the
program it started, driven as a user drives it (keys, drags, the window manager) and checked
against the replay tool's pictures. A failed picture check leaves the window's picture, the
expected one and their difference in the test's folder and names them."""

import os
import signal
from pathlib import Path

from pictures import compare, read_png
from processes import Processes
from waiting import NotInTime, Unmet, wait_until
from window import Window
from xsession import log_tail

DEFAULT_SCREEN = "1600x1200"


class PictureMismatch(AssertionError):
    """The window did not show the picture it should have (the message names the saved ones)."""


class Launcher:
    """Starts the program (desktop or windows) for one test, on the worker's screens; ends
    everything it started when the test ends."""

    def __init__(self, kind, screens, replay, report, home_for):
        self.kind = kind
        self.name = kind.name
        self.screens = screens
        self.replay = replay
        self.report = Path(report)
        self.home_for = home_for  # screen -> (home folder, extra environment, wine prefix or None)
        self.processes = Processes()
        self.started = []

    def launch(self, *args, screen=DEFAULT_SCREEN, program=None, cwd=None):
        """Starts the program and waits for its window, nothing more. `screen`: a size (the
        worker's screen of that size) or an XSession."""
        session = self.screens.get(screen) if isinstance(screen, str) else screen
        home, env, prefix = self.home_for(session)
        running = RunningApp(self, session, home, prefix)
        running.report_path = self.report / f"program-{len(self.started) + 1}-report.txt"
        env = {**env, "GAIKAKU_WINDOW_REPORT": self.kind.report_name(running.report_path)}
        running.launch(self.kind.command(args, program), {**session.env, **env, **session.program_env}, cwd)
        self.started.append(running)
        return running

    def start(self, *args, **options):
        """Starts the program, waits for its menu and gives it the keyboard."""
        running = self.launch(*args, **options)
        running.expect_picture("")
        running.window.focus()
        return running

    def run(self, *args, screen=DEFAULT_SCREEN, timeout=20):
        """Runs the program to its end, for a start that shows no window: its exit status and its
        output (standard output and errors together)."""
        session = self.screens.get(screen) if isinstance(screen, str) else screen
        _, env, _ = self.home_for(session)
        self.report.mkdir(parents=True, exist_ok=True)
        log = self.report / f"program-{len(self.started) + 1}-run.log"
        process = self.processes.start(self.kind.command(args), env={**session.env, **env, **session.program_env},
                                       log=log)
        status = self.processes.wait_exit(process, timeout)
        if status is None:
            self.processes.end(process)
            raise AssertionError(f"still running after {timeout} s: {log}")
        return status, log.read_text(errors="replace")

    def end(self):
        """Ends what the test started. A sanitizer's build is ended as SIGTERM ends it for a user,
        and must exit with status 0: its leak check runs at the exit."""
        unclean = []
        if getattr(self.kind, "sanitized", False):
            for running in self.started:
                if running.alive():
                    running.signal(signal.SIGTERM)
                    status = self.processes.wait_exit(running.process, 10)
                    if status != 0:
                        unclean.append(f"ended by SIGTERM with status {status}\n{running.log()}")
        self.processes.end_all()
        assert not unclean, "\n".join(unclean)


class RunningApp:
    """One start of the program: its process, its window and the keys typed so far (`script`,
    in the replay tool's notation)."""

    def __init__(self, launcher, session, home, prefix):
        self.launcher = launcher
        self.session = session
        self.home = home
        self.prefix = prefix
        self.replay = launcher.replay
        self.report = launcher.report
        self.script = ""
        self.process = None
        self.window = None
        self.log_path = None
        self.report_path = None  # the program's own account: frames, key-downs, messages

    # ---- the process ----

    def launch(self, argv, env, cwd):
        n = len(self.launcher.started) + 1
        self.log_path = self.report / f"program-{n}.log"
        self.report.mkdir(parents=True, exist_ok=True)
        self.env = env
        self.process = self.launcher.processes.start(argv, env=env, cwd=cwd, log=self.log_path)
        self.window = Window(self.session, self.process.pid)
        try:
            self.window.find(alive=self.alive)
        except AssertionError as error:
            raise AssertionError(f"{error}{self.how_it_ended()}\n{self.log()}") from None

    def how_it_ended(self):
        """For a program that ended before its window: its exit status, whether its screen still
        answers, and under wine what the prefix's server said (wine itself says nothing: its
        debug output is off, as it would mix with the program's own)."""
        status = self.process.poll()
        if status is None:
            return ""
        answers = self.session.run(["xdpyinfo"], check=False).returncode == 0
        said = f" (exit status {status}; the screen {self.session.display} {'answers' if answers else 'does not answer'})"
        return said + (f"\n{log_tail(self.prefix.folder / 'wineserver.log')}" if self.prefix else "")

    def alive(self):
        return self.launcher.processes.running(self.process)

    def log(self):
        text = self.log_path.read_text(errors="replace") if self.log_path and self.log_path.exists() else ""
        return f"program output ({self.log_path}):\n" + "".join(f"  | {line}\n" for line in text.splitlines()[-30:])

    # ---- the program's report (GAIKAKU_WINDOW_REPORT) ----

    def report_lines(self):
        """The program's report so far, as (what, rest) pairs: ("frame", "N WxH"), ("key",
        "MS press|repeat"), ("status", "MS TEXT"), ("cursor", "arrow|grab|grabbing"). A line
        being written is left for the next read."""
        path = self.report_path
        text = path.read_text(encoding="utf-8", errors="replace") if path and path.exists() else ""
        whole = text[:text.rfind("\n") + 1].replace("\r", "")
        return [tuple((line.split(" ", 1) + [""])[:2]) for line in whole.splitlines()]

    def reported(self, what):
        """The report's lines of one kind (their text after the kind)."""
        return [rest for kind, rest in self.report_lines() if kind == what]

    def wait_reported(self, condition, what, timeout=30):
        """Waits until condition(report) is true (and returns it); fails saying the report's end."""
        def holds():
            if not self.alive():
                raise AssertionError(f"the program is no longer running: {what}\n{self.log()}")
            return condition(self.report_lines()) or Unmet(self._report_end())
        return wait_until(holds, f"the program to report {what}", timeout=timeout, interval=0.02)

    def _report_end(self):
        lines = [" ".join(pair) for pair in self.report_lines()]
        return f"{len(lines)} lines in {self.report_path}, the last: {lines[-12:]}"

    def wait_frame_at(self, size, after=0):
        """Waits until the program reports a frame presented after its `after`th in an area of
        `size` ("WxH" device pixels); returns that frame's number."""
        def found(report):
            for kind, rest in report:
                if kind == "frame":
                    number, area = rest.split()
                    if int(number) > after and area == size:
                        return int(number)
            return None
        return self.wait_reported(found, f"a frame of {size} after frame {after}")

    def keys_reported(self):
        """The key-downs reported so far: "press" or "repeat" each."""
        return [rest.split()[1] for rest in self.reported("key")]

    def hold(self, key, repeats):
        """Holds a key (its xdotool name) down, as a hand does, until the program has reported
        `repeats` repeats of it (X repeats a held key after 660 ms, 25 times a second); then lets
        go. Returns how many key-downs the program had reported before."""
        before = len(self.keys_reported())
        self.session.run(["xdotool", "keydown", key])
        try:
            self.wait_reported(lambda _: self.keys_reported()[before:].count("repeat") >= repeats,
                               f"{repeats} repeats of {key} held")
        finally:
            self.session.run(["xdotool", "keyup", key])
        return before

    def window_check(self, what):
        """(Windows) gaikaku-window-check.exe's answer about the window."""
        return self.launcher.kind.window_check(what, self.env, self.report)

    def signal(self, sig):
        os.kill(self.process.pid, sig)

    def wait_exit(self, status=0, timeout=15):
        """Waits for the program to end by itself, with `status`."""
        got = self.launcher.processes.wait_exit(self.process, timeout)
        if got is None:
            self.launcher.processes.end(self.process)
            raise AssertionError(f"still running after {timeout} s\n{self.log()}")
        assert got == status, f"exit status {got}, expected {status}\n{self.log()}"

    def paused(self):
        """A `with` block during which the program is stopped (SIGSTOP), so that what X sends
        meanwhile waits for it in one piece."""
        app = self

        class Paused:
            def __enter__(self):
                app.signal(signal.SIGSTOP)

            def __exit__(self, *_):
                app.signal(signal.SIGCONT)
        return Paused()

    # ---- pictures ----

    def _saved(self, comparison, what):
        n = len(list(self.report.glob("picture-*-window.png"))) + 1
        paths = comparison.save(self.report, f"picture-{n:02d}")
        return (f"{what}: {comparison}\n  the window: {paths['window']}\n  expected:   {paths['expected']}\n"
                f"  difference: {paths['diff']} (red: wrong, yellow: inexact at an edge)\n"
                f"  the program's report: {self._report_end()}")

    @staticmethod
    def _named(keys):
        return f"replay --keys '{keys if len(keys) <= 60 else keys[:60] + '...'}'"

    def expect_picture(self, keys, timeout=15, **options):
        """Waits until the window shows what replay shows after `keys`, at the window's fit (the
        options of pictures.compare)."""
        ref = self.replay.picture(keys)
        last = None

        def shows():
            nonlocal last
            if not self.alive():
                raise AssertionError(f"the program is no longer running\n{self.log()}")
            try:
                shot = self.window.grab()
            except (AssertionError, OSError):
                self.window.refind()  # the window was made anew (a renderer, fullscreen)
                return None
            last = compare(shot, ref, **options)
            return last

        try:
            return wait_until(shows, "the picture", timeout=timeout, interval=0.05)
        except NotInTime:
            if last is None:
                raise AssertionError("no picture of the window could be taken") from None
            raise PictureMismatch(self._saved(last, f"the window against {self._named(keys)}")) from None

    def shows_one_of(self, scripts, **options):
        """One picture of the window now against replay's after each script: the first that
        matches."""
        found = compare(self.window.grab(), [self.replay.picture(s) for s in scripts], **options)
        if not found:
            raise PictureMismatch(self._saved(found, f"the window against {len(scripts)} scripts, the first "
                                                     f"{self._named(scripts[0])}"))
        return scripts[found.matched]

    def file_shows(self, path, keys, scale, paper=False):
        """A picture file (one the program saved) is replay's picture after keys (with `paper`,
        its picture for paper) enlarged `scale` times: exactly that size, every pixel exact."""
        found = compare(read_png(path), self.replay.picture(keys, paper), scale=scale)
        if not found:
            what = "paper picture" if paper else "picture"
            raise PictureMismatch(self._saved(found, f"{path} against replay's {what} of {self._named(keys)} at {scale}x"))
        return found

    # ---- keys ----

    def press(self, key, script):
        """Types one key (its xdotool name) and waits for the picture of the keys so far, the key's
        own `script` added."""
        self.script += script
        self.window.key(key)
        return self.expect_picture(self.script)

    def press_all(self, *pairs):
        """press() for pairs of key and script."""
        for key, script in pairs:
            self.press(key, script)

    def point(self, vertex):
        """Where a vertex is now (replay's state after the keys so far), in picture pixels."""
        return self.replay.point(self.script, vertex)

    def pictures(self):
        """The pictures Ctrl+S has saved so far."""
        found = set()
        for folder in self.launcher.kind.pictures_folders(self.home, self.prefix):
            found.update(path.resolve() for path in Path(folder).glob("gaikaku-*.png"))  # once through links
        return sorted(found)
