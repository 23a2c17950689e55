"""Wine for the Windows program's tests: prefixes of their own in temporary folders, each with its
own HOME, and only their own wineservers ever ended.

Making a prefix (wineboot) takes several seconds and some 700 MB, so one is made per test run
and each X screen gets a copy of it: its registry files copied, everything else (the system's
DLLs and the like, which wine only reads) hard links. A wineserver learns the screen's size once,
so a prefix serves one screen only.
"""

import os
import shutil
import subprocess
from pathlib import Path

from waiting import NotInTime, wait_until
from xsession import START_TIMEOUT, log_tail, session_environment

# No Mono or Gecko installers, no menu entries on the caller's desktop, no debug chatter.
WINE_SETTINGS = {"WINEARCH": "win64", "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}


class WinePrefix:
    """A prefix in `folder`: its own home, its own wineserver."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.path = self.folder / "wineprefix"
        self.home = self.folder / "home"
        self._desktop = None  # its desktop process, while its server runs

    @property
    def env(self):
        home = self.home
        return {
            "HOME": str(home), "XDG_CONFIG_HOME": str(home / ".config"), "XDG_DATA_HOME": str(home / ".local/share"),
            "XDG_CACHE_HOME": str(home / ".cache"), "XDG_RUNTIME_DIR": str(self.folder / "runtime"),
            "WINEPREFIX": str(self.path), **WINE_SETTINGS,
            # The server's folder of sockets and locks (TMPDIR/wine-XXXXXX/server-*): inside this
            # prefix's own, so that it goes with it and every program of the prefix finds it.
            "TMPDIR": str(self.folder / "tmp"),
        }

    def _make_folders(self):
        for sub in (".config", ".local/share", ".cache"):
            (self.home / sub).mkdir(parents=True, exist_ok=True)
        (self.folder / "runtime").mkdir(mode=0o700, exist_ok=True)
        (self.folder / "tmp").mkdir(mode=0o700, exist_ok=True)

    def server(self, *args, env=None, timeout=START_TIMEOUT):
        """Runs `wineserver ARGS` for this prefix. Its output goes to a file: a pipe would stay
        open in the server, and block."""
        with open(self.folder / "wineserver.log", "ab") as log:
            return subprocess.run(["wineserver", *args], env={**(env or session_environment()), **self.env},
                                  stdout=log, stderr=log, stdin=subprocess.DEVNULL, timeout=timeout).returncode

    def boot(self, session):
        """Makes the prefix (wine wineboot --init) on `session`'s screen; its server then ends."""
        self._make_folders()
        self.path.mkdir(parents=True, exist_ok=True)
        env = {**session.env, **self.env}
        # A server that ends as soon as wineboot has, its registry written out.
        self.server("-p0", env=env)
        with open(self.folder / "wineboot.log", "wb") as log:
            status = subprocess.run(["wine", "wineboot", "--init"], env=env, stdout=log, stderr=log,
                                    stdin=subprocess.DEVNULL, timeout=4 * START_TIMEOUT).returncode
        self.server("-w", env=env)
        if status != 0:
            raise RuntimeError(f"wine wineboot --init failed (status {status})\n{log_tail(self.folder / 'wineboot.log')}")

    def copy_of(self, template):
        """This prefix as a copy of `template` (hard links; its home's folders pointing here)."""
        self._make_folders()
        subprocess.run(["cp", "-a", "--link", template.path, self.path], check=True)
        # The registry files are written again as the server runs: real copies.
        for reg in self.path.glob("*.reg"):
            reg.unlink()
            shutil.copy2(template.path / reg.name, reg)
        # The user's Pictures, Documents, ... are links to the template's home: to this one's.
        for link in self.path.glob("drive_c/users/*/*"):
            if link.is_symlink() and Path(os.readlink(link)) == template.home:
                link.unlink()
                link.symlink_to(self.home)
        return self

    def start_server(self, session):
        """A server that stays up between the programs a test starts (until stop_server), with
        its desktop process, started once here. Else each program's first window starts wine's
        desktop (explorer.exe /desktop) in the program's own process group, which the test ends
        with the program, so every program starts it again; and one whose desktop is not up in
        time cannot make a window ("The explorer process failed to start", unseen with
        WINEDEBUG=-all) and ends with status 1 before showing any: as gaikaku.exe once ended in
        a CI run on two CPUs, and every program did while desktops were held back on purpose."""
        if self.server("-p", env=session.env) != 0:
            raise RuntimeError(f"wineserver -p failed\n{log_tail(self.folder / 'wineserver.log')}")
        log = self.folder / "desktop.log"
        with open(log, "ab") as out:
            self._desktop = subprocess.Popen(["wine", "explorer.exe", "/desktop"], env={**session.env, **self.env},
                                             stdout=out, stderr=out, stdin=subprocess.DEVNULL, start_new_session=True)

        def up():
            # Its windows on the screen (1 x 1, unmapped) say it has made the desktop.
            if self._desktop.poll() is not None:
                raise AssertionError(f"wine's desktop ended as it started (status {self._desktop.returncode})\n{log_tail(log)}")
            return '("explorer.exe" "explorer.exe")' in session.text("xwininfo", "-root", "-tree")
        try:
            wait_until(up, f"wine's desktop (explorer.exe) on {session.display}", timeout=START_TIMEOUT, interval=0.1)
        except NotInTime as late:
            raise NotInTime(f"{late}\n{log_tail(log)}") from None

    def stop_server(self):
        self.server("-k")
        self.server("-w")
        if self._desktop is not None:
            self._desktop.wait(timeout=START_TIMEOUT)  # ended with the server's other clients
            self._desktop = None
