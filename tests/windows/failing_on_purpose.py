"""Window tests that fail on purpose, for test_cleanup.py to run in a pytest of their own: with
both programs running, on several screens, in a picture check, in a fixture, or stopped from
outside; whatever they started must be gone when that pytest ends. And one that passes, after
which the run must leave nothing in the temporary folder. (Not collected otherwise: the name does
not start with test_.)"""

import os
import time
from pathlib import Path

import pytest


def test_fails_with_the_program_running_on_two_screens(app):
    app.start().press("2", "2")
    app.start("--fullscreen", screen="1024x768")
    raise AssertionError("on purpose")


def test_passes_with_the_program_on_two_screens(app):
    app.start().press("2", "2")
    app.start("--fullscreen", screen="1024x768").press("3", "3")


def test_fails_in_a_picture_check(app):
    app.start().press("2", "3")  # the quadrilateral's picture is not the pentagon's


@pytest.fixture
def screen_then_error(screens):
    screens.get("1280x800")
    raise RuntimeError("on purpose, in a fixture")


def test_errs_in_a_fixture(screen_then_error):
    pass


def test_stopped_from_outside(app):
    """Starts the program, says so in GAIKAKU_STARTED's file, and waits to be stopped."""
    if "GAIKAKU_STARTED" not in os.environ:
        pytest.skip("only when test_cleanup.py stops it")
    app.start().press("1", "1")
    Path(os.environ["GAIKAKU_STARTED"]).touch()
    time.sleep(120)
