#!/usr/bin/env python3
"""Draws the web app's icons into web/site/icons/ with the program's own icon drawing
(desktop/make_icon.py): the icon at 192 and 512 px, a maskable 512 px one (the icon inside the
safe circle on a black square) and Apple's 180 px home-screen icon (opaque: iOS fills
transparent corners with black anyway). Standard library only; run it again after changing it."""

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ICON_DRAWING = HERE.parent.parent / "desktop" / "make_icon.py"
# A maskable icon may be cut to any shape inside the central circle of 80 % of its width: the
# icon's rounded square fits that circle at this share of the width.
MASKABLE_SHARE = 0.7


def load_drawing():
    """The desktop icon's drawing (desktop/make_icon.py), imported from its folder."""
    sys.path.insert(0, str(ICON_DRAWING.parent))
    import make_icon  # noqa: E402 (found only once its folder is on the path)
    return make_icon


def main():
    drawing = load_drawing()
    out = HERE / "icons"
    out.mkdir(exist_ok=True)
    icons = (("icon-192.png", 192, 1.0, False), ("icon-512.png", 512, 1.0, False),
             ("icon-maskable-512.png", 512, MASKABLE_SHARE, True),
             ("apple-touch-icon.png", 180, 1.0, True))
    shapes = drawing.build_shapes()
    for name, size, share, opaque in icons:
        (out / name).write_bytes(drawing.png(size, drawing.render(size, shapes, share, opaque)))


if __name__ == "__main__":
    main()
