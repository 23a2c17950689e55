"""Ctrl+S: the picture on show saved for a worksheet (1280 x 800, the replay tool's picture
enlarged twice, every pixel exact; Ctrl+Shift+S its picture for paper) into the user's pictures
folder, named by date and time and never over another file; the title says where for a few
seconds; Ctrl+S is no key of the lesson; a folder that cannot be made is told in the title and
the lesson goes on."""

import re

import pytest

from waiting import Unmet, wait_until

GATHERING = [("2", "2"), ("Right", "{right}"), ("1", "1"), ("a", "x")]
TITLE = "多角形の外角の和"
NAME = re.compile(r"gaikaku-\d{4}-\d\d-\d\d-\d{6}\.png")
PAPER_NAME = re.compile(r"gaikaku-\d{4}-\d\d-\d\d-\d{6}-白地\.png")


def _says_saved(win, file):
    """The title names the file: on the desktop its whole path, under wine its Windows path."""
    title = win.window.title()
    if win.launcher.name == "desktop":
        named = title == f"画像を保存しました: {file}"
    else:
        named = title.startswith("画像を保存しました: ") and title.endswith("\\" + file.name)
    return named or Unmet(title)


def _new_pictures(win, before, count):
    return wait_until(lambda: (new := sorted(set(win.pictures()) - set(before))) and len(new) >= count and new,
                      f"{count} new picture(s) in {win.launcher.kind.pictures_folders(win.home, win.prefix)}")


def test_ctrl_s_saves_the_picture_tells_where_and_is_no_key(app):
    win = app.start()
    win.press_all(*GATHERING)
    before = win.pictures()
    win.window.key("ctrl+s")
    new = _new_pictures(win, before, 1)
    assert len(new) == 1, f"new files: {new}"
    assert NAME.fullmatch(new[0].name), new[0].name
    wait_until(lambda: _says_saved(win, new[0]), f"the title to name {new[0]}", timeout=8)
    win.file_shows(new[0], win.script, 2)
    win.expect_picture(win.script)  # nothing changed
    win.press("b", "x")  # and the next key is one step


def test_ctrl_shift_s_saves_the_paper_picture_with_the_dots_shapes(app):
    """Ctrl+Shift+S: replay's picture for paper (white ground, each angle dot with its shape)
    enlarged twice, every pixel exact; the window keeps the screen's colours."""
    win = app.start()
    win.press_all(*GATHERING)
    before = win.pictures()
    win.window.key("ctrl+shift+s")
    new = _new_pictures(win, before, 1)
    assert len(new) == 1, f"new files: {new}"
    assert PAPER_NAME.fullmatch(new[0].name), new[0].name  # named as the white-ground picture
    win.file_shows(new[0], win.script, 2, paper=True)
    win.expect_picture(win.script)  # nothing changed
    win.press("b", "x")


def test_ctrl_s_twice_within_a_second_writes_two_files(app):
    win = app.start()
    win.press_all(*GATHERING)
    before = win.pictures()
    win.window.key("ctrl+s", "ctrl+s")
    new = _new_pictures(win, before, 2)
    assert len(new) == 2, f"new files: {new}"
    win.press("c", "x")


STATUS_MS = 4000  # how long the message stays (the window session's kStatusMs)


def test_the_plain_title_comes_back_after_a_few_seconds(app):
    """Timed by the program's own clock, as its report gives it: the plain title comes back 4 s
    after the message, at the latest by 8 s (and then it is the window's title)."""
    win = app.start()
    win.press_all(*GATHERING)
    win.window.key("ctrl+s")

    def timed(report):
        shown = [(rest.split(" ", 1) + [""])[:2] for kind, rest in report if kind == "status"]
        told = next((i for i, (_, text) in enumerate(shown) if text.startswith("画像を保存しました")), None)
        back = next((i for i in range(told + 1, len(shown)) if shown[i][1] == ""), None) if told is not None else None
        return back is not None and (int(shown[told][0]), int(shown[back][0]))
    told, back = win.wait_reported(timed, "the message of the picture, then the plain title")
    assert STATUS_MS <= back - told <= 2 * STATUS_MS, f"the plain title came back {back - told} ms after the message"
    wait_until(lambda: (t := win.window.title()) == TITLE or Unmet(t), "the plain title on the window")


# Desktop only: under wine, Windows' Pictures folder is made anew wherever a test points it.
@pytest.mark.programs("desktop")
def test_a_pictures_folder_that_cannot_be_made_is_told_and_the_lesson_goes_on(app):
    win = app.start()
    win.press_all(*GATHERING)
    with app.kind.pictures_folder_unmakeable(win.home):
        win.window.key("ctrl+s")
        wait_until(lambda: re.fullmatch("画像を保存できませんでした: .*a-file.*", t := win.window.title()) or Unmet(t),
                   "the title to tell that the folder could not be made", timeout=8)
    win.press("d", "x")
