"""gaikaku.exe as a file: small, importing Windows' own DLLs only, the same bytes when built
again elsewhere; and under wine, run in a prefix of its own."""

import os
import subprocess
from pathlib import Path

import pytest

pytestmark = pytest.mark.programs("windows")

REPO = Path(__file__).resolve().parents[2]
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "imm32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll"}


def test_the_exe_is_at_most_300_kb(program, windows_build):
    size = windows_build.program.stat().st_size
    assert size <= 300 * 1024, f"gaikaku.exe: {size} bytes"


def test_the_exe_imports_system_dlls_only(program, windows_build):
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", windows_build.program], capture_output=True,
                          text=True, check=True).stdout
    imports = {line.split("DLL Name:")[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
    assert imports and imports <= SYSTEM_DLLS, f"imports {sorted(imports - SYSTEM_DLLS)}"


def test_the_exe_is_the_same_bytes_when_built_again_elsewhere(program, windows_build, tmp_path):
    """From scratch in another folder, later: the windows preset as one configure line."""
    again = tmp_path / "again"
    log = tmp_path / "build.log"
    with open(log, "wb") as out:
        for step in (["cmake", "-S", REPO, "-B", again, "-G", "Ninja", "--no-warn-unused-cli",
                      f"-DCMAKE_TOOLCHAIN_FILE={REPO / 'cmake/mingw-w64-x86_64.cmake'}",
                      "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DGAIKAKU_WERROR=ON"],
                     ["cmake", "--build", again, "-j", str(os.cpu_count()), "--target", "gaikaku"]):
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
