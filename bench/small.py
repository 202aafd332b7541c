#!/usr/bin/env python3
"""Times the smallest search: one folder holding one short text file.

Every program is started as many times as asked, taking turns, and the
table shows each one's median wall time (from the start of the process to
its end) and its time against grep -r. textsearch-cli --version, which loads
the same libraries and searches nothing, shows what the start of the process
alone costs.

Usage: small.py --cli PATH [--repeat N]
"""
import argparse
import os
import shutil
import statistics
import tempfile
import time


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repeat", type=int, default=200)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    folder = tempfile.mkdtemp(prefix="small-")
    try:
        with open(os.path.join(folder, "notes.txt"), "w") as text:
            text.write("hello world\nsome text here\n")
        programs = {
            "textsearch-cli": [cli, folder, "*.*", "hello"],
            "textsearch-cli -j1": [cli, "-j1", folder, "*.*", "hello"],
            "textsearch-cli --version": [cli, "--version"],
            "grep -r": [shutil.which("grep"), "-r", "hello", folder],
        }
        if shutil.which("rg"):
            programs["rg"] = [shutil.which("rg"), "-l", "hello", folder]
        times = {name: [] for name in programs}
        devnull = os.open(os.devnull, os.O_WRONLY)
        for _ in range(args.repeat):
            for name, command in programs.items():
                start = time.perf_counter()
                pid = os.posix_spawn(command[0], command, os.environ,
                                     file_actions=[(os.POSIX_SPAWN_DUP2, devnull, 1)])
                os.waitpid(pid, 0)
                times[name].append(time.perf_counter() - start)
        grep = statistics.median(times["grep -r"])
        print(f"One file, median of {args.repeat} starts, the programs taking turns:\n")
        print("| program | time | against grep -r |")
        print("|---|---|---|")
        for name, taken in times.items():
            median = statistics.median(taken)
            print(f"| {name} | {median * 1000:.2f} ms | {median / grep:.2f}x |")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
