"""The one way the window tests wait: a condition polled until it holds or a deadline passes."""

import time


class NotInTime(AssertionError):
    """A condition that did not hold before its deadline."""


class Unmet(str):
    """A condition's false result that says what it saw instead (in the failure's message)."""

    def __bool__(self):
        return False


def wait_until(condition, what, timeout=5.0, interval=0.05):
    """Calls condition() until its result is true and returns that result; after `timeout`
    seconds fails with `what` and the last result (its str, which can say why it is false)."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise NotInTime(f"{what}: not within {timeout:g} s (last: {result})")
        time.sleep(interval)
