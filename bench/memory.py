#!/usr/bin/env python3
"""Peak memory of the search on folders of very many entries.

The cases, each one folder:
  a  200,000 empty subfolders, one of which holds a file with the word
  b  1,000,000 small files, ten of which hold the word
  c  2,000,000 empty subfolders, one of which holds a file with the word
     (optional, --cases a,b,c: it takes 8 GB of disk and some minutes to
     make; beside a it shows how the peak grows with the folder's listing)
Each is searched at every thread count of --threads ("default": no -j),
warm (after a run that brings the tree into the page cache) and cold
(`sync; echo 3 > /proc/sys/vm/drop_caches` before every run, as root).
The peak is the search's own maximum resident set (GNU time's %M); the tables show the
median of the rounds, each against the same build's -j1 figure, and the
median wall time. --compare adds another build of textsearch-cli beside
this one, taking turns with it run by run. Every run's hit list must equal
the -j1 list of its own build, and the compared build's the same as this
one's.

The trees are made in one folder under --place (default /work, or the
repository's build folder where there is no /work; not a tmpfs, which
holds its files in memory and has no cold), reused by every run and by a
later call while they are kept, and removed at the end unless --keep.

Usage: memory.py --cli PATH [--compare PATH] [--cases a,b[,c]]
                 [--threads 1,3,8,default] [--modes warm,cold]
                 [--repeat N] [--cold-repeat N] [--place DIR] [--keep]
                 [--timeout S]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

WORD = "memory_needle_q7"
TREES_FOLDER = "textsearch-memory-trees"

CASES = {
    "a": ("one folder of 200,000 empty subfolders, one holding the word", 200_000, "folders"),
    "b": ("one folder of 1,000,000 small files, ten holding the word", 1_000_000, "files"),
    "c": ("one folder of 2,000,000 empty subfolders, one holding the word", 2_000_000, "folders"),
}


def fs_type(path):
    """The type of the file system that holds path, from /proc/self/mounts."""
    path = os.path.realpath(path)
    best, kind = "", "?"
    try:
        with open("/proc/self/mounts") as mounts:
            for line in mounts:
                fields = line.split()
                point = fields[1].replace("\\040", " ")
                inside = path == point or path.startswith(point.rstrip("/") + "/")
                if inside and len(point) >= len(best):
                    best, kind = point, fields[2]
    except OSError:
        pass
    return kind


def entry_name(i):
    return f"{i:07d}"


def make_tree(root, case):
    """Makes case's folder under root, unless a finished one is there."""
    tree = os.path.join(root, case)
    done = os.path.join(root, case + ".done")
    if os.path.exists(done):
        return tree
    if os.path.exists(tree):
        print(f"removing the unfinished tree {tree}", file=sys.stderr)
        shutil.rmtree(tree)
    _, count, kind = CASES[case]
    needed_inodes = count + 10
    needed_bytes = count * 4096 + (1 << 30)
    facts = os.statvfs(root)
    if facts.f_favail < needed_inodes or facts.f_bavail * facts.f_frsize < needed_bytes:
        raise SystemExit(f"memory.py: case {case} needs {needed_inodes:,} inodes and {needed_bytes / 1e9:.1f} GB "
                         f"free on {root}")
    print(f"making case {case}: {count:,} {kind} in {tree}", file=sys.stderr)
    started = time.monotonic()
    os.mkdir(tree)
    folder = os.open(tree, os.O_RDONLY | os.O_DIRECTORY)
    try:
        if kind == "folders":
            holder = count * 5 // 8
            for i in range(count):
                os.mkdir(entry_name(i), dir_fd=folder)
            inner = os.open(entry_name(holder), os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
            try:
                hit = os.open("hit.txt", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=inner)
                os.write(hit, f"the word {WORD} is here\n".encode())
                os.close(hit)
            finally:
                os.close(inner)
        else:
            flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL
            for i in range(count):
                file = os.open(entry_name(i) + ".txt", flags, 0o644, dir_fd=folder)
                text = f"small file {i}, the word {WORD}\n" if i % 100_000 == 4_321 else f"small file {i}\n"
                os.write(file, text.encode())
                os.close(file)
    finally:
        os.close(folder)
    with open(done, "w") as marker:
        marker.write("made\n")
    print(f"made case {case} in {time.monotonic() - started:.0f} s", file=sys.stderr)
    return tree


def drop_page_cache():
    subprocess.run(["sync"], check=True)
    with open("/proc/sys/vm/drop_caches", "w") as control:
        control.write("3\n")


def measure(command, timeout):
    """Wall seconds, peak resident KiB, stdout, exit status and stderr lines
    of one run; the status is "ended" when the run outlasted timeout."""
    # The peak is GNU time's report of its own child: a process forked
    # from this one would count this interpreter's memory in its peak.
    with tempfile.TemporaryFile() as errors, tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command,
                                 stdout=subprocess.PIPE, stderr=errors,
                                 env=dict(os.environ, LC_ALL="C"))
        ended = []
        watch = threading.Timer(timeout, lambda: (ended.append(True), child.kill()))
        watch.start()
        listed = child.stdout.read()
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        watch.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)  # reaped above
        child.stdout.close()
        errors.seek(0)
        error_lines = len(errors.read().splitlines())
        reported = peak.read().split()
        peak_kib = int(reported[-1]) if reported and reported[-1].isdigit() else usage.ru_maxrss
    code = "ended" if ended else child.returncode
    return seconds, peak_kib, listed, code, error_lines


def thread_arguments(threads):
    return [] if threads == "default" else [f"-j{threads}"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--compare", help="another build of textsearch-cli, measured beside this one")
    parser.add_argument("--cases", default="a,b")
    parser.add_argument("--threads", default="1,3,8,default")
    parser.add_argument("--modes", default="warm,cold")
    parser.add_argument("--repeat", type=int, default=3, help="rounds warm")
    parser.add_argument("--cold-repeat", type=int, default=1, help="rounds cold")
    parser.add_argument("--place", help="where the trees' folder is made")
    parser.add_argument("--keep", action="store_true", help="keep the trees for a later call")
    parser.add_argument("--timeout", type=float, default=600, help="seconds a run may take")
    args = parser.parse_args()

    cases = args.cases.split(",")
    modes = args.modes.split(",")
    threads = args.threads.split(",")
    if "1" not in threads:
        threads.insert(0, "1")  # every figure is set against -j1's
    for case in cases:
        if case not in CASES:
            parser.error(f"no case {case!r} (a, b or c)")
    for mode in modes:
        if mode not in ("warm", "cold"):
            parser.error(f"no mode {mode!r} (warm or cold)")
    builds = {"textsearch-cli": os.path.abspath(args.cli)}
    if args.compare:
        builds["compared"] = os.path.abspath(args.compare)
    for path in builds.values():
        if not os.access(path, os.X_OK):
            raise SystemExit(f"memory.py: {path} is not a program")
    if "cold" in modes and (os.geteuid() != 0 or not os.access("/proc/sys/vm/drop_caches", os.W_OK)):
        raise SystemExit("memory.py: cold runs drop the page cache, which needs root (or --modes warm)")

    place = args.place or ("/work" if os.path.isdir("/work") and os.access("/work", os.W_OK)
                           else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build"))
    place = os.path.realpath(place)
    kind = fs_type(place)
    if kind in ("tmpfs", "ramfs"):
        raise SystemExit(f"memory.py: {place} is on a {kind}, which holds its files in memory: --place DIR elsewhere")
    root = os.path.join(place, TREES_FOLDER)
    os.makedirs(root, exist_ok=True)
    print(f"trees in {root} ({kind})", file=sys.stderr)

    peaks = {}  # (build, case, mode, threads) -> [KiB]
    times = {}
    lists = {}  # (build, case) -> the -j1 list
    problems = []
    try:
        trees = {case: make_tree(root, case) for case in cases}
        for case in cases:
            tree = trees[case]
            for mode in modes:
                if mode == "warm":
                    for path in builds.values():  # the tree and the programs into the page cache
                        measure([path, tree, "*.*", WORD], args.timeout)
                rounds = args.repeat if mode == "warm" else args.cold_repeat
                turns = [(build, count) for count in threads for build in builds]
                for round_number in range(rounds):
                    order = turns if round_number % 2 == 0 else turns[::-1]
                    for build, count in order:
                        if mode == "cold":
                            drop_page_cache()
                        command = [builds[build]] + thread_arguments(count) + [tree, "*.*", WORD]
                        seconds, peak, listed, code, error_lines = measure(command, args.timeout)
                        key = (build, case, mode, count)
                        peaks.setdefault(key, []).append(peak)
                        times.setdefault(key, []).append(seconds)
                        label = f"{build} -j{count}" if count != "default" else f"{build}"
                        if code not in (0, 1):
                            problems.append(f"case {case}, {mode}, {label}: exit {code}, {error_lines} lines on stderr")
                        if count == "1" and (build, case) not in lists:
                            lists[(build, case)] = listed
                        reference = lists.get((build, case))
                        if reference is not None and listed != reference:
                            problems.append(f"case {case}, {mode}, {label}: the hit list is not the -j1 list")
                    print(f"done: case {case}, {mode}, round {round_number + 1} of {rounds}", file=sys.stderr)
            if "compared" in builds and lists.get(("compared", case)) != lists.get(("textsearch-cli", case)):
                problems.append(f"case {case}: the compared build's -j1 list is not this build's")
    finally:
        if args.keep:
            print(f"the trees are kept in {root}", file=sys.stderr)
        else:
            print(f"removing {root}", file=sys.stderr)
            shutil.rmtree(root, ignore_errors=True)

    def median(table, key):
        return statistics.median(table[key]) if key in table else None

    runs = " and ".join(f"{args.repeat if mode == 'warm' else args.cold_repeat} {mode}" for mode in modes)
    print(f"Peak resident memory of the search, median of {runs} runs; "
          f"against the same build's -j1; on {os.cpu_count()} cores.")
    for build, path in builds.items():
        print(f"{build}: {path}")
    columns = [(build, mode) for mode in modes for build in builds]

    def print_table(cell):
        """A row for each thread count, a column for each build and mode."""
        print("| threads | " + " | ".join(f"{build} {mode}" for build, mode in columns) + " |")
        print("|---|" + "---|" * len(columns))
        for count_label in threads:
            cells = [cell(build, mode, count_label) for build, mode in columns]
            name = "default" if count_label == "default" else f"-j{count_label}"
            print(f"| {name} | " + " | ".join(cells) + " |")
    for case in cases:
        title, count, kind = CASES[case]
        hits = len([line for line in lists.get(("textsearch-cli", case), b"").split(b"\n") if line])
        print()
        print(f"Case {case}: {title} ({count:,} names of {len(entry_name(0)) + (4 if kind == 'files' else 0)} bytes in its listing; {hits} hit{'s' if hits != 1 else ''}):")
        print()
        def peak_cell(build, mode, count_label):
            peak = median(peaks, (build, case, mode, count_label))
            one = median(peaks, (build, case, mode, "1"))
            if peak is None:
                return ""
            cell = f"{peak / 1024:.1f} MB ({peak / one:.2f}x -j1"
            ours = median(peaks, ("textsearch-cli", case, mode, count_label))
            if build == "compared" and ours:
                cell += f", {peak / ours:.2f}x textsearch-cli"
            return cell + ")"
        print_table(peak_cell)
        print()
        print("Median wall time:")
        print()
        def time_cell(build, mode, count_label):
            seconds = median(times, (build, case, mode, count_label))
            return "" if seconds is None else f"{seconds:.2f} s"
        print_table(time_cell)
    if "a" in cases and "c" in cases:
        extra = CASES["c"][1] - CASES["a"][1]
        print()
        print(f"Growth with the listing: case c's peak less case a's, per entry more ({extra:,} more):")
        print()
        def growth_cell(build, mode, count_label):
            small = median(peaks, (build, "a", mode, count_label))
            large = median(peaks, (build, "c", mode, count_label))
            return "" if small is None or large is None else f"{(large - small) * 1024 / extra:.0f} bytes an entry"
        print_table(growth_cell)
    print()
    if problems:
        print("Problems:")
        print("\n".join(f"- {problem}" for problem in problems))
        sys.exit(1)
    print("Every run's hit list is its build's -j1 list" + (", and the two builds' lists are the same."
                                                               if "compared" in builds else "."))


if __name__ == "__main__":
    main()
