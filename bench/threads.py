#!/usr/bin/env python3
"""Times the search at every thread count up to the cores, against ripgrep
at the same threads, warm, taking turns, median of the rounds.

For the search it also gives the share of its processor time that the walk's
own thread (the program's main thread, which walks and hands the hits on in
order) took: the part of the work that only one thread can do. It is read
from the kernel's run time of that thread (/proc/PID/task/PID/schedstat),
sampled until the program ends, against the whole process's user and
system time.

Usage: threads.py --cli PATH [--tree DIR] [--word W] [--repeat N] [--most N]
"""
import argparse
import os
import statistics
import subprocess
import time


def run(command, watch_main_thread):
    """Wall seconds, processor seconds, and the main thread's run seconds."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main_ns = 0
    schedstat = f"/proc/{child.pid}/task/{child.pid}/schedstat"
    while True:
        pid, _, usage = os.wait4(child.pid, os.WNOHANG)
        if pid != 0:
            break
        if watch_main_thread:
            try:
                with open(schedstat) as stat:
                    main_ns = int(stat.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        time.sleep(0.0005)
    wall = time.monotonic() - start
    child.returncode = 0  # reaped above; Popen must not wait for it again
    return wall, usage.ru_utime + usage.ru_stime, main_ns / 1e9


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--tree", default="/usr/share")
    parser.add_argument("--word", default="zq7xjv_absent")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--most", type=int, default=os.cpu_count())
    args = parser.parse_args()

    # Warm the page cache with both programs first.
    for command in ([args.cli, args.tree, "*.*", args.word], ["rg", "-l", "-F", "-uuu", args.word, args.tree]):
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    print(f"warm, {args.tree}, rare word, median of {args.repeat}, taking turns; {os.cpu_count()} cores")
    print("| threads | textsearch-cli | rg | against rg | cpu (user+sys) | walk thread's share |")
    print("|---|---|---|---|---|---|")
    for threads in range(1, args.most + 1):
        ours, theirs, cpu, share = [], [], [], []
        for _ in range(args.repeat):
            wall, processor, main = run([args.cli, f"-j{threads}", args.tree, "*.*", args.word], True)
            ours.append(wall)
            cpu.append(processor)
            share.append(main / processor if processor > 0 else 0)
            wall, _, _ = run(["rg", "-l", "-F", "-uuu", f"-j{threads}", args.word, args.tree], False)
            theirs.append(wall)
        a, b = statistics.median(ours), statistics.median(theirs)
        print(f"| {threads} | {a:.3f} s | {b:.3f} s | {a / b:.2f}x | {statistics.median(cpu):.2f} s | "
              f"{statistics.median(share) * 100:.0f}% |")


if __name__ == "__main__":
    main()
