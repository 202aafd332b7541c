"""One run of a program, timed: what the benchmark scripts take of each."""
import os
import subprocess
import time


def timed_run(command):
    """Wall seconds, processor seconds (user and system) and voluntary
    context switches of one run of `command`, its output thrown away."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    child.returncode = 0  # reaped above; Popen must not wait for it again
    return time.monotonic() - start, usage.ru_utime + usage.ru_stime, usage.ru_nvcsw
