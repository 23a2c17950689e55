"""Processes the window tests and benchmarks start: each in a process group of its own, ended
with everything it started in that group, whatever happens to the test."""

import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1


def usable_cpus():
    """The CPUs this run may use (as nproc counts them: taskset's set, not the machine's)."""
    return len(os.sched_getaffinity(0))


def _die_with_parent():
    """In the child before it runs: SIGKILL when the test process dies, even killed outright."""
    ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _exited(pid):
    """Whether the child has ended, without reaping it: while it is unreaped its id (and so its
    group's) cannot be given to another process."""
    try:
        info = os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
    except ChildProcessError:
        return True
    return info is not None


def _signal_group(pid, sig):
    try:
        os.killpg(pid, sig)
    except (ProcessLookupError, PermissionError):
        pass


class Processes:
    """The processes one owner (an X session, a test) started, to end them all at once."""

    def __init__(self):
        self._started = []

    def start(self, argv, *, env=None, cwd=None, log=None, pass_fds=()):
        """Starts argv with its output (and errors) into the file `log`, or nowhere."""
        out = open(log, "ab") if log else subprocess.DEVNULL
        try:
            process = subprocess.Popen([str(a) for a in argv], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                                       stdout=out, stderr=subprocess.STDOUT, pass_fds=pass_fds,
                                       start_new_session=True, preexec_fn=_die_with_parent)
        finally:
            if log:
                out.close()
        self._started.append(process)
        return process

    def end(self, process, grace=2.0):
        """Ends a process and its group: SIGTERM, then after `grace` seconds SIGKILL; returns its
        exit status (negative: the signal that ended it)."""
        if process.returncode is None:
            if not _exited(process.pid):
                _signal_group(process.pid, signal.SIGTERM)
                deadline = time.monotonic() + grace
                while not _exited(process.pid) and time.monotonic() < deadline:
                    time.sleep(0.01)
            # Whatever of the group is left (the leader's id is still reserved until it is reaped).
            _signal_group(process.pid, signal.SIGKILL)
            process.wait()
        if process in self._started:
            self._started.remove(process)
        return process.returncode

    def wait_exit(self, process, timeout):
        """Waits up to `timeout` seconds for the process to end by itself; then ends what is left
        of its group and returns its exit status, or None (and leaves it running) when it did not
        end."""
        deadline = time.monotonic() + timeout
        while not _exited(process.pid):
            if time.monotonic() >= deadline:
                return None
            time.sleep(0.02)
        return self.end(process, grace=0)

    def running(self, process):
        return process.returncode is None and not _exited(process.pid)

    def end_all(self):
        """Ends every process started here that is still running, the last started first."""
        for process in reversed(list(self._started)):
            self.end(process)
