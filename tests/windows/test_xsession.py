"""The X screens themselves: screens started at the same moment (as xdist's workers start
theirs) each get a display number of their own, held by a lock file while they run."""

import threading
from pathlib import Path

from xsession import START_TIMEOUT, XSession


def test_screens_started_at_once_get_numbers_of_their_own(tmp_path):
    count = 6
    sessions = [XSession("640x480", tmp_path / f"screen-{i}") for i in range(count)]
    started, checked = threading.Barrier(count + 1), threading.Event()
    errors = []

    def run(session):
        # Each started and stopped in its own thread: a screen ends with the thread that made it.
        try:
            session.start()
        except Exception as error:  # noqa: BLE001 (reported below)
            errors.append(error)
        started.wait()
        checked.wait(timeout=4 * START_TIMEOUT)
        session.stop()

    threads = [threading.Thread(target=run, args=(s,)) for s in sessions]
    for thread in threads:
        thread.start()
    try:
        started.wait(timeout=3 * START_TIMEOUT)  # each start fails by itself within its bound
        assert errors == []
        displays = [s.display for s in sessions]
        assert len(set(displays)) == count, displays
        servers = {s.display: s.server_pid for s in sessions}
        for session in sessions:
            assert session.run(["wmctrl", "-m"]).returncode == 0  # each answers, with its window manager
            assert Path(f"/tmp/.X{session.display[1:]}-lock").is_file()
    finally:
        checked.set()
        for thread in threads:
            thread.join()
    # Each lock is gone with its server. A number freed may at once be taken by a screen of
    # another test (or of another run on this machine), whose lock names its own server.
    assert [d for d, pid in servers.items() if lock_holder(d) == pid] == []


def lock_holder(display):
    """The process id display `display`'s lock file names, or None."""
    try:
        return int(Path(f"/tmp/.X{display[1:]}-lock").read_text())
    except (OSError, ValueError):
        return None
