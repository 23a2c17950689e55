"""Moments of a lesson: started at one by --keys (or refused one), and the keys gone back and
forth through in the window by Ctrl+Z, Ctrl+Y and Ctrl+Home."""

import pytest


def test_keys_on_the_command_line_start_at_their_moment(app):
    win = app.launch("--keys", "2{right}{right}{up}")
    win.script = "2{right}{right}{up}"
    win.expect_picture(win.script)
    win.window.focus()
    win.press_all(("Left", "{left}"), ("6", "6"))  # and the keys act from there


def test_keys_that_end_the_program_are_refused_with_status_2(app, program):
    status, output = app.run("--keys", "11111")
    assert status == 2, f"exit status {status}\n{output}"
    assert "the keys end the program" in output, output


def test_ctrl_z_and_ctrl_y_go_one_key_back_and_forth(app):
    win = app.start()
    win.press_all(("2", "2"), ("Right", "{right}"), ("Right", "{right}"))
    win.window.key("ctrl+z")
    win.expect_picture("2{right}")
    win.window.key("ctrl+y")
    win.expect_picture("2{right}{right}")
    win.press("Up", "{up}")


def test_ctrl_home_goes_back_to_the_decided_shape(app):
    """Gathering after "2{right}1xx": Ctrl+Home goes back to the shape as it was decided."""
    win = app.start()
    win.press_all(("2", "2"), ("Right", "{right}"), ("1", "1"), ("a", "x"), ("b", "x"))
    win.window.key("ctrl+Home")
    win.script = "2{right}1"
    win.expect_picture(win.script)
    win.press("c", "x")
