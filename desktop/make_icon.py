#!/usr/bin/env python3
"""Draws the program's icon (a quadrilateral, its sides extended, its exterior angles coloured)
into desktop/icons/gaikaku-SIZE.png, and the 64 x 64 one pixel by pixel into
desktop/window_icon_pixels.h, the icon the program builds in. Standard library only; run it again
after changing it."""

import math
import struct
import zlib
from pathlib import Path

SIZES = (48, 64, 128, 256)
BUILT_IN_SIZE = 64  # the window's icon (desktop/window_icon.h)
SAMPLES = 4  # per axis, for smooth edges

BACKGROUND = (0x00, 0x00, 0x00)
BORDER = (0x80, 0x80, 0x80)
LINE = (0xE0, 0xE0, 0xE0)
# The dot colours of the lesson's vertices A, B, C, D: cyan, green, magenta, yellow.
ANGLE_COLOURS = ((0x00, 0xFF, 0xFF), (0x00, 0xFF, 0x00), (0xFF, 0x00, 0xFF), (0xFF, 0xFF, 0x00))

# Unit square, y downwards. The outline runs A, B, C, D; each side is extended beyond its end.
VERTICES = ((0.26, 0.40), (0.58, 0.24), (0.76, 0.62), (0.36, 0.74))
EXTENSION = 0.15
ANGLE_RADIUS = 0.13
SIDE_WIDTH = 0.045
EXTENSION_WIDTH = 0.03
CORNER = 0.16
BORDER_WIDTH = 0.025


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def cross(a, b):
    return a[0] * b[1] - a[1] * b[0]


def unit(v):
    n = math.hypot(v[0], v[1])
    return (v[0] / n, v[1] / n)


def segment_distance(p, a, b):
    ab, ap = sub(b, a), sub(p, a)
    t = max(0.0, min(1.0, (ap[0] * ab[0] + ap[1] * ab[1]) / (ab[0] ** 2 + ab[1] ** 2)))
    return math.hypot(ap[0] - t * ab[0], ap[1] - t * ab[1])


def rounded_square_distance(p):
    """Signed distance to the icon's rounded square (negative inside)."""
    qx = abs(p[0] - 0.5) - (0.5 - CORNER)
    qy = abs(p[1] - 0.5) - (0.5 - CORNER)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - CORNER


def build_shapes():
    n = len(VERTICES)
    sides, extensions, wedges = [], [], []
    for i in range(n):
        start, end, after = VERTICES[i], VERTICES[(i + 1) % n], VERTICES[(i + 2) % n]
        direction = unit(sub(end, start))
        sides.append((start, end))
        extensions.append((end, (end[0] + EXTENSION * direction[0], end[1] + EXTENSION * direction[1])))
        # The exterior angle at `end`: from the extended side round to the next side.
        wedges.append((end, direction, unit(sub(after, end)), ANGLE_COLOURS[(i + 1) % n]))
    return sides, extensions, wedges


def colour_at(p, shapes):
    sides, extensions, wedges = shapes
    d = rounded_square_distance(p)
    if d > 0:
        return None
    if d > -BORDER_WIDTH:
        return BORDER
    if any(segment_distance(p, a, b) < SIDE_WIDTH / 2 for a, b in sides):
        return LINE
    if any(segment_distance(p, a, b) < EXTENSION_WIDTH / 2 for a, b in extensions):
        return LINE
    for apex, d1, d2, colour in wedges:
        v = sub(p, apex)
        if math.hypot(*v) < ANGLE_RADIUS:
            turn = cross(d1, d2)
            if cross(d1, v) * turn >= 0 and cross(v, d2) * turn >= 0:
                return colour
    return BACKGROUND


def render(size, shapes, share=1.0, opaque=False):
    """The icon as RGBA bytes, row by row: drawn at `share` of a size x size square, centred,
    and outside it clear, or black where `opaque` (the web app's maskable and iOS icons)."""
    margin = (1 - share) / 2
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    p = (((x + (sx + 0.5) / SAMPLES) / size - margin) / share,
                         ((y + (sy + 0.5) / SAMPLES) / size - margin) / share)
                    c = colour_at(p, shapes)
                    if c is None and opaque:
                        c = BACKGROUND
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                pixels += bytes((r // a, g // a, b // a, 255 * a // SAMPLES**2))
            else:
                pixels += bytes(4)
    return bytes(pixels)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    stride = 4 * size
    rows = b"".join(b"\0" + pixels[y * stride:(y + 1) * stride] for y in range(size))  # filter: none
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def cpp_header(size, pixels):
    """The icon as a C++ table of pixels, each 0xRRGGBBAA, row by row."""
    words = [f"0x{int.from_bytes(pixels[i:i + 4], 'big'):08x}," for i in range(0, len(pixels), 4)]
    lines = ["    " + " ".join(words[i:i + 8]) for i in range(0, len(words), 8)]
    return "\n".join([
        f"// The program's {size} x {size} icon pixel by pixel, each 0xRRGGBBAA, row by row; written by",
        "// desktop/make_icon.py beside desktop/icons/gaikaku-*.png (run it again, do not edit this).",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "namespace gaikaku {",
        "",
        f"inline constexpr int kIconSize = {size};",
        "inline constexpr std::array<std::uint32_t, kIconSize * kIconSize> kIconPixels = {",
        *lines,
        "};",
        "",
        "}  // namespace gaikaku",
        "",
    ])


def main():
    out = Path(__file__).resolve().parent / "icons"
    out.mkdir(exist_ok=True)
    shapes = build_shapes()
    for size in SIZES:
        pixels = render(size, shapes)
        (out / f"gaikaku-{size}.png").write_bytes(png(size, pixels))
        if size == BUILT_IN_SIZE:
            (out.parent / "window_icon_pixels.h").write_text(cpp_header(size, pixels))


if __name__ == "__main__":
    main()
