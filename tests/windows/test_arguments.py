"""The one command line of the desktop program and gaikaku.exe: an unknown argument refused with
its quotation in English and in Japanese, help and version, alike from both programs."""

import re

import pytest

EDGE = "--" + "x" * 30  # 32 bytes: quoted whole

UNKNOWN = [
    ("--full-screen", "'--full-screen'"),
    ("授業.txt", "'授業.txt'"),  # a file dropped on the program
    (EDGE, f"'{EDGE}'"),
    (EDGE + "y", f"'{EDGE}...' (33 bytes)"),
]


@pytest.mark.parametrize("argument,quoted", UNKNOWN, ids=["mistyped", "file", "32-bytes", "33-bytes"])
def test_an_unknown_argument_is_refused_in_english_and_japanese(app, argument, quoted):
    status, output = app.run("--fullscreen", argument)
    assert status == 2, f"exit status {status}\n{output}"
    lines = output.splitlines()
    assert f"gaikaku: unknown argument {quoted}" in lines, output
    assert f"gaikaku: {quoted} は、知らない引数です" in lines, output
    assert "Usage: gaikaku [--fullscreen] [--keys SCRIPT]" in lines, output


def test_help_prints_the_usage_and_exits_0(app):
    status, output = app.run("--help")
    assert status == 0, f"exit status {status}\n{output}"
    assert output.splitlines()[0] == "Usage: gaikaku [--fullscreen] [--keys SCRIPT]", output


def test_version_prints_the_version_and_exits_0(app):
    status, output = app.run("--version")
    assert status == 0 and re.fullmatch(r"gaikaku [0-9][0-9.]*\n", output), f"exit status {status}\n{output}"
