"""Dragging the movable vertices with the mouse while the shape is edited: a drag gives the
picture of the equivalent move keys; one away from the vertices, or while gathering, gives
nothing. Every drag and what it must give is in the table below, for both programs."""

from dataclasses import dataclass

import pytest


@dataclass(frozen=True)
class Move:
    start: tuple  # picture pixels, from the vertex (or from the picture's corner with no vertex)
    end: tuple
    steps: int  # mouse moves, a few milliseconds apart
    gives: str  # the move keys it is worth, in replay's notation


@dataclass(frozen=True)
class Drag:
    id: str
    name: str
    before: list  # keys (xdotool name, script) that come first
    vertex: str  # the vertex the moves are measured from; "" for the picture's corner
    moves: list
    after: tuple = ("Left", "{left}")  # a key that must still take exactly one step


def right(n):
    return "{right}" * n


EDITING = [("2", "2")]  # the quadrilateral: the cursor keys move slot A (shown as D), digits slot C
DRAGS = [
    Drag("cursor-vertex-grabbed-off", "the cursor keys' vertex grabbed 7 px off, moved 45 right and 31 down", EDITING, "A",
         [Move((6, 4), (51, 35), 12, right(4) + "{down}" * 3)]),
    Drag("cursor-vertex-right-up", "the cursor keys' vertex moved 65 right and 35 up", EDITING, "A",
         [Move((0, 0), (65, -35), 10, right(6) + "{up}" * 3)]),
    Drag("digit-vertex-off-the-window", "the digit keys' vertex moved 52 left and 18 up, then down off the window's lower edge", EDITING, "C",
         [Move((0, 0), (-52, -18), 8, "4" * 5 + "8"),
          # the vertex stops at its last 10-px step inside the picture (which ends at 400): slot C,
          # at y 340 after the first move, stops at 390, however far below the mouse goes
          Move((-50, -20), (-50, 80), 6, "2" * 5)]),
    Drag("flick-let-go-early", "the cursor keys' vertex flicked 45 left and 25 down in 2 moves: it still goes all the way",
         EDITING, "A", [Move((0, 0), (-45, 25), 2, "{left}" * 4 + "{down}" * 2)]),
    Drag("away-middle", "started in the middle of the picture, away from the vertices", EDITING, "",
         [Move((200, 250), (260, 300), 12, "")]),
    Drag("away-lower-left", "started low on the left, away from the vertices", EDITING, "",
         [Move((20, 350), (170, 200), 6, "")]),
    Drag("while-gathering", "over the cursor keys' vertex while gathering", EDITING + [("1", "1")], "A",
         [Move((0, 0), (60, 60), 12, "")], after=("a", "x")),
]

# A drag let go before the vertex has caught up with the mouse: both programs take every step it
# still owes.
OWED = 6  # the cursor keys' vertex pulled 65 picture pixels to the right in one move


@pytest.mark.parametrize("drag", DRAGS, ids=lambda d: d.id)
def test_a_drag_gives_the_pictures_of_its_keys(app, drag):
    """The drags of the table (each named there)."""
    win = app.start()
    win.press_all(*drag.before)
    origin = win.point(drag.vertex) if drag.vertex else (0, 0)
    at = lambda p: (origin[0] + p[0], origin[1] + p[1])  # noqa: E731
    for move in drag.moves:
        # The button is let go only once the vertex has caught up with the mouse (what a drag
        # let go early does is the test below's).
        win.window.drag_picture(at(move.start), at(move.end), move.steps, release=False)
        try:
            win.script += move.gives
            win.expect_picture(win.script)
        finally:
            win.window.mouse_button(down=False)
        win.expect_picture(win.script)
    # The key after the drag takes exactly one step from where the drags left the vertex: had a
    # drag that gives nothing moved it, or a release, the picture would show that too.
    win.press(*drag.after)


def test_a_drag_let_go_early_takes_the_steps_it_owes(app):
    win = app.start()
    win.press_all(*EDITING)
    ax, ay = win.point("A")
    win.window.mouse_move(*win.window.to_window(ax, ay))
    win.window.mouse_button(down=True)
    win.wait_reported(lambda _: win.reported("cursor")[-1:] == ["grabbing"], "the vertex taken (the closed hand)")
    # The move and the release reach the program together (each xdotool ends with a round trip
    # to the X server: it has both before the program goes on).
    with win.paused():
        win.window.mouse_move(*win.window.to_window(ax + 65, ay))
        win.window.mouse_button(down=False)
    win.script += right(OWED)
    win.expect_picture(win.script)
    win.press("Left", "{left}")  # and no more came: the next key is one step from there


def test_a_drag_far_above_the_picture_stops_at_the_last_step_inside(app):
    """The cursor keys' vertex led to picture y -60, above the window: it stops at its last 10-px
    step inside the picture, and the next key moves it from there."""
    win = app.start()
    win.press_all(*EDITING)
    ax, ay = win.point("A")
    win.window.drag_picture((ax, ay), (ax, -60), 10)
    win.script += "{up}" * int(ay // 10)
    win.expect_picture(win.script)
    win.press("Down", "{down}")
