"""The keys through a lesson, typed as a user types them: digits of the main row and of the
keypad with NumLock on and off, the cursor keys, every other key while gathering (a modifier key
counts as none), the end prompt; keys held down; a burst of keys typed during a redraw."""

import random

import pytest

from pictures import compare
from waiting import NotInTime, Unmet, wait_until

QUADRILATERAL = ("2", "2")  # the menu's key for the quadrilateral lesson, and its script


def test_a_main_row_digit_starts_the_lesson(app):
    app.start().press(*QUADRILATERAL)


# NumLock, and keypad keys (as X names them in that state) with the digits they must give.
KEYPAD = {
    "on": [("KP_Right", "6"), ("KP_Up", "8")],
    "off": [("KP_Left", "4"), ("KP_Down", "2"), ("KP_Down", "2")],
}


@pytest.mark.parametrize("numlock", KEYPAD, ids=lambda n: f"numlock-{n}")
def test_keypad_digits_move_the_digit_keys_vertex(app, numlock):
    win = app.start()
    win.press(*QUADRILATERAL)
    win.window.numlock(numlock)
    win.press_all(*KEYPAD[numlock])
    assert win.window.numlock_state() == numlock, "the keys changed NumLock"


def test_cursor_keys_move_the_cursor_keys_vertex(app):
    win = app.start()
    win.press(*QUADRILATERAL)
    win.press_all(("Right", "{right}"), ("Up", "{up}"), ("Left", "{left}"), ("Down", "{down}"))


# While gathering every key takes one step (replay: any key), a modifier key none: both Shifts,
# Ctrls, Alts and Windows keys, AltGr, Mode, the three locks. A tap of Alt or F10 must not open
# the window menu, which would take the next key.
MODIFIERS = {"Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Alt_R", "Super_L", "Super_R", "Num_Lock",
             "ISO_Level3_Shift", "Mode_switch", "Scroll_Lock", "Caps_Lock"}
GATHERING_KEYS = ["a", "Shift_L", "z", "Control_L", "space", "Alt_L", "minus", "Num_Lock", "period", "Return", "Alt_R",
                  "Escape", "Shift_R", "F1", "Super_L", "Home", "Tab", "Super_R", "BackSpace", "F10",
                  "ISO_Level3_Shift", "Insert", "Mode_switch", "Delete", "Control_R", "Scroll_Lock", "KP_Home",
                  "Caps_Lock", "KP_Begin", "Caps_Lock", "slash", "Scroll_Lock", "q"]
# X's level-3 shift and Mode keys are no keys of a Windows keyboard (its AltGr is the right Alt,
# Alt_R above), and wine does not pass them on as Windows modifier keys.
NOT_ON_WINDOWS = {"ISO_Level3_Shift", "Mode_switch"}


def test_every_key_gathers_but_modifiers_then_1_at_the_end_ends(app, program):
    win = app.start()
    win.press(*QUADRILATERAL)
    win.window.numlock("off")
    win.press("KP_End", "1")  # keypad 1 with NumLock off ends editing
    for key in GATHERING_KEYS:
        if program == "windows" and key in NOT_ON_WINDOWS:
            continue
        try:
            win.press(key, "" if key in MODIFIERS else "x")
        except AssertionError as error:
            raise AssertionError(f"after {key}: {error}") from None
    win.window.numlock("off")
    win.window.key("1")  # at the end prompt
    win.wait_exit(0)


# Keys of the computer: sound, media, the application-menu key, Print Screen, Pause, and the input
# method's 変換, 無変換, 半角/全角, カタカナ/ひらがな. While gathering they take no step.
COMPUTER_KEYS = ["XF86AudioMute", "XF86AudioLowerVolume", "XF86AudioRaiseVolume", "XF86AudioPlay", "XF86AudioNext",
                 "Menu", "Print", "Pause", "Henkan", "Muhenkan", "Zenkaku_Hankaku", "Hiragana_Katakana"]


def test_keys_of_the_computer_take_no_gathering_step(app):
    win = app.start()
    win.press_all(QUADRILATERAL, ("1", "1"))
    win.window.key(*COMPUTER_KEYS)
    # The next key's picture is one step on: had any of them taken a step, it would be two.
    try:
        win.press("g", "x")
    except AssertionError as error:
        raise AssertionError(f"after {' '.join(COMPUTER_KEYS)} and g: {error}") from None


# ---- keys held down: X repeats them after 660 ms, 25 times a second ----
# Held until the program has reported that many repeats of it; the key after the hold shows that
# the repeats did (or did not) act, and how many did.

REPEATS = 30


def test_1_held_at_the_menu_acts_once(app):
    win = app.start()
    win.hold("1", REPEATS)
    win.script = "1"  # the triangle's editing screen: a repeat acting would have ended editing
    win.press("Right", "{right}")


def test_a_held_cursor_key_repeats(app):
    win = app.start()
    win.press("1", "1")
    before = win.hold("Right", REPEATS)
    win.window.key("1")  # and the next key is one key
    win.wait_reported(lambda _: "press" in win.keys_reported()[before + 1:], "the key after the hold")
    held = win.keys_reported()[before:]
    downs = held.index("press", 1)  # the hold's press and its repeats, as the program read them
    assert downs >= REPEATS + 1, held
    # Each a step, but a repeat that comes while the picture is drawn may be dropped (a burst
    # during a redraw counts once): from all of them down to a third, the likeliest first.
    scripts = [win.script + "{right}" * n + "1" for n in range(downs, downs // 3 - 1, -1)]
    pictures = [win.replay.picture(s) for s in scripts]

    def shown():
        found = compare(win.window.grab(), pictures)
        return scripts[found.matched] if found else Unmet(str(found))
    try:
        win.script = wait_until(shown, "the picture of the hold's steps and 1", timeout=15)
    except NotInTime:
        win.shows_one_of(scripts)  # says which pictures it saved
        raise
    win.press("1", "1")


def test_1_held_at_the_end_of_editing_acts_once(app):
    win = app.start()
    win.press(*QUADRILATERAL)
    win.hold("1", REPEATS)
    win.script += "1"  # the first gathering screen, no step of it
    win.press("space", "x")


def test_1_held_while_gathering_stops_at_the_end_prompt(app):
    win = app.start()
    win.press_all(("1", "1"), ("1", "1"))
    win.hold("1", REPEATS)
    win.script += "1"  # at the end prompt: its repeats would have ended the program
    win.press("9", "9")


# ---- a burst of keys during a redraw ----

def _burst(seed=7):
    """A thousand keys, opened by Shift taps: the xdotool names and the script of the keys.

    The X server writes each event to the program's socket separately, and the socket holds only
    a few hundred such small writes; the server keeps the rest and hands it over in one piece
    when the program starts reading. Were the keys to straddle that boundary, the program could
    read the first of them before the rest had come, and the rest would count as keys typed
    later. So the burst opens with taps of Shift, which the program ignores, enough to fill the
    socket several times over: every real key then comes in the one piece written after the
    program resumes."""
    keys = {"Right": "{right}", "Left": "{left}", "Up": "{up}", "Down": "{down}", "6": "6", "4": "4", "8": "8",
            "2": "2", "1": "1", "9": "9", "a": "a", "space": " "}
    pick = random.Random(seed)
    names = ["Right"] + [pick.choice(list(keys)) for _ in range(999)]
    return ["Shift_L"] * 600 + names, "".join(keys[n] for n in names)


def _type_burst(win, names, close=False):
    """Types the burst at the stopped program (then closes its window), then lets it go on."""
    with win.paused():
        win.window.key(*names, delay=0, timeout=60)
        if close:
            win.window.close()
        # Each xdotool ends with a round trip to the X server (XCloseDisplay): the server has
        # taken every event in before the program goes on.


def test_a_burst_typed_during_a_redraw_counts_once(app):
    win = app.start()
    win.press(*QUADRILATERAL)
    names, script = _burst()
    _type_burst(win, names)
    # Only the first key counts: the same as replay's script with the burst as one group, and
    # the same as the first key alone.
    win.expect_picture(f"2({script})")
    win.script = "2{right}"
    win.expect_picture(win.script)
    win.press("6", "6")


def test_a_window_closed_behind_a_burst_ends_with_status_0(app):
    win = app.start()
    win.press(*QUADRILATERAL)
    _type_burst(win, _burst()[0], close=True)
    win.wait_exit(0)
