"""gaikaku.exe as a file: small, importing Windows' own DLLs only, the same bytes when built
again elsewhere; and under wine, run in a prefix of its own."""

import os
import re
import subprocess
from pathlib import Path

import pytest

from processes import usable_cpus

pytestmark = pytest.mark.programs("windows")

REPO = Path(__file__).resolve().parents[2]
# Functions of Windows 10 1607 (DPI) and of Windows 8 (pointer input): looked up at run time, for
# imported they would stop the program from starting on older systems ("entry point not found").
NEWER_FUNCTIONS = {"AdjustWindowRectExForDpi", "GetDpiForWindow", "GetPointerType", "GetPointerInfo"}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "imm32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll"}


def _headers(exe):
    """objdump's account of the exe's headers, its import table among them."""
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", exe], capture_output=True, text=True,
                          check=True).stdout


def test_the_exe_is_at_most_300_kb(program, windows_build):
    size = windows_build.program.stat().st_size
    assert size <= 300 * 1024, f"gaikaku.exe: {size} bytes"


def test_the_exe_imports_system_dlls_only(program, windows_build):
    dump = _headers(windows_build.program)
    imports = {line.split("DLL Name:")[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
    assert imports and imports <= SYSTEM_DLLS, f"imports {sorted(imports - SYSTEM_DLLS)}"


def test_the_exe_imports_no_function_of_newer_windows(program, windows_build):
    dump = _headers(windows_build.program)
    assert "DLL Name:" in dump, "no import table read"
    imported = set(re.findall(r"\w+", dump)) & NEWER_FUNCTIONS
    assert not imported, f"imports {sorted(imported)}"


def test_the_exe_is_the_same_bytes_when_built_again_elsewhere(program, windows_build, tmp_path):
    """From scratch in another folder, later: the windows preset as one configure line."""
    again = tmp_path / "again"
    log = tmp_path / "build.log"
    with open(log, "wb") as out:
        for step in (["cmake", "-S", REPO, "-B", again, "-G", "Ninja", "--no-warn-unused-cli",
                      f"-DCMAKE_TOOLCHAIN_FILE={REPO / 'cmake/mingw-w64-x86_64.cmake'}",
                      "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DGAIKAKU_WERROR=ON"],
                     ["cmake", "--build", again, "-j", str(usable_cpus()), "--target", "gaikaku"]):
            assert subprocess.run(step, stdout=out, stderr=subprocess.STDOUT).returncode == 0, log.read_text()[-3000:]
    assert (again / "win32/gaikaku.exe").read_bytes() == windows_build.program.read_bytes()


def test_wine_runs_it_in_a_prefix_of_its_own(app, run_folder):
    """The test run's own prefix and home, and a wineserver of that prefix alone."""
    win = app.start()
    environ = dict(entry.split("=", 1) for entry in
                   Path(f"/proc/{win.process.pid}/environ").read_text().split("\0") if "=" in entry)
    assert Path(environ["WINEPREFIX"]) == win.prefix.path and win.prefix.path.is_relative_to(run_folder)
    assert Path(environ["HOME"]) == win.prefix.home
    assert (win.prefix.path / "system.reg").is_file() and (win.prefix.path / "drive_c/windows").is_dir()
    servers = [pid for pid in os.listdir("/proc") if pid.isdigit() and _command(pid).startswith("wineserver")
               and _environ(pid).get("WINEPREFIX") == str(win.prefix.path)]
    assert len(servers) == 1, f"wineservers of {win.prefix.path}: {servers}"
    # Its folder of sockets and locks (TMPDIR/wine-XXXXXX/server-*, where it works) is the
    # prefix's own, and goes with it: not in the system's temporary folder.
    works_in = Path(os.readlink(f"/proc/{servers[0]}/cwd"))
    assert works_in.is_relative_to(win.prefix.folder), f"the wineserver works in {works_in}"


def _command(pid):
    try:
        return Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return ""


def _environ(pid):
    try:
        text = Path(f"/proc/{pid}/environ").read_text(errors="replace")
    except OSError:
        return {}
    return dict(entry.split("=", 1) for entry in text.split("\0") if "=" in entry)
