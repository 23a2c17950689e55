"""The window's pixels against the replay tool's 640 x 400 picture, on numpy.

Where the picture lies in a window is worked out here from the window's size by the scaling
rule, stated again independently of the program: the largest whole multiple of 640 x 400 that
fits, when it covers at least 90 % of the largest 16:10 rectangle that fits, else that rectangle
(sharp: scaled to the next whole multiple, then smoothly down); centred, the rest black.

- Whole-number scale: every device pixel is exactly its picture pixel's colour, every bar pixel
  black.
- Sharp scale: sampled at the centre of each picture pixel, at least `min_exact` (99 %) of the
  256 000 samples are exactly the reference colour, and every bar pixel is black. Smoothing can
  only mix a pixel with its neighbours, so a sample that is not exact must lie at an edge of the
  reference (a neighbour of another colour): one that does not is a wrong picture.
In both, the picture covers at least `min_cover` (90 %) of the largest 16:10 rectangle. With
`scale` the shot must be exactly the picture enlarged that many times with no bars (as a saved
picture file is).
"""

import subprocess
from dataclasses import dataclass
from pathlib import Path

import numpy as np
from PIL import Image

PW, PH = 640, 400
RED = np.array([255, 0, 0], np.uint8)
YELLOW = np.array([255, 255, 0], np.uint8)


def read_png(path):
    """A picture file as an H x W x 3 array of 8-bit RGB."""
    with Image.open(path) as image:
        return np.asarray(image.convert("RGB"))


def write_png(path, pixels):
    Image.fromarray(np.ascontiguousarray(pixels, np.uint8)).save(path)


@dataclass(frozen=True)
class Layout:
    kind: str  # whole, sharp or smooth
    scale: int  # the whole multiple (for sharp: the one it is scaled down from)
    width: int
    height: int
    x: int
    y: int
    cover: float  # of the largest 16:10 rectangle that fits

    def __str__(self):
        return f"{self.kind} {self.width}x{self.height} at {self.x},{self.y} (covers {100 * self.cover:.1f} %)"


def layout(w, h):
    """Where the picture lies in a w x h window."""
    whole = min(w // PW, h // PH)
    fit_w = min(w, h * PW // PH)
    fit_h = max(1, min(h, (fit_w * PH + PW // 2) // PW))
    if whole >= 1 and 10 * whole * PW * whole * PH >= 9 * fit_w * fit_h:
        pw, ph, kind = whole * PW, whole * PH, "whole"
    else:
        pw, ph, kind = fit_w, fit_h, "sharp" if fit_w >= PW else "smooth"
        whole = -(-fit_w // PW)
    largest_w = min(w, h * PW / PH)
    cover = pw * ph / (largest_w * largest_w * PH / PW)
    return Layout(kind, whole, pw, ph, (w - pw) // 2, (h - ph) // 2, cover)


def to_window(w, h, px, py):
    """Where the picture point (px, py) lies in a w x h window, in window pixels."""
    fit = layout(w, h)
    return round(fit.x + px * fit.width / PW), round(fit.y + py * fit.height / PH)


def _edges(ref):
    """Picture pixels with a neighbour (of the eight) of another colour."""
    padded = np.pad(ref, ((1, 1), (1, 1), (0, 0)), mode="edge")
    edge = np.zeros(ref.shape[:2], bool)
    for dy in (0, 1, 2):
        for dx in (0, 1, 2):
            edge |= np.any(padded[dy:dy + PH, dx:dx + PW] != ref, axis=2)
    return edge


def _sample_points(fit):
    xs = fit.x + (2 * np.arange(PW) + 1) * fit.width // (2 * PW)
    ys = fit.y + (2 * np.arange(PH) + 1) * fit.height // (2 * PH)
    return xs, ys


def _bars(h, w, fit):
    bars = np.ones((h, w), bool)
    bars[fit.y:fit.y + fit.height, fit.x:fit.x + fit.width] = False
    return bars


@dataclass
class Comparison:
    """One shot against one or several references: whether one matched, and how."""
    ok: bool
    text: str
    shot: np.ndarray
    expected: np.ndarray  # the (first) reference as the window should show it
    diff: np.ndarray  # the shot dimmed, wrong pixels red (at sharp scale: tolerated ones yellow)
    matched: int = -1  # which reference matched

    def __bool__(self):
        return self.ok

    def __str__(self):
        return self.text

    def save(self, folder, name):
        """The shot, what it should show and the difference as PNG files; their paths."""
        folder = Path(folder)
        folder.mkdir(parents=True, exist_ok=True)
        paths = {part: folder / f"{name}-{part}.png" for part in ("window", "expected", "diff")}
        write_png(paths["window"], self.shot)
        write_png(paths["expected"], self.expected)
        write_png(paths["diff"], self.diff)
        return paths


def expected_in_window(ref, w, h):
    """The reference as a w x h window shows it at the rule's fit (nearest-neighbour where the
    window smooths), black round it."""
    fit = layout(w, h)
    out = np.zeros((h, w, 3), np.uint8)
    xs = np.arange(fit.width) * PW // fit.width
    ys = np.arange(fit.height) * PH // fit.height
    out[fit.y:fit.y + fit.height, fit.x:fit.x + fit.width] = ref[ys][:, xs]
    return out


def compare(shot, refs, *, kind=None, min_exact=0.99, min_cover=0.9, scale=None):
    """Compares a shot (H x W x 3) with one or several 640 x 400 references; the first that
    matches is named by `matched`."""
    refs = [refs] if isinstance(refs, np.ndarray) else list(refs)
    h, w = shot.shape[:2]
    fit = layout(w, h)
    where = f"{fit} in {w}x{h}"
    dimmed = (shot // 3).astype(np.uint8)
    expected = expected_in_window(refs[0], w, h)
    problems = []
    if scale and (w, h) != (scale * PW, scale * PH):
        problems.append(f"expected {scale * PW}x{scale * PH}")
    if kind and fit.kind != kind:
        problems.append(f"expected {kind} scale")
    if fit.cover < min_cover:
        problems.append(f"covers less than {100 * min_cover:.0f} %")
    bad_bars = _bars(h, w, fit) & np.any(shot != 0, axis=2)
    if bad_bars.any():
        problems.append(f"{int(bad_bars.sum())} pixels of the bars around the picture are not black")
    if problems:
        diff = dimmed.copy()
        diff[bad_bars] = RED
        return Comparison(False, f"{where}: {'; '.join(problems)}", shot, expected, diff)

    area = (slice(fit.y, fit.y + fit.height), slice(fit.x, fit.x + fit.width))
    results, first_diff = [], None
    for n, ref in enumerate(refs):
        diff = dimmed.copy()
        if fit.kind == "whole":
            want = np.repeat(np.repeat(ref, fit.scale, axis=0), fit.scale, axis=1)
            wrong = np.any(shot[area] != want, axis=2)
            ok, result = not wrong.any(), f"{int(wrong.sum())} device pixels differ"
            diff[area][wrong] = RED
        else:
            xs, ys = _sample_points(fit)
            inexact = np.any(shot[ys][:, xs] != ref, axis=2)
            off_edge = inexact & ~_edges(ref)
            exact = PW * PH - int(inexact.sum())
            if off_edge.any():
                j, i = (int(v) for v in np.argwhere(off_edge)[0])
                ok, result = False, (f"{int(off_edge.sum())} picture pixels wrong away from any edge of the "
                                     f"reference, the first at ({i}, {j})")
            else:
                ok = exact >= min_exact * PW * PH
                result = f"{exact} of {PW * PH} samples exact ({100 * exact / (PW * PH):.2f} %)"
            # Each picture pixel's cell in the window: red where wrong, yellow where only inexact.
            cell_x = np.arange(fit.width) * PW // fit.width
            cell_y = np.arange(fit.height) * PH // fit.height
            region = diff[area]
            region[inexact[cell_y][:, cell_x]] = YELLOW
            region[off_edge[cell_y][:, cell_x]] = RED
        if ok:
            note = f"; match {n + 1} of {len(refs)}" if len(refs) > 1 else ""
            return Comparison(True, f"{where}: {result}{note}", shot, expected_in_window(ref, w, h), diff, n)
        results.append(result)
        if first_diff is None:
            first_diff = diff
    text = results[0] if len(results) == 1 else f"none of {len(refs)} references matches, the first: {results[0]}"
    return Comparison(False, f"{where}: {text}", shot, expected, first_diff)


class Replay:
    """The replay tool's pictures and states for key scripts, each made once (kept in `cache`)."""

    def __init__(self, program, cache):
        self.program = Path(program)
        self.cache = Path(cache)
        self.cache.mkdir(parents=True, exist_ok=True)
        self._pictures = {}

    def picture(self, keys, paper=False):
        """The picture after the keys; with `paper`, the one for paper (--paper)."""
        if (keys, paper) not in self._pictures:
            path = self.cache / f"ref-{len(self._pictures)}.png"
            subprocess.run([self.program, "--keys", keys, "--png", path, *(["--paper"] if paper else [])], check=True,
                           stdout=subprocess.DEVNULL)
            self._pictures[(keys, paper)] = read_png(path)
        return self._pictures[(keys, paper)]

    def window_picture(self, keys, size):
        """The window of `size` ("WxH") showing the picture after the keys as the program's own
        scaling makes it (--window, --ppm: the core's SharpReduction, black around)."""
        if (keys, size) not in self._pictures:
            path = self.cache / f"window-{len(self._pictures)}.ppm"
            subprocess.run([self.program, "--keys", keys, "--window", size, "--ppm", path], check=True,
                           stdout=subprocess.DEVNULL)
            self._pictures[(keys, size)] = read_png(path)
        return self._pictures[(keys, size)]

    def state(self, keys):
        """Replay's number fields after the keys (AX, AY, ...: where the vertices are)."""
        out = subprocess.run([self.program, "--keys", keys, "--state"], check=True, capture_output=True,
                             text=True).stdout
        fields = {}
        for line in out.splitlines():
            name, _, value = line.partition(" ")
            fields[name] = value
        return fields

    def point(self, keys, vertex):
        """Where vertex A, B, C ... is after the keys, in picture pixels."""
        fields = self.state(keys)
        return float(fields[f"{vertex}X"]), float(fields[f"{vertex}Y"])
