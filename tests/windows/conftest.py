"""Fixtures of the window tests: the builds, X screens (Xvfb + openbox) per worker, wine prefixes
per screen, the replay tool's pictures, and `app`, the program under test, parametrised over the
desktop program and gaikaku.exe under wine (a test marked `programs("desktop")` runs for that one
only). Everything a fixture starts it ends, whatever happens: a failing test, an error in a
fixture, Ctrl+C or SIGTERM."""

import atexit
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import uuid
from contextlib import contextmanager
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from app import Launcher  # noqa: E402
from pictures import Replay  # noqa: E402
from processes import usable_cpus  # noqa: E402
from programs import Desktop, Windows  # noqa: E402
from wine import WinePrefix  # noqa: E402
from xsession import XSession, session_environment  # noqa: E402

REPO = HERE.parent.parent
PROGRAMS = ("desktop", "windows")
WINDOWS_BUILD = REPO / "build/windows"  # the windows preset's folder
# Every process a run starts carries this in its environment, so that a test can look for
# leftovers of a run by it.
RUN_MARK = "GAIKAKU_WINDOW_TESTS_RUN"
_MADE_BASETEMP = pytest.StashKey[Path]()
_EXIT_STATUS = pytest.StashKey[int]()


def pytest_addoption(parser):
    group = parser.getgroup("gaikaku window tests")
    group.addoption("--build-dir", default=str(REPO / "build/dev"),
                    help="the native build with desktop/gaikaku and gaikaku-replay (default build/dev)")
    group.addoption("--wine-template", default=None,
                    help="a wine prefix made before (the folder holding wineprefix/ and home/) for the screens "
                         "to copy, in place of making one")


@pytest.hookimpl(tryfirst=True)  # before pytest makes its folder factory from the option
def pytest_configure(config):
    # The run's folder: one of its own in the temporary folder, removed at the end (pytest's own
    # default keeps its last three, some 700 MB each with wine's prefixes). A folder given by
    # --basetemp is the caller's, and stays. xdist's workers get theirs inside it.
    if config.option.basetemp is None and not _is_worker(config):
        config.option.basetemp = tempfile.mkdtemp(prefix="gaikaku-window-tests-")
        config.stash[_MADE_BASETEMP] = Path(config.option.basetemp)
    config.addinivalue_line("markers", "programs(*names): the programs (desktop, windows) a test is for")
    os.environ.setdefault(RUN_MARK, uuid.uuid4().hex)
    # SIGTERM as Ctrl+C: pytest then ends the test and runs every fixture's clean-up. Only the
    # main thread may set a handler, and with -v xdist runs a worker's session in another one
    # (there the programs started still end with the worker: processes.py's parent-death signal).
    if threading.current_thread() is threading.main_thread():
        signal.signal(signal.SIGTERM, signal.default_int_handler)


def pytest_sessionfinish(session, exitstatus):
    session.config.stash[_EXIT_STATUS] = exitstatus


def _heavy_parts(folder):
    """What a run makes that no report needs: wine's prefixes and their template, some 700 MB
    (the tests' folders, with a failure's pictures, and the screens' logs stay)."""
    for pattern in ("wine-template", "popen-*/wine[0-9]*", "wine[0-9]*"):
        yield from folder.glob(pattern)


@pytest.hookimpl(trylast=True)
def pytest_unconfigure(config):
    """The run's folder removed, when this run made it and passed; else what it holds but the
    reports. (In the controller, after every worker has ended.)"""
    if _is_worker(config) or not hasattr(config, "_tmp_path_factory"):
        return
    folder = config.stash.get(_MADE_BASETEMP, None)
    if folder is not None and config.stash.get(_EXIT_STATUS, 1) in (0, 5):
        shutil.rmtree(folder, ignore_errors=True)
        return
    if config.option.basetemp is not None and Path(config.option.basetemp).is_dir():
        for part in _heavy_parts(Path(config.option.basetemp)):
            shutil.rmtree(part, ignore_errors=True) if part.is_dir() else part.unlink(missing_ok=True)


def pytest_terminal_summary(terminalreporter, config):
    """The closing count, in the words of the other test stages."""
    if config.option.collectonly:
        return
    kept = config.stash.get(_MADE_BASETEMP, None)
    if kept is not None and config.stash.get(_EXIT_STATUS, 1) not in (0, 5):
        terminalreporter.write_line(f"the failed tests' reports are kept in {kept} (remove it when read)")
    count = lambda kind: len(terminalreporter.stats.get(kind, []))  # noqa: E731
    terminalreporter.write_line(f"window tests: {count('passed')} passed, {count('failed') + count('error')} failed, "
                                f"{count('skipped')} skipped")


def pytest_generate_tests(metafunc):
    if "program" in metafunc.fixturenames:
        marker = metafunc.definition.get_closest_marker("programs")
        names = marker.args if marker else PROGRAMS
        unknown = set(names) - set(PROGRAMS)
        assert not unknown, f"no program {unknown}"
        metafunc.parametrize("program", names)


@contextmanager
def _locked(path):
    """One process at a time (xdist's workers share the run's folder)."""
    with open(path, "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def _is_worker(config):
    """Whether this process is an xdist worker (its environment alone cannot say: a pytest run
    by a test inherits it)."""
    return hasattr(config, "workerinput")


@pytest.fixture(scope="session")
def run_folder(request, tmp_path_factory):
    """The folder all workers of this run share (the run's own temporary folder)."""
    base = tmp_path_factory.getbasetemp()
    return base.parent if _is_worker(request.config) else base


@pytest.fixture(scope="session")
def build(request):
    folder = Path(request.config.getoption("--build-dir")).resolve()
    for needed in ("desktop/gaikaku", "gaikaku-replay"):
        if not (folder / needed).is_file():
            pytest.fail(f"{folder / needed} is missing: build the project first "
                        "(cmake --preset dev && cmake --build --preset dev)", pytrace=False)
    return folder


@pytest.fixture(scope="session")
def replay(build, tmp_path_factory):
    return Replay(build / "gaikaku-replay", tmp_path_factory.mktemp("replay"))


class Screens:
    """The worker's X screens, one per size, each started when first asked for."""

    def __init__(self, work):
        self.work = work
        self.sessions = {}
        atexit.register(self.stop)  # should the session's clean-up itself be cut short

    def get(self, size):
        if size not in self.sessions:
            session = XSession(size, self.work / f"screen-{size}")
            session.start()
            self.sessions[size] = session
        return self.sessions[size]

    def stop(self):
        while self.sessions:
            self.sessions.popitem()[1].stop()


@pytest.fixture(scope="session")
def screens(tmp_path_factory):
    pool = Screens(tmp_path_factory.mktemp("screens"))
    try:
        yield pool
    finally:
        pool.stop()


@pytest.fixture(scope="session")
def desktop(build):
    return Desktop(build)


def _once_a_run(run_folder, name, make):
    """make() once in the run, whichever worker (or thread) comes first; the others wait for it."""
    with _locked(run_folder / f"{name}.lock"):
        if not (run_folder / f"{name}.done").exists():
            make()
            (run_folder / f"{name}.done").touch()


def _build_windows(run_folder):
    """gaikaku.exe and its tools with the windows preset."""
    def make():
        log = run_folder / "windows-build.log"
        with open(log, "wb") as out:
            for step in (["cmake", "--preset", "windows"],
                         ["cmake", "--build", "--preset", "windows", "-j", str(usable_cpus())]):
                if subprocess.run(step, cwd=REPO, stdout=out, stderr=subprocess.STDOUT).returncode != 0:
                    raise RuntimeError(f"{' '.join(step)} failed:\n{log.read_text()[-3000:]}")
    _once_a_run(run_folder, "windows-build", make)


def _make_wine_template(run_folder):
    """A prefix, made on a screen of its own, for the screens' prefixes to copy."""
    template = WinePrefix(run_folder / "wine-template")

    def make():
        with XSession("1024x768", run_folder / "wine-template-screen") as session:
            template.boot(session)
    _once_a_run(run_folder, "wine-template", make)
    return template


def _needs_wine(item):
    return getattr(item, "callspec", None) is not None and item.callspec.params.get("program") == "windows"


def pytest_collection_modifyitems(items):
    # The desktop's tests first: they run while the Windows build and wine's prefix are made.
    items.sort(key=_needs_wine)


@pytest.fixture(scope="session", autouse=True)
def windows_ahead(request, run_folder):
    """The Windows build and wine's prefix started in the background at once, when any test
    needs them (the fixtures below then wait for them, or make them should this have failed)."""
    if request.config.getoption("--wine-template") or not any(map(_needs_wine, request.session.items)):
        yield
        return
    ahead = threading.Thread(target=lambda: _build_windows(run_folder) or _make_wine_template(run_folder),
                             name="windows-ahead", daemon=True)
    ahead.start()
    try:
        yield
    finally:
        ahead.join()


@pytest.fixture(scope="session")
def windows_build(run_folder):
    """gaikaku.exe built with the windows preset (once a run)."""
    try:
        _build_windows(run_folder)
    except RuntimeError as error:
        pytest.fail(str(error), pytrace=False)
    return Windows(WINDOWS_BUILD)


@pytest.fixture(scope="session")
def wine_template(request, run_folder, windows_build):
    """The prefix the screens' prefixes copy: made once a run, or the one given."""
    if request.config.getoption("--wine-template"):
        return WinePrefix(request.config.getoption("--wine-template"))
    return _make_wine_template(run_folder)


class WinePrefixes:
    """One prefix (a copy of the template) and its wineserver for each screen wine runs on, the
    server ended before its screen is.

    Kept by the screen itself, not by its display number: a screen that ends (a module's own)
    frees its number for the next one, and a prefix's server knows the screen it started on. A
    1920x1080 screen that took over a 1600x1200 screen's number once got that screen's prefix,
    and wine then held the fullscreen window to 1612 px, the tracking limit of a screen 1600 px
    wide, and gave back from fullscreen the window 1600x1200 takes (1440x900)."""

    def __init__(self, template, work):
        self.template = template
        self.work = work
        self.prefixes = {}  # XSession -> WinePrefix
        self.made = 0
        atexit.register(self.stop)

    def get(self, session):
        if session not in self.prefixes:
            self.made += 1
            prefix = WinePrefix(self.work / f"wine-{self.made}-{session.size}").copy_of(self.template)
            self.prefixes[session] = prefix
            session.before_stop.append(lambda: self.end(session))
            prefix.start_server(session)
        return self.prefixes[session]

    def end(self, session):
        prefix = self.prefixes.pop(session, None)
        if prefix is not None:
            prefix.stop_server()

    def stop(self):
        while self.prefixes:
            self.end(next(iter(self.prefixes)))


@pytest.fixture(scope="session")
def wine_prefixes(wine_template, screens, tmp_path_factory):
    # After `screens` in the fixtures' order: the servers end before the X servers do.
    pool = WinePrefixes(wine_template, tmp_path_factory.mktemp("wine"))
    try:
        yield pool
    finally:
        pool.stop()


@pytest.fixture
def app(request, program, screens, replay, tmp_path):
    """The program under test, ready to start on the worker's screens: `app.start()`."""
    if program == "desktop":
        kind = request.getfixturevalue("desktop")
        home = tmp_path / "home"

        def home_for(session):
            return home, kind.environment(session, home), None
    else:
        kind = request.getfixturevalue("windows_build")
        prefixes = request.getfixturevalue("wine_prefixes")

        def home_for(session):
            prefix = prefixes.get(session)
            return prefix.home, kind.environment(prefix), prefix
    launcher = Launcher(kind, screens, replay, tmp_path, home_for)
    try:
        yield launcher
    finally:
        launcher.end()


@pytest.fixture
def desktop_env(desktop):
    """The environment of the desktop program started on no screen (its command line)."""
    return {**session_environment(), **desktop.run_env}
