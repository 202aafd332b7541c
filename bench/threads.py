#!/usr/bin/env python3
"""Times the search at every thread count up to the cores, and at its
default, against ripgrep at the same threads, warm, taking turns, median of
the rounds, with each program's processor time (user and system) and its
voluntary context switches (the times its threads slept: waiting for work,
for a lock or for the storage). With --floor, also the floor at the same
threads: the tree listed and read whole by read_floor, nothing searched,
what this machine's cores and memory allow at the most.

Usage: threads.py --cli PATH [--floor READ_FLOOR] [--tree DIR] [--word W] [--repeat N] [--most N]
"""
import argparse
import os
import statistics
import subprocess

from timed_run import timed_run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--floor")
    parser.add_argument("--tree", default="/usr/share")
    parser.add_argument("--word", default="zq7xjv_absent")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--most", type=int, default=os.cpu_count())
    args = parser.parse_args()

    ours_command = lambda threads: [args.cli, *([f"-j{threads}"] if threads else []), args.tree, "*.*", args.word]
    # -L: links to folders followed, as the search follows them, so that both
    # read the same files (a kernel source tree links to whole folders of it).
    theirs_command = lambda threads: ["rg", "-l", "-F", "-uuu", "-L", *([f"-j{threads}"] if threads else []),
                                      args.word, args.tree]
    # Warm the page cache with both programs first.
    for command in (ours_command(0), theirs_command(0)):
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    print(f"warm, {args.tree}, rare word, median of {args.repeat}, taking turns; {os.cpu_count()} cores")
    floor_heading = (" read floor |", "---|") if args.floor else ("", "")
    print(f"| threads | textsearch-cli | rg | against rg | cpu, ours / rg's | sleeps, ours / rg's |{floor_heading[0]}")
    print(f"|---|---|---|---|---|---|{floor_heading[1]}")
    for threads in [*range(1, args.most + 1), 0]:
        ours, theirs, floor = [], [], []
        for _ in range(args.repeat):
            ours.append(timed_run(ours_command(threads)))
            theirs.append(timed_run(theirs_command(threads)))
            if args.floor and threads:
                floor.append(floor_seconds(args.floor, threads, args.tree))
        med = lambda runs, i: statistics.median(r[i] for r in runs)
        a, b = med(ours, 0), med(theirs, 0)
        name = threads if threads else "default"
        floor_cell = (f" {statistics.median(floor):.3f} s |" if floor else " |") if args.floor else ""
        print(f"| {name} | {a:.3f} s | {b:.3f} s | {a / b:.2f}x | {med(ours, 1):.2f} s / {med(theirs, 1):.2f} s | "
              f"{med(ours, 2):.0f} / {med(theirs, 2):.0f} |{floor_cell}", flush=True)


def floor_seconds(read_floor, threads, tree):
    """The wall time read_floor prints last: "N files, B bytes, S s"."""
    printed = subprocess.run([read_floor, str(threads), tree], capture_output=True, text=True, check=True).stdout
    return float(printed.split(",")[-1].split()[0])


if __name__ == "__main__":
    main()
