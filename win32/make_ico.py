#!/usr/bin/env python3
"""Packs the program's icon into one .ico for gaikaku.exe: the desktop icons (48 to 256 px) as
they are, and the small sizes Windows shows in title bars and lists (16 to 32 px) drawn by the
desktop's own icon script, each as a PNG image. Standard library only.
Usage: make_ico.py OUT.ico"""

import struct
import sys
from pathlib import Path

DESKTOP = Path(__file__).resolve().parent.parent / "desktop"
DRAWN_SIZES = (16, 20, 24, 32)
FILE_SIZES = (48, 64, 128, 256)

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(DESKTOP))
import make_icon  # noqa: E402  (desktop/make_icon.py)


def main():
    shapes = make_icon.build_shapes()
    images = [(size, make_icon.png(size, make_icon.render(size, shapes))) for size in DRAWN_SIZES]
    images += [(size, (DESKTOP / "icons" / f"gaikaku-{size}.png").read_bytes()) for size in FILE_SIZES]
    header = struct.pack("<HHH", 0, 1, len(images))  # reserved, type 1 (icon), count
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    Path(sys.argv[1]).write_bytes(header + entries + data)


if __name__ == "__main__":
    main()
