"""A click on a menu line chooses it as its digit would, on the desktop and in gaikaku.exe: the
replay tool's picture of "2" after a click on 「２．四角形」; a drag off the line, or a click beside
the lines, chooses nothing (the menu's next key still chooses)."""

# 「２．四角形の外角の和を考える。」: picture pixels x 160 to 400, y 160 to 176.
LINE = (300, 168)


def _click_picture(win, point):
    win.window.mouse_move(*win.window.to_window(*point))
    win.window.mouse_button(down=True)
    win.window.mouse_button(down=False)


def test_a_click_on_the_second_menu_line_opens_the_quadrilateral(app):
    win = app.start()
    _click_picture(win, LINE)
    win.script = "2"
    win.expect_picture(win.script)
    win.press("Right", "{right}")  # and the keys act from there


def test_a_drag_off_the_line_and_a_click_beside_it_choose_nothing(app):
    win = app.start()
    win.window.drag_picture(LINE, (300, 260), 6)
    _click_picture(win, (420, 168))  # right of the line's last character
    _click_picture(win, (300, 150))  # between the first and second lines
    # Had any of them chosen a lesson, 3 would be one of its keys, not the menu's.
    win.press("3", "3")
