#!/usr/bin/env python3
"""Times the search down a chain of folders of growing depth against grep -r:
a folder "d" in each folder, and a small file in each, a rare word, warm,
taking turns, median of the rounds. The cost of a search that does the same
work at every level grows with the depth; one whose work at a level grows
with the depth shows it as a ratio to grep that grows too.

Usage: deep.py --cli PATH [--root DIR] [--depths 10000,20000,40000] [--repeat N] [-- ARGS...]
ARGS go to textsearch-cli (for example -j1).
"""
import argparse
import os
import statistics
import subprocess

from timed_run import timed_run


def make_chain(root, depth):
    """The chain under root/chain, built relative to each parent (no path limit)."""
    top = os.path.join(root, "chain")
    if os.path.exists(top):
        remove_chain(top)
    os.mkdir(top)
    fd = os.open(top, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(depth):
        with open(os.open("f.txt", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "w") as f:
            f.write("some text\n")
        os.mkdir("d", dir_fd=fd)
        child = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = child
    os.close(fd)
    return top


def remove_chain(top):
    # shutil.rmtree recurses once a level, past Python's limit.
    subprocess.run(["rm", "-rf", top], check=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--root", default="/tmp")
    parser.add_argument("--depths", default="10000,20000,40000")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("args", nargs="*")
    args = parser.parse_args()
    word = "zq7xjv_absent"
    print(f"warm chain with a file at every level, rare word, median of {args.repeat}, taking turns; args {args.args}")
    print("| depth | textsearch-cli wall | cpu | grep -r wall | cpu | cpu against grep | cpu per level (µs) |")
    print("|---|---|---|---|---|---|---|")
    for depth in [int(d) for d in args.depths.split(",")]:
        top = make_chain(args.root, depth)
        ours, theirs = [], []
        for _ in range(args.repeat):
            ours.append(timed_run([args.cli, *args.args, top, "*.*", word])[:2])
            theirs.append(timed_run(["grep", "-r", "-l", "-F", word, top])[:2])
        ow, oc = statistics.median(w for w, _ in ours), statistics.median(c for _, c in ours)
        tw, tc = statistics.median(w for w, _ in theirs), statistics.median(c for _, c in theirs)
        print(f"| {depth} | {ow:.2f} s | {oc:.2f} s | {tw:.2f} s | {tc:.2f} s | {oc / tc:.2f}x | {oc / depth * 1e6:.1f} |",
              flush=True)
        remove_chain(top)


if __name__ == "__main__":
    main()
