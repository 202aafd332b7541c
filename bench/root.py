#!/usr/bin/env python3
"""Times a search of the whole live system, `/`, against grep and rg.

A file holding a text found nowhere else is placed in a new folder under
--place (default /root, so that it is found below the start). Then, taking
turns, --repeat times each (warm: the first turn fills the caches and is not
counted):
  textsearch-cli / '*.*' TEXT
  grep -rlF --devices=skip TEXT FOLDERS...
  rg -uuu -l -F TEXT FOLDERS...
where FOLDERS are the entries of / that lie on real file systems: grep and
rg block in the kernel's files (in /proc, /sys) when started at /, so they
are given the real ones, as users of them give them today. An entry of / is
left out when it is the mount point of one of the kernel's own file systems
(proc, sysfs, devtmpfs, ...; read from /proc/self/mountinfo). The table
shows each program's median time, its hits, and whether the placed file is
among them. textsearch-cli also follows folder links (grep -r and rg do
not), so it may list a file again under the path of a link to its folder.

Then one more run of textsearch-cli under strace -f -y lists every file it
opened for reading under /proc, /sys and /dev (by the path of the
descriptor the open returned): none is to be searched text, only what the
program asks the kernel of itself (the table of mounts, by which it tells
devtmpfs from tmpfs; the processors online).

Usage: root.py --cli PATH [--repeat N] [--place DIR]   (as root)
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

KERNELS_OWN = {"proc", "sysfs", "devtmpfs", "devpts", "debugfs", "tracefs", "securityfs", "cgroup", "cgroup2",
               "pstore", "bpf", "configfs", "efivarfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "nsfs",
               "selinuxfs", "smackfs", "rpc_pipefs", "nfsd", "xenfs"}


def kernel_mount_points():
    points = set()
    with open("/proc/self/mountinfo") as table:
        for line in table:
            fields = line.split()
            kind = fields[fields.index("-") + 1]
            if kind in KERNELS_OWN:
                points.add(fields[4].replace("\\040", " "))
    return points


def real_entries():
    kernels = kernel_mount_points()
    entries = []
    for name in sorted(os.listdir("/")):
        path = "/" + name
        if path in kernels or os.path.islink(path) or not os.path.isdir(path):
            continue
        entries.append(path)
    return entries


def run(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start, done.stdout.decode(errors="replace").splitlines()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--place", default="/root")
    args = parser.parse_args()
    text = "Quokka-" + os.urandom(6).hex()
    folder = tempfile.mkdtemp(prefix="root-search-", dir=args.place)
    placed = os.path.join(folder, "found.txt")
    try:
        with open(placed, "w") as found:
            found.write(f"the {text} is here\n")
        entries = real_entries()
        programs = {"textsearch-cli /": [os.path.abspath(args.cli), "/", "*.*", text],
                    "grep -rlF --devices=skip": ["grep", "-rlF", "--devices=skip", text] + entries}
        if shutil.which("rg"):
            programs["rg -uuu -l -F"] = ["rg", "-uuu", "-l", "-F", text] + entries
        times = {name: [] for name in programs}
        hits = {}
        for turn in range(args.repeat + 1):
            for name, command in programs.items():
                seconds, listed = run(command)
                hits[name] = listed
                if turn > 0:
                    times[name].append(seconds)
        print(f"/ searched for a text in one placed file ({placed}); grep and rg given {len(entries)} "
              f"entries of /: {' '.join(entries)}\n")
        print(f"| program | median of {args.repeat} (warm) | hits | the placed file |")
        print("|---|---|---|---|")
        for name in programs:
            print(f"| {name} | {statistics.median(times[name]):.1f} s | {len(hits[name])} | "
                  f"{'yes' if placed in hits[name] else 'NO'} |")
        # strace's lines come through a pipe: a log file would lie below /
        # and be searched while it grows. An open that waits is noted in two
        # lines, its flags in the first.
        watched = subprocess.Popen(["strace", "-f", "-y", "-qq", "-e", "trace=open,openat,openat2",
                                    os.path.abspath(args.cli), "-s", "/", "*.*", text],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        opened = set()
        returned = re.compile(r"= \d+<(/(proc|sys|dev)(/[^>]*)?)>")
        waiting = {}
        for raw in watched.stderr:
            call = raw.decode(errors="replace")
            thread, _, rest = call.partition(" ")
            if "<unfinished ...>" in rest:
                waiting[thread] = rest
                continue
            if "resumed>" in rest:
                rest = waiting.pop(thread, "") + rest
            match = returned.search(rest)
            if match and "O_PATH" not in rest and "O_DIRECTORY" not in rest:
                opened.add(re.sub(r"^/proc/\d+/", "/proc/PID/", match.group(1)))
        watched.wait()
        print("\nFiles under /proc, /sys and /dev that textsearch-cli opened for reading:",
              ", ".join(sorted(opened)) if opened else "none")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
