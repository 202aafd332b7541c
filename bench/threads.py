#!/usr/bin/env python3
"""Times the search at every thread count up to the cores, and at its
default, against ripgrep at the same threads, warm, taking turns, median of
the rounds, with each program's processor time (user and system) and its
voluntary context switches (the times its threads slept: waiting for work,
for a lock or for the storage).

Usage: threads.py --cli PATH [--tree DIR] [--word W] [--repeat N] [--most N]
"""
import argparse
import os
import statistics
import subprocess

from timed_run import timed_run


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--tree", default="/usr/share")
    parser.add_argument("--word", default="zq7xjv_absent")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--most", type=int, default=os.cpu_count())
    args = parser.parse_args()

    ours_command = lambda threads: [args.cli, *([f"-j{threads}"] if threads else []), args.tree, "*.*", args.word]
    theirs_command = lambda threads: ["rg", "-l", "-F", "-uuu", *([f"-j{threads}"] if threads else []), args.word,
                                      args.tree]
    # Warm the page cache with both programs first.
    for command in (ours_command(0), theirs_command(0)):
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    print(f"warm, {args.tree}, rare word, median of {args.repeat}, taking turns; {os.cpu_count()} cores")
    print("| threads | textsearch-cli | rg | against rg | cpu, ours / rg's | sleeps, ours / rg's |")
    print("|---|---|---|---|---|---|")
    for threads in [*range(1, args.most + 1), 0]:
        ours, theirs = [], []
        for _ in range(args.repeat):
            ours.append(timed_run(ours_command(threads)))
            theirs.append(timed_run(theirs_command(threads)))
        med = lambda runs, i: statistics.median(r[i] for r in runs)
        a, b = med(ours, 0), med(theirs, 0)
        name = threads if threads else "default"
        print(f"| {name} | {a:.3f} s | {b:.3f} s | {a / b:.2f}x | {med(ours, 1):.2f} s / {med(theirs, 1):.2f} s | "
              f"{med(ours, 2):.0f} / {med(theirs, 2):.0f} |", flush=True)


if __name__ == "__main__":
    main()
