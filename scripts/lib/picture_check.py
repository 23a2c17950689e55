#!/usr/bin/env python3
"""Checks a screenshot of the program's window against the replay tool's 640 x 400 picture.

Usage: picture_check.py SHOT.ppm REF.ppm [REF.ppm ...] [--kind whole|sharp] [--min-exact F]
                        [--min-cover F] [--scale N]

The picture's place in the window is worked out here from the window's size by the scaling rule,
stated again independently of the program: the largest whole multiple of 640 x 400 that fits
when it covers at least 90 % of the largest 16:10 rectangle that fits, else that rectangle;
centred, the rest black.

- Whole-number scale: every device pixel must be exactly its picture pixel's colour, and every
  bar pixel black.
- Sharp scale: sampled at the centre of each picture pixel, at least --min-exact (0.99) of the
  256 000 samples must be exactly the reference colour, and every bar pixel black. Smoothing
  can only mix a pixel with its neighbours, so a sample that is not exact must lie at an edge
  of the reference (a neighbour of another colour): one that does not is a wrong picture.
In both, the picture must cover at least --min-cover (0.9) of the largest 16:10 rectangle.
With --scale N the shot must be exactly the picture enlarged N times (N * 640 x N * 400, a
whole-number scale with no bars), as a saved picture file is.

With several references, the first one that passes is named (its position, from 1, is printed
as `match N`); exit status 0 when one passed, 1 otherwise. Standard library only.

picture_check.py --to-window W H PX PY prints where the picture point (PX, PY) lies in a
W x H window, in window pixels, as "X Y".

picture_check.py --serve makes one check after another, read from standard input (see serve):
one process for a whole test, whose checks then do not each pay for starting Python.
"""

import argparse
import sys

PW, PH = 640, 400


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maxval, with comments between
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise SystemExit(f"{path}: not an 8-bit binary PPM")
    w, h = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + 3 * w * h]
    if len(pixels) != 3 * w * h:
        raise SystemExit(f"{path}: truncated")
    return w, h, pixels


def layout(w, h):
    """(kind, scale, width, height, x, y) of the picture in a w x h output."""
    whole = min(w // PW, h // PH)
    fit_w = min(w, h * PW // PH)
    fit_h = max(1, min(h, (fit_w * PH + PW // 2) // PW))
    if whole >= 1 and 10 * whole * PW * whole * PH >= 9 * fit_w * fit_h:
        pw, ph, kind = whole * PW, whole * PH, "whole"
    else:
        pw, ph, kind = fit_w, fit_h, "sharp" if fit_w >= PW else "smooth"
        whole = -(-fit_w // PW)
    return kind, whole, pw, ph, (w - pw) // 2, (h - ph) // 2


def bars_black(w, h, shot, x0, y0, pw, ph):
    black_row = bytes(3 * w)
    for y in range(h):
        row = shot[3 * w * y:3 * w * (y + 1)]
        if y < y0 or y >= y0 + ph:
            if row != black_row:
                return False
        elif row[:3 * x0] != black_row[:3 * x0] or row[3 * (x0 + pw):] != black_row[3 * (x0 + pw):]:
            return False
    return True


def enlarged_row(row, scale):
    """One row of RGB pixels with each pixel repeated `scale` times."""
    wide = bytearray(len(row) * scale)
    for d in range(scale):
        for c in range(3):
            wide[3 * d + c::3 * scale] = row[c::3]
    return bytes(wide)


NONZERO = bytes([0] + [1] * 255)


def differing_pixels(got, want):
    """How many RGB pixels differ between two rows of the same length."""
    if got == want:
        return 0
    n = len(got)
    # A byte of 1 where the rows' bytes differ, then a pixel's three bytes or-ed together.
    xor = int.from_bytes(got, "big") ^ int.from_bytes(want, "big")
    diff = xor.to_bytes(n, "big").translate(NONZERO)
    pixels = int.from_bytes(diff[0::3], "big") | int.from_bytes(diff[1::3], "big") | int.from_bytes(diff[2::3], "big")
    return pixels.to_bytes(n // 3, "big").count(1)


def whole_differences(w, shot, ref, scale, x0, y0):
    """Device pixels of the picture area that differ from the reference enlarged `scale` times."""
    differ = 0
    for j in range(PH):
        wide = enlarged_row(ref[3 * PW * j:3 * PW * (j + 1)], scale)
        for dy in range(scale):
            y = y0 + j * scale + dy
            differ += differing_pixels(shot[3 * (w * y + x0):3 * (w * y + x0 + PW * scale)], wide)
    return differ


def sampled(w, shot, pw, ph, x0, y0):
    """The window sampled at the centre of each picture pixel: 640 x 400 RGB bytes."""
    xs = [3 * (x0 + (2 * i + 1) * pw // (2 * PW)) for i in range(PW)]
    rows = []
    for j in range(PH):
        base = 3 * w * (y0 + (2 * j + 1) * ph // (2 * PH))
        rows.append(b"".join(shot[base + x:base + x + 3] for x in xs))
    return b"".join(rows)


def compare_samples(samples, ref):
    """(exact samples, the first sample off a reference edge that is not exact, or None)"""
    exact = 0
    row_bytes = 3 * PW
    for j in range(PH):
        got, want = samples[row_bytes * j:row_bytes * (j + 1)], ref[row_bytes * j:row_bytes * (j + 1)]
        if got == want:
            exact += PW
            continue
        for i in range(PW):
            k = 3 * i
            if got[k:k + 3] == want[k:k + 3]:
                exact += 1
                continue
            colour = want[k:k + 3]
            if not any(ref[3 * (PW * y + x):3 * (PW * y + x) + 3] != colour
                       for y in range(max(0, j - 1), min(PH, j + 2))
                       for x in range(max(0, i - 1), min(PW, i + 2))):
                return exact, (i, j)
    return exact, None


def to_window(w, h, px, py):
    _, _, pw, ph, x0, y0 = layout(w, h)
    return round(x0 + px * pw / PW), round(y0 + py * ph / PH)


def check(argv):
    """One check of a screenshot against references: (exit status, the line that tells how)."""
    parser = argparse.ArgumentParser(prog="picture_check.py")
    parser.add_argument("shot")
    parser.add_argument("refs", nargs="+")
    parser.add_argument("--kind", choices=("whole", "sharp"))
    parser.add_argument("--min-exact", type=float, default=0.99)
    parser.add_argument("--min-cover", type=float, default=0.9)
    parser.add_argument("--scale", type=int)
    args = parser.parse_args(argv)

    w, h, shot = read_ppm(args.shot)
    kind, scale, pw, ph, x0, y0 = layout(w, h)
    largest_w = min(w, h * PW / PH)
    cover = pw * ph / (largest_w * largest_w * PH / PW)
    where = f"{kind} {pw}x{ph} at {x0},{y0} in {w}x{h} (covers {100 * cover:.1f} % of the largest 16:10 rectangle)"
    problems = []
    if args.scale and (w, h) != (args.scale * PW, args.scale * PH):
        problems.append(f"expected {args.scale * PW}x{args.scale * PH}")
    if args.kind and kind != args.kind:
        problems.append(f"expected {args.kind} scale")
    if cover < args.min_cover:
        problems.append(f"covers less than {100 * args.min_cover:.0f} %")
    if not bars_black(w, h, shot, x0, y0, pw, ph):
        problems.append("the bars around the picture are not all black")
    if problems:
        return 1, f"{where}: {'; '.join(problems)}"

    samples = sampled(w, shot, pw, ph, x0, y0) if kind != "whole" else None
    results = []
    for n, path in enumerate(args.refs, 1):
        rw, rh, ref = read_ppm(path)
        if (rw, rh) != (PW, PH):
            raise SystemExit(f"{path}: not 640 x 400")
        if kind == "whole":
            differ = whole_differences(w, shot, ref, scale, x0, y0)
            ok, result = differ == 0, f"{differ} device pixels differ"
        else:
            exact, off_edge = compare_samples(samples, ref)
            if off_edge:
                ok, result = False, f"picture pixel {off_edge} is wrong away from any edge of the reference"
            else:
                ok = exact >= args.min_exact * PW * PH
                result = f"{exact} of {PW * PH} samples exact ({100 * exact / (PW * PH):.2f} %)"
        if ok:
            return 0, f"{where}: {result}" + (f"; match {n}" if len(args.refs) > 1 else "")
        results.append(result)
    return 1, f"{where}: {results[0] if len(results) == 1 else 'no reference matches, first: ' + results[0]}"


def serve():
    """Checks one after another, one a line of standard input (its arguments separated by tabs),
    each answered on a line of standard output: its exit status, a tab, its line."""
    for request in sys.stdin:
        try:
            status, line = check(request.rstrip("\n").split("\t"))
        except SystemExit as stop:  # a picture that is no PPM, or arguments it does not take
            status, line = (stop.code, "") if isinstance(stop.code, int) else (1, str(stop.code))
        except (OSError, ValueError) as error:  # a picture it cannot read: as when run alone, 1
            status, line = 1, str(error)
        print(f"{status}\t{line}", flush=True)
    return 0


def main():
    if len(sys.argv) == 6 and sys.argv[1] == "--to-window":
        print(*to_window(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])))
        return 0
    if sys.argv[1:] == ["--serve"]:
        return serve()
    status, line = check(sys.argv[1:])
    print(line)
    return status


if __name__ == "__main__":
    sys.exit(main())
