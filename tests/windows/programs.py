"""The two programs under test, as the app fixture starts them: the SDL desktop program from a
native build, and gaikaku.exe under wine. Each says how it is started on a screen, in what
environment, and where Ctrl+S puts its pictures."""

import io
import re
import shutil
import struct
import subprocess
from contextlib import contextmanager
from pathlib import Path

import numpy as np
from PIL import Image

from wine import WinePrefix

HERE = Path(__file__).resolve().parent
REPO = HERE.parent.parent
# Mesa's modules that SDL loads for its renderer and unloads again: the GL driver (X11) and
# the EGL vendor library (the offscreen driver).
MESA_MODULES = [Path("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"), Path("/usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0")]


def _asan_environment(program):
    """The environment of the desktop program built with AddressSanitizer.

    SDL unloads Mesa's modules when the window closes, and LeakSanitizer then counts what they
    still held in their own variables as leaked, from modules it can no longer name (a
    suppression cannot match them): 240 bytes on every run. Preloaded, the modules stay loaded
    to the end, their memory is reachable again, and what Mesa itself does leak is named and
    suppressed by lsan.supp: the run fails on the program's own leaks only. The sanitizer's
    library comes first, as it must."""
    linked = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    asan = re.search(r"libasan\.so\S* => (\S+)", linked)
    preload = ([asan.group(1)] if asan else []) + [str(m) for m in MESA_MODULES if m.exists()]
    return {"LD_PRELOAD": " ".join(preload), "ASAN_OPTIONS": "detect_leaks=1",
            "LSAN_OPTIONS": f"suppressions={HERE / 'lsan.supp'}:print_suppressions=0"}


class Desktop:
    """build/dev/desktop/gaikaku (or the given build's), on the X screen as SDL's x11 driver."""

    name = "desktop"

    def __init__(self, build):
        self.build = Path(build)
        self.program = self.build / "desktop/gaikaku"
        cache = (self.build / "CMakeCache.txt").read_text() if (self.build / "CMakeCache.txt").exists() else ""
        self.sanitized = "GAIKAKU_SANITIZE:BOOL=ON" in cache
        # What it needs wherever it runs (a sanitizer's build: its settings).
        self.run_env = _asan_environment(self.program) if self.sanitized else {}

    def command(self, args, program=None):
        return [program or self.program, *args]

    @staticmethod
    def report_name(path):
        """The report file's name as the program takes it from GAIKAKU_WINDOW_REPORT."""
        return str(path)

    def copy_to(self, folder):
        """The program copied into a folder (it needs nothing beside it)."""
        target = Path(folder) / self.program.name
        shutil.copy2(self.program, target)
        return target

    def environment(self, session, home):
        """Its own home (the XDG pictures folder named as a Japanese desktop names it)."""
        config = home / ".config"
        config.mkdir(parents=True, exist_ok=True)
        self.set_pictures_folder(home, "$HOME/ピクチャ")
        return {"HOME": str(home), "XDG_CONFIG_HOME": str(config), "SDL_VIDEODRIVER": "x11", **self.run_env}

    @staticmethod
    def expected_icon():
        """The icon the window should show: its size and RGBA pixels (the installed picture)."""
        with Image.open(REPO / "desktop/icons/gaikaku-64.png") as image:
            return 64, np.asarray(image.convert("RGBA"))

    @staticmethod
    def set_pictures_folder(home, value):
        (home / ".config/user-dirs.dirs").write_text(f'XDG_PICTURES_DIR="{value}"\n')

    @staticmethod
    def pictures_folders(home, prefix=None):
        return [home / "ピクチャ"]

    @contextmanager
    def pictures_folder_unmakeable(self, home):
        """The pictures folder set to one inside a file, for as long as the `with` lasts."""
        (home / "a-file").write_text("")
        self.set_pictures_folder(home, "$HOME/a-file/pictures")
        try:
            yield
        finally:
            self.set_pictures_folder(home, "$HOME/ピクチャ")


class Windows:
    """build/windows/win32/gaikaku.exe under wine, in the screen's own prefix."""

    name = "windows"

    def __init__(self, build):
        self.build = Path(build)
        self.program = self.build / "win32/gaikaku.exe"
        self.check_tool = self.build / "win32/gaikaku-window-check.exe"
        self.icon = self.build / "win32/gaikaku.ico"

    def command(self, args, program=None):
        return ["wine", program or self.program, *args]

    @staticmethod
    def report_name(path):
        """A Windows name: wine's Z: drive is the root folder."""
        return "Z:" + str(path).replace("/", "\\")

    def copy_to(self, folder):
        target = Path(folder) / self.program.name
        shutil.copy2(self.program, target)
        return target

    @staticmethod
    def environment(prefix: WinePrefix):
        return prefix.env

    def expected_icon(self):
        """The icon wine shows for the window, 32 x 32: that picture of the program's .ico."""
        data = self.icon.read_bytes()
        for i in range(struct.unpack("<H", data[4:6])[0]):
            w, _, _, _, _, _, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
            if w == 32:
                with Image.open(io.BytesIO(data[offset:offset + length])) as image:
                    return 32, np.asarray(image.convert("RGBA"))
        raise AssertionError(f"no 32 x 32 picture in {self.icon}")

    def window_check(self, what, env, work):
        """What Windows itself knows of the running window (gaikaku-window-check.exe WHAT); its
        output through a file (a pipe would stay open in the wineserver), CR LF read as LF."""
        out = Path(work) / "window-check.txt"
        with open(out, "wb") as file:
            status = subprocess.run(["wine", self.check_tool, what], env=env, stdout=file, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, timeout=30).returncode
        text = out.read_text(errors="replace").replace("\r", "").strip()
        assert status == 0, f"gaikaku-window-check.exe {what}: status {status}: {text}"
        return text

    @staticmethod
    def pictures_folders(home, prefix=None):
        # Wine's Pictures folder is a link to the prefix's home; the users' folders as well, in
        # case it is not.
        return [home, *(prefix.path / "drive_c/users").glob("*/Pictures")] if prefix else [home]
