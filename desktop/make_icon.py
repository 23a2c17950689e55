#!/usr/bin/env python3
"""Draws the program's icon (a quadrilateral, its sides extended, its exterior angles coloured)
into desktop/icons/gaikaku-SIZE.png. Standard library only; run it again after changing it."""

import math
import struct
import zlib
from pathlib import Path

SIZES = (48, 64, 128, 256)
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


def render(size, shapes):
    rows = []
    for y in range(size):
        row = bytearray([0])  # PNG filter type: none
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    p = ((x + (sx + 0.5) / SAMPLES) / size, (y + (sy + 0.5) / SAMPLES) / size)
                    c = colour_at(p, shapes)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // SAMPLES**2))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9))
            + chunk(b"IEND", b""))


def main():
    out = Path(__file__).resolve().parent / "icons"
    out.mkdir(exist_ok=True)
    shapes = build_shapes()
    for size in SIZES:
        (out / f"gaikaku-{size}.png").write_bytes(png(size, render(size, shapes)))


if __name__ == "__main__":
    main()
