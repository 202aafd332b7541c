#!/usr/bin/env python3
"""Times the search on a model of a shared drive.

share_fs mirrors a tree read-only through FUSE, answers every request after
a set round trip and shares one link of a set bandwidth between reads. It
is mounted afresh for every run, so that each run is a first search of the
share (the kernel has nothing of it cached); the mirrored tree itself stays
in this machine's page cache, as in a server's. Each round runs every
program once, in turn; the table shows the median of the rounds for each
round trip, each program's time against the floor (the best of read_floor
--spread at 32, 64 and 128 threads: every folder listed first, then the
files read whole, taken from the folders in turn, nothing searched) and against ripgrep at
its default threads, and the most requests the share had in flight. The
search's hit list must equal its list of the tree itself.

Usage: share.py --cli PATH --floor PATH --share-fs PATH [--tree DIR]
                [--word W] [--round-trips MS,MS,...] [--mbit N]
                [--repeat N] [--only NAME,NAME,...] [--compare PATH]
--compare adds another build of textsearch-cli, "compared", taking its turn
with the rest: two builds measured in one run.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

FLOOR_THREADS = (32, 64, 128)


def programs(cli, floor, tree, word, compared=None):
    named = {
        "textsearch-cli": [cli, tree, "*.*", word],
        "textsearch-cli -j16": [cli, "-j16", tree, "*.*", word],
        "textsearch-cli -j64": [cli, "-j64", tree, "*.*", word],
        "rg": ["rg", "-l", "-F", "-uuu", word, tree],
        "rg -j64": ["rg", "-l", "-F", "-uuu", "-j64", word, tree],
        "grep -r": ["grep", "-rlF", word, tree],
    }
    if compared:
        named["compared"] = [compared, tree, "*.*", word]
    for threads in FLOOR_THREADS:
        named[f"floor, {threads} threads"] = [floor, "--spread", str(threads), tree]
    return named


class Mount:
    """share_fs mounted on a fresh folder for one run."""

    def __init__(self, share_fs, source, round_trip, mbit):
        self.point = tempfile.mkdtemp(prefix="share-")
        self.stats = self.point + ".stats"
        self.daemon = subprocess.Popen(
            [share_fs, source, self.point, "--round-trip-ms", str(round_trip), "--mbit", str(mbit),
             "--stats", self.stats], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.point):
            if self.daemon.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("share_fs would not mount (is /dev/fuse there, and fuse3 installed?)")
            time.sleep(0.01)

    def close(self):
        subprocess.run(["fusermount3", "-u", self.point], check=False, stderr=subprocess.DEVNULL)
        self.daemon.wait(timeout=30)
        os.rmdir(self.point)
        try:
            with open(self.stats) as stats:
                told = stats.read().strip()
            os.remove(self.stats)
        except OSError:
            told = ""
        return told


def run_on_share(args, command, round_trip):
    mount = Mount(args.share_fs, args.tree, round_trip, args.mbit)
    try:
        command = [mount.point if part == "TREE" else part for part in command]
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              env=dict(os.environ, LC_ALL="C"))
        seconds = time.perf_counter() - start
        listed = done.stdout.replace(mount.point.encode(), b"TREE")
    finally:
        stats = mount.close()
    if done.returncode not in (0, 1, 2):
        raise SystemExit(f"{command[0]} failed with {done.returncode}: {command}")
    most = stats.split("most in flight ")[1].split(",")[0] if "most in flight " in stats else "?"
    return seconds, listed, most


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--share-fs", required=True)
    parser.add_argument("--tree", default="/usr/include")
    parser.add_argument("--word", default="O_TMPFILE")
    parser.add_argument("--round-trips", default="0,0.5,2")
    parser.add_argument("--mbit", type=float, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--compare")
    args = parser.parse_args()
    args.tree = os.path.realpath(args.tree)

    local = subprocess.run([args.cli, args.tree, "*.*", args.word], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL).stdout.replace(args.tree.encode(), b"TREE")
    named = programs(args.cli, args.floor, "TREE", args.word, args.compare)
    if args.only:
        wanted = args.only.split(",")
        named = {name: command for name, command in named.items() if name in wanted or name.startswith("floor")}
    trips = [float(trip) for trip in args.round_trips.split(",")]
    print(f"A share mirroring {args.tree} ({args.word!r}), a link of {args.mbit:g} Mbit/s, "
          f"median of {args.repeat}:")
    print()
    print("| program | " + " | ".join(f"{trip:g} ms" for trip in trips) + " |")
    print("|---|" + "---|" * len(trips))
    results = {name: {} for name in named}
    for trip in trips:
        times = {name: [] for name in named}
        most = {name: [] for name in named}
        for round_number in range(args.repeat):
            order = list(named.items())
            if round_number % 2 == 1:
                order.reverse()
            for name, command in order:
                seconds, listed, in_flight = run_on_share(args, command, trip)
                if (name.startswith("textsearch-cli") or name == "compared") and listed != local:
                    raise SystemExit(f"{name} at {trip:g} ms: the list differs from the list of the tree itself")
                times[name].append(seconds)
                most[name].append(in_flight)
        for name in named:
            results[name][trip] = (statistics.median(times[name]), most[name][len(most[name]) // 2])
    floor = {trip: min(results[name][trip][0] for name in named if name.startswith("floor")) for trip in trips}
    for name in named:
        cells = []
        for trip in trips:
            seconds, in_flight = results[name][trip]
            against = [f"{seconds / floor[trip]:.2f}x floor"]
            if "rg" in results and trip in results["rg"]:
                against.append(f"{seconds / results['rg'][trip][0]:.2f}x rg")
            cells.append(f"{seconds:.2f} s ({', '.join(against)}; {in_flight} in flight)")
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
