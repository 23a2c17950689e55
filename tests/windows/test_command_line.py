"""The desktop program's command line, and its start where there is no display."""

import subprocess

import pytest

from waiting import wait_until

pytestmark = pytest.mark.programs("desktop")


def _run(program, *args, env):
    return subprocess.run([program, *args], capture_output=True, text=True, timeout=30, env=env)


def test_help_prints_the_usage_on_stdout_and_exits_0(program, desktop, desktop_env):
    done = _run(desktop.program, "--help", env=desktop_env)
    assert done.returncode == 0, done
    assert done.stdout.splitlines()[0] == "Usage: gaikaku [--fullscreen] [--keys SCRIPT]"
    assert "--version" in done.stdout and done.stderr == ""


def test_version_prints_the_version_and_exits_0(program, desktop, desktop_env):
    done = _run(desktop.program, "--version", env=desktop_env)
    assert done.returncode == 0 and done.stderr == "", done
    assert __import__("re").fullmatch(r"gaikaku [0-9][0-9.]*\n", done.stdout), done.stdout


def test_an_unknown_argument_prints_the_usage_on_stderr_and_exits_2(program, desktop, desktop_env):
    done = _run(desktop.program, "--full-screen", env=desktop_env)
    assert done.returncode == 2 and done.stdout == "", done
    assert "unknown argument '--full-screen'" in done.stderr
    assert any(line.startswith("Usage: gaikaku") for line in done.stderr.splitlines()), done.stderr


def test_with_no_display_it_says_so_and_exits_1(program, desktop, desktop_env):
    """SDL would otherwise pick its invisible "offscreen" driver and wait for ever."""
    env = {k: v for k, v in desktop_env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    done = _run(desktop.program, env=env)
    assert done.returncode == 1 and "no display" in done.stderr, done


def test_sdl_videodriver_offscreen_set_on_purpose_is_obeyed(program, desktop, desktop_env, tmp_path):
    """It runs (invisibly: its report tells of the menu's frame) until SIGTERM, which ends it
    with status 0."""
    env = {k: v for k, v in desktop_env.items() if k != "DISPLAY"}
    env["SDL_VIDEODRIVER"] = "offscreen"
    report = tmp_path / "report.txt"
    env["GAIKAKU_WINDOW_REPORT"] = str(report)
    process = subprocess.Popen([desktop.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True, start_new_session=True)
    try:
        wait_until(lambda: process.poll() is not None or (report.exists() and "frame 1 " in report.read_text()),
                   "the program to report its first frame", timeout=30)
        assert process.poll() is None, f"it did not keep running: {process.stderr.read()}"
        process.terminate()
        assert process.wait(timeout=30) == 0
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def test_keys_that_end_the_program_are_refused_before_any_window(program, desktop, desktop_env):
    """Refused from the command line alone: with no display to open a window on, the same answer."""
    env = {k: v for k, v in desktop_env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    done = _run(desktop.program, "--keys", "11111", env=env)
    assert done.returncode == 2 and done.stdout == "", done
    assert done.stderr.startswith("gaikaku: --keys: the keys end the program"), done.stderr
