#!/usr/bin/env python3
"""Times the search on a cold disk: the page cache is dropped before every run.

Each round runs every program once on each tree, in turn, with
`sync; echo 3 > /proc/sys/vm/drop_caches` before each run; the table shows
the median wall time of the rounds, and each program's time against the
floor (the best of read_floor's thread counts: the tree listed and read
whole, nothing searched) and against ripgrep at its default threads.
Needs root.

Usage: cold.py --cli PATH --floor PATH --corpus DIR [--tree DIR] [--repeat N]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus  # noqa: E402  (the planted words)

FLOOR_THREADS = (2, 8, 32, 64)


def programs(cli, floor, tree, word):
    named = {
        "textsearch-cli": [cli, tree, "*.*", word],
        "textsearch-cli -j1": [cli, "-j1", tree, "*.*", word],
        "rg": ["rg", "-l", "-F", "-uuu", word, tree],
        "rg -j1": ["rg", "-l", "-F", "-uuu", "-j1", word, tree],
        "grep -r": ["grep", "-rlF", word, tree],
    }
    for threads in FLOOR_THREADS:
        named[f"floor, {threads} threads"] = [floor, str(threads), tree]
    return named


def drop_page_cache():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as control:
        control.write("3\n")


def cold_run(command):
    drop_page_cache()
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C"))
    seconds = time.perf_counter() - start
    if done.returncode not in (0, 1, 2):
        raise SystemExit(f"{command[0]} failed with {done.returncode}: {command}")
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--tree", action="append", default=[])
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    if os.geteuid() != 0 or not os.access("/proc/sys/vm/drop_caches", os.W_OK):
        raise SystemExit("cold.py: dropping the page cache needs root; run it as root")
    trees = [args.corpus] + (args.tree or ["/usr/share"])
    word = make_corpus.RARE_WORD
    plans = {tree: programs(args.cli, args.floor, tree, word) for tree in trees}
    times = {tree: {name: [] for name in plan} for tree, plan in plans.items()}
    for round_number in range(args.repeat):
        for tree, plan in plans.items():
            for name, command in plan.items():
                times[tree][name].append(cold_run(command))
        print(f"done: round {round_number + 1} of {args.repeat}", file=sys.stderr)

    medians = {tree: {name: statistics.median(runs) for name, runs in named.items()} for tree, named in times.items()}
    print(f"Median wall time of {args.repeat} cold runs (page cache dropped before each), "
          f"searching for \"{word}\"; against the floor's best and against rg.\n")
    print("| program | " + " | ".join(trees) + " |")
    print("|---|" + "---|" * len(trees))
    floors = {tree: min(medians[tree][f"floor, {t} threads"] for t in FLOOR_THREADS) for tree in trees}
    for name in plans[trees[0]]:
        cells = []
        for tree in trees:
            seconds = medians[tree][name]
            cells.append(f"{seconds:.2f} s ({seconds / floors[tree]:.2f}x floor, {seconds / medians[tree]['rg']:.2f}x rg)")
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
