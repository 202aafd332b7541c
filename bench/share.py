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

The tree is /usr/include unless told (929 folders here): a
share's costs are per folder and per file, so the tree wants many folders
(900 or more; fewer is said on stderr). The round trips are 0.5, 2 and 10
ms, the link 1 Gbit/s. A run that takes longer than --timeout seconds is
ended and shown as such, and that program is not run again at that round
trip or a longer one (at 10 ms grep takes minutes a run).

Usage: share.py --cli PATH --floor PATH --share-fs PATH [--tree DIR]
                [--word W] [--round-trips MS,MS,...] [--mbit N]
                [--repeat N] [--only NAME,NAME,...] [--compare PATH]
                [--timeout S] [--no-floor]
--compare adds another build of textsearch-cli, "compared", taking its turn
with the rest (whatever --only names), on the row beside textsearch-cli and
with its time against textsearch-cli's: two builds measured in one run.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

FLOOR_THREADS = (32, 64, 128)
ENOUGH_FOLDERS = 900


def programs(cli, floor, tree, word, compared=None):
    named = {"textsearch-cli": [cli, tree, "*.*", word]}
    if compared:
        named["compared"] = [compared, tree, "*.*", word]
    named.update({
        "textsearch-cli -j16": [cli, "-j16", tree, "*.*", word],
        "textsearch-cli -j64": [cli, "-j64", tree, "*.*", word],
        "rg": ["rg", "-l", "-F", "-uuu", word, tree],
        "rg -j64": ["rg", "-l", "-F", "-uuu", "-j64", word, tree],
        "grep -r": ["grep", "-rlF", word, tree],
    })
    if floor:
        for threads in FLOOR_THREADS:
            named[f"floor, {threads} threads"] = [floor, "--spread", str(threads), tree]
    return named


def tree_size(tree):
    folders = files = 0
    for _, _, names in os.walk(tree):
        folders += 1
        files += len(names)
    return folders, files


class Mount:
    """share_fs mounted on a fresh folder for one run; with `others`, one
    that other users may enter too (allow_other, which root may give)."""

    def __init__(self, share_fs, source, round_trip, mbit, others=False):
        self.point = tempfile.mkdtemp(prefix="share-")
        self.stats = self.point + ".stats"
        command = [share_fs, source, self.point, "--round-trip-ms", f"{round_trip:g}", "--mbit", f"{mbit:g}",
                   "--stats", self.stats]
        if others:
            os.chmod(self.point, 0o755)
            command += ["-o", "allow_other"]
        self.daemon = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while not os.path.ismount(self.point):
            if self.daemon.poll() is not None or time.monotonic() > deadline:
                raise SystemExit("share_fs would not mount (is /dev/fuse there, and fuse3 installed?)")
            time.sleep(0.01)

    def close(self):
        """Unmounts; returns what share_fs wrote of its requests."""
        subprocess.run(["fusermount3", "-u", self.point], check=False, stderr=subprocess.DEVNULL)
        try:
            self.daemon.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.daemon.kill()
            self.daemon.wait()
            subprocess.run(["fusermount3", "-u", "-z", self.point], check=False, stderr=subprocess.DEVNULL)
        os.rmdir(self.point)
        try:
            with open(self.stats) as stats:
                told = stats.read().strip()
            os.remove(self.stats)
        except OSError:
            told = ""
        return told


def run_on_share(args, command, round_trip):
    """Seconds (None when the run was ended at the timeout), the list with
    the mount's path as TREE, and the most requests in flight."""
    mount = Mount(args.share_fs, args.tree, round_trip, args.mbit)
    try:
        command = [mount.point if part == "TREE" else part for part in command]
        start = time.perf_counter()
        try:
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  env=dict(os.environ, LC_ALL="C"), timeout=args.timeout)
        except subprocess.TimeoutExpired:
            done = None
        seconds = time.perf_counter() - start
        listed = done.stdout.replace(mount.point.encode(), b"TREE") if done else None
    finally:
        stats = mount.close()
    if done is not None and done.returncode not in (0, 1, 2):
        raise SystemExit(f"{command[0]} failed with {done.returncode}: {command}")
    most = stats.split("most in flight ")[1].split(",")[0] if "most in flight " in stats else "?"
    return (seconds if done else None), listed, most


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--floor")
    parser.add_argument("--no-floor", action="store_true", help="leave the floor out")
    parser.add_argument("--share-fs", required=True)
    parser.add_argument("--tree", default="/usr/include")
    parser.add_argument("--word", default="O_TMPFILE")
    parser.add_argument("--round-trips", default="0.5,2,10")
    parser.add_argument("--mbit", type=float, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--compare", help="another build of textsearch-cli, timed beside this one")
    parser.add_argument("--timeout", type=float, default=300, help="seconds a run may take")
    args = parser.parse_args()
    if not args.floor and not args.no_floor:
        parser.error("--floor PATH is needed (or --no-floor)")
    args.tree = os.path.realpath(args.tree)
    for program in [args.cli, args.compare, args.share_fs] + ([] if args.no_floor else [args.floor]):
        if program and not os.access(program, os.X_OK):
            raise SystemExit(f"share.py: {program} is not a program")
    folders, files = tree_size(args.tree)
    if folders < ENOUGH_FOLDERS:
        print(f"share.py: {args.tree} holds {folders} folders, fewer than {ENOUGH_FOLDERS}: "
              "a share's costs are per folder, so the figures say less (--tree DIR)", file=sys.stderr)

    local = subprocess.run([args.cli, args.tree, "*.*", args.word], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL).stdout.replace(args.tree.encode(), b"TREE")
    named = programs(args.cli, None if args.no_floor else args.floor, "TREE", args.word, args.compare)
    if args.only:
        wanted = args.only.split(",")
        named = {name: command for name, command in named.items()
                 if name in wanted or name.startswith("floor") or name == "compared"}
    trips = [float(trip) for trip in args.round_trips.split(",")]
    timed_out = {}  # name -> the shortest round trip it was ended at
    results = {name: {} for name in named}
    for trip in trips:
        times = {name: [] for name in named}
        most = {name: [] for name in named}
        for round_number in range(args.repeat):
            order = list(named.items())
            if round_number % 2 == 1:
                order.reverse()
            for name, command in order:
                if name in timed_out:
                    continue
                seconds, listed, in_flight = run_on_share(args, command, trip)
                if seconds is None:
                    timed_out[name] = trip
                    continue
                if (name.startswith("textsearch-cli") or name == "compared") and listed != local:
                    raise SystemExit(f"{name} at {trip:g} ms: the list differs from the list of the tree itself")
                times[name].append(seconds)
                most[name].append(in_flight)
            print(f"done: {trip:g} ms, round {round_number + 1} of {args.repeat}", file=sys.stderr)
        for name in named:
            if name in timed_out:
                results[name][trip] = None
            else:
                results[name][trip] = (statistics.median(times[name]), most[name][len(most[name]) // 2])

    print(f"A share mirroring {args.tree} ({folders} folders, {files} files; {args.word!r}), "
          f"a link of {args.mbit:g} Mbit/s, a fresh mount each run, median of {args.repeat}:")
    print(f"textsearch-cli is {args.cli}" + (f"; compared is {args.compare}" if args.compare else ""))
    print()
    print("| program | " + " | ".join(f"{trip:g} ms" for trip in trips) + " |")
    print("|---|" + "---|" * len(trips))
    floors = [name for name in named if name.startswith("floor")]
    floor = {}
    for trip in trips:
        timed = [results[name][trip][0] for name in floors if results[name][trip]]
        if timed:
            floor[trip] = min(timed)

    def seconds_of(name, trip):
        cell = results.get(name, {}).get(trip)
        return cell[0] if cell else None

    for name in named:
        cells = []
        for trip in trips:
            if results[name][trip] is None:
                cells.append(f"ended at {args.timeout:g} s" if timed_out[name] == trip else "not run")
                continue
            seconds, in_flight = results[name][trip]
            against = []
            if trip in floor:
                against.append(f"{seconds / floor[trip]:.2f}x floor")
            if name == "compared" and seconds_of("textsearch-cli", trip):
                against.append(f"{seconds / seconds_of('textsearch-cli', trip):.2f}x textsearch-cli")
            if seconds_of("rg", trip):
                against.append(f"{seconds / seconds_of('rg', trip):.2f}x rg")
            flight = f"{in_flight} in flight"
            cells.append(f"{seconds:.2f} s ({'; '.join([', '.join(against), flight] if against else [flight])})")
        print(f"| {name} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
