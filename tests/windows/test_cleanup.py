"""No process is left behind: a pytest of window tests that fail on purpose (failing_on_purpose.py)
is run, and stopped from outside, and afterwards nothing it started is still running: no X
server, window manager, program, wine server or wine process. Its leftovers are found by the
mark every process of a run carries in its environment. And nothing is left in the temporary
folder: a run that passed removes its folder, one that failed keeps only its reports."""

import os
import re
import signal
import subprocess
import sys
import uuid
from pathlib import Path

import pytest

from conftest import RUN_MARK
from waiting import Unmet, wait_until

HERE = Path(__file__).resolve().parent

pytestmark = pytest.mark.programs("desktop", "windows")


def _leftovers(mark):
    """Processes whose environment carries the run's mark: (pid, command line)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if f"{RUN_MARK}={mark}".encode() in Path(f"/proc/{pid}/environ").read_bytes().split(b"\0"):
                found.append((int(pid), Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode()))
        except OSError:
            pass
    return found


def _inner(request, tmp_path, wine_template, *select, env=None):
    """The inner pytest's command and environment."""
    mark = uuid.uuid4().hex
    command = [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-p", "no:xdist", "-q",
               str(HERE / "failing_on_purpose.py"), "--build-dir", request.config.getoption("--build-dir"),
               "--wine-template", str(wine_template.folder), *select]
    if "TMPDIR" not in (env or {}):
        command += ["--basetemp", str(tmp_path / "inner")]
    return mark, command, {**os.environ, RUN_MARK: mark, **(env or {})}


def test_a_run_that_fails_leaves_nothing_running(request, tmp_path, wine_template, program):
    mark, command, env = _inner(request, tmp_path, wine_template, "-k", f"({program} and not stopped) or errs")
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300, cwd=HERE)
    report = done.stdout + done.stderr
    assert done.returncode == 1, report
    assert "2 failed" in report and "1 error" in report, report
    # The failed picture check left the three pictures and named them.
    for part in ("the window", "expected", "difference"):
        named = re.search(rf"{part}:\s+(\S+\.png)", report)
        assert named, f"no '{part}: FILE' in the report:\n{report}"
        assert Path(named.group(1)).is_file(), named.group(0)
    assert _leftovers(mark) == []
    # The reports stay; wine's prefixes do not.
    heavy = [p for p in (tmp_path / "inner").rglob("wineprefix")]
    assert heavy == [], heavy


def test_a_run_that_passes_leaves_nothing_in_the_temporary_folder(request, tmp_path, wine_template, program):
    """Its own temporary folder (TMPDIR), empty before: empty again after the run, which made
    its folders, X screens and a wine prefix there."""
    temporary = tmp_path / "tmp"
    temporary.mkdir()
    mark, command, env = _inner(request, tmp_path, wine_template, "-k", f"passes and {program}",
                                env={"TMPDIR": str(temporary)})
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=300, cwd=HERE)
    report = done.stdout + done.stderr
    assert done.returncode == 0 and "1 passed" in report, report
    assert _leftovers(mark) == []
    left = sorted(str(p.relative_to(temporary)) for p in temporary.rglob("*"))
    assert left == [], f"left in the temporary folder: {left[:20]}"


def test_a_run_stopped_by_sigterm_leaves_nothing_running(request, tmp_path, wine_template, program):
    started = tmp_path / "started"
    mark, command, env = _inner(request, tmp_path, wine_template, "-k", f"stopped and {program}",
                                env={"GAIKAKU_STARTED": str(started)})
    inner = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=HERE)
    try:
        wait_until(lambda: started.exists() or (inner.poll() is not None and pytest.fail(inner.stdout.read())),
                   "the inner test to start the program", timeout=120, interval=0.1)
        assert _leftovers(mark), "the inner test runs nothing to leave behind"
        inner.send_signal(signal.SIGTERM)
        inner.wait(timeout=60)
    finally:
        if inner.poll() is None:
            inner.kill()
            inner.wait()
    assert inner.returncode != 0
    assert wait_until(lambda: (left := _leftovers(mark)) == [] or Unmet(left), "the inner run's processes to end",
                      timeout=30) is True
