"""The program copied anywhere, as a teacher copies it: from a folder with a Japanese name and
spaces in its path it starts, runs a lesson through to its end, and leaves nothing beside it."""


def test_a_copy_in_a_japanese_folder_runs_and_leaves_nothing_beside_it(app, tmp_path):
    folder = tmp_path / "授業の教材 (数学)"
    folder.mkdir()
    copy = app.kind.copy_to(folder)
    win = app.start(program=copy, cwd=folder)
    win.press_all(("1", "1"), ("1", "1"), ("1", "1"))
    win.window.key("1")
    win.wait_exit(0)
    assert sorted(p.name for p in folder.iterdir()) == [copy.name]
