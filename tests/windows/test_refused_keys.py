"""A --keys script that makes no moment is told with its place and its item, in English and in
Japanese beside it, on standard error (the desktop program and gaikaku.exe with a console)."""

import pytest

CASES = [
    ("21{lefft}", "position 3: unknown key {lefft}", "3 文字目の {lefft} は、知らないキーの名前です"),
    ("2{press 300,50}", "position 2: keys only",
     "2 文字目の {press 300,50} は、キーではありません (場面はキーだけを一つずつ書きます)"),
    ("11111", "the keys end the program", "終わりの問いに 1 と答えるキーがあり、プログラムが終わってしまいます"),
]


@pytest.mark.parametrize("script,english,japanese", CASES, ids=[c[0] for c in CASES])
def test_refused_keys_are_told_in_english_and_japanese(app, script, english, japanese):
    status, output = app.run("--keys", script)
    assert status == 2, f"exit status {status}\n{output}"
    lines = output.splitlines()
    assert f"gaikaku: --keys: {japanese}" in lines, output
    told = [line for line in lines if line.startswith("gaikaku: --keys: ")]
    assert len(told) == 2 and english in told[0], output
