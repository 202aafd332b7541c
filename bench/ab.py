#!/usr/bin/env python3
"""Times two builds of textsearch-cli against each other on the same trees.

The two take turns run by run, so that drift in the machine's speed touches
both alike; the table shows each one's median wall time and the ratio B/A.
With --cold the page cache is dropped before every run (root only). Each
run's hit list must be the same for both.

Usage: ab.py --a PATH --b PATH --tree DIR [--tree DIR ...] [--word W]
             [--repeat N] [--cold] [--as-user NAME] [-- EXTRA ARGS]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def drop_caches():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as caches:
        caches.write("3\n")


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, done.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--a", required=True, help="the build to compare against")
    parser.add_argument("--b", required=True, help="the build compared")
    parser.add_argument("--tree", action="append", required=True)
    parser.add_argument("--word", default="zq7xjv_absent")
    parser.add_argument("--repeat", type=int, default=7)
    parser.add_argument("--cold", action="store_true")
    parser.add_argument("--as-user", help="run the searches as this user (runuser)")
    parser.add_argument("extra", nargs="*", help="more arguments for both, before the tree")
    args = parser.parse_args()
    if args.cold and (os.geteuid() != 0 or not os.access("/proc/sys/vm/drop_caches", os.W_OK)):
        sys.exit("--cold drops the page cache before every run, which needs root")
    prefix = ["runuser", "-u", args.as_user, "--"] if args.as_user else []

    print(f"| tree | A median | B median | B/A |{' (cold)' if args.cold else ''}")
    print("|---|---|---|---|")
    for tree in args.tree:
        times = {"a": [], "b": []}
        lists = {}
        # One round to warm the tree (and the programs) when warm is measured.
        for round_number in range(args.repeat + (0 if args.cold else 1)):
            order = ("a", "b") if round_number % 2 == 0 else ("b", "a")
            for which in order:
                if args.cold:
                    drop_caches()
                command = prefix + [getattr(args, which)] + args.extra + [tree, "*.*", args.word]
                seconds, output = timed(command)
                if args.cold or round_number > 0:
                    times[which].append(seconds)
                lists.setdefault(which, output)
                if output != lists[which]:
                    sys.exit(f"{tree}: {which}'s list changed between runs")
        if lists["a"] != lists["b"]:
            sys.exit(f"{tree}: the two builds give different lists")
        a = statistics.median(times["a"])
        b = statistics.median(times["b"])
        print(f"| {tree} | {a:.3f} s | {b:.3f} s | {b / a:.2f} |")


if __name__ == "__main__":
    main()
