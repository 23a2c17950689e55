"""Ending the program: closing its window (as the title bar's button does) in every phase of a
lesson, and SIGTERM, each a normal end with status 0."""

import signal

import pytest

PHASES = {
    "menu": [],
    "editing": [("3", "3"), ("Left", "{left}")],
    "gathering": [("4", "4"), ("1", "1"), ("a", "x")],
    "end-prompt": [("1", "1"), ("1", "1"), ("1", "1")],
}


@pytest.mark.parametrize("phase", PHASES)
def test_closing_the_window_ends_with_status_0(app, phase):
    win = app.start()
    win.press_all(*PHASES[phase])
    win.window.close()
    win.wait_exit(0)


@pytest.mark.programs("desktop")
def test_sigterm_ends_with_status_0(app):
    win = app.start()
    win.press_all(*PHASES["gathering"])
    win.signal(signal.SIGTERM)
    win.wait_exit(0)
