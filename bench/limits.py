#!/usr/bin/env python3
"""The search under the process limits a user may be given.

Each limit (bash's `ulimit`, soft and hard alike) is set for one run of
the search at every thread count of --threads ("default": no -j):
  address space  ulimit -v 131072, 262144, 524288 (KiB)
  descriptors    ulimit -n 16, 32
  processes      ulimit -u 4 (threads count as processes; root is exempt)
on a local tree (/usr/include, the word Mersenne) and, for the descriptors
and the processes, on the model of a share (share_fs at a round trip of 2
ms, a fresh mount each run). Every run is an unprivileged user's: run as
root, the script uses --user, or a throwaway user it makes (and removes
at the end); run as anyone else, the runs are that user's own (and -u
then counts every process of theirs). Each run is ended after --timeout
seconds. For each run the table shows the exit status, the hits, the lines
on stderr, whether the hit list is the -j1 list under the same limit and
the list without a limit (the local tree's, same build, default threads),
the wall time, and on the share the most requests in flight (share_fs
--stats). Messages that a run without a limit does not give (at the
default threads, on the same place) are listed below the tables. --compare adds another build, run after this one in
each turn.

Usage: limits.py --cli PATH [--compare PATH] [--share-fs PATH]
                 [--tree DIR] [--word W] [--threads 1,2,8,64,default]
                 [--local-limits none,v131072,...] [--share-limits n16,n32,u4]
                 [--round-trip-ms MS] [--mbit N] [--user NAME] [--timeout S]
A limit is none, vKIB, nCOUNT or uCOUNT; --share-limits "" leaves the share out.
"""
import argparse
import collections
import os
import pwd
import subprocess
import sys
import tempfile
import time

from share import Mount

THROWAWAY_USER = "textsearch-limits"
FLAGS = {"v": "-v", "n": "-n", "u": "-u"}


def limit_words(limit):
    return "no limit" if limit == "none" else f"ulimit {FLAGS[limit[0]]} {limit[1:]}"


def check_limit(limit):
    if limit == "none":
        return
    if limit[:1] not in FLAGS or not limit[1:].isdigit():
        raise SystemExit(f"limits.py: {limit!r} is not a limit (none, v131072, n16, u4, ...)")


class Runner:
    """Runs a command as the unprivileged user under one limit, ended at the timeout."""

    def __init__(self, user, timeout):
        self.user = user
        self.timeout = timeout

    def command(self, limit, command):
        shell = 'exec "$@"' if limit == "none" else f'ulimit {FLAGS[limit[0]]} {limit[1:]} && exec "$@"'
        prefix = ["timeout", "-k", "5", f"{self.timeout:g}"]
        if self.user is not None:
            prefix += ["setpriv", f"--reuid={self.user.pw_uid}", f"--regid={self.user.pw_gid}", "--clear-groups", "--"]
        return prefix + ["bash", "-c", shell, "limits"] + command

    def run(self, limit, command):
        """Exit status (or what ended it), stdout, stderr and wall seconds."""
        start = time.perf_counter()
        done = subprocess.run(self.command(limit, command), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=dict(os.environ, LC_ALL="C"), timeout=self.timeout + 60)
        seconds = time.perf_counter() - start
        if done.returncode == 124:
            status = f"ended at {self.timeout:g} s"
        elif done.returncode < 0:
            status = f"killed by signal {-done.returncode}"
        elif done.returncode > 128:
            status = f"killed by signal {done.returncode - 128}"
        else:
            status = str(done.returncode)
        return status, done.stdout, done.stderr, seconds


def most_in_flight(told):
    """The most requests in flight, from what share_fs wrote."""
    return told.split("most in flight ")[1].split(",")[0] if "most in flight " in told else "?"


def reasons(stderr):
    """Each stderr line's reason (what follows its last ": "), counted."""
    told = collections.Counter()
    for line in stderr.decode(errors="replace").splitlines():
        told[line.rsplit(": ", 1)[-1]] += 1
    return told


def hit_count(listed):
    return len([line for line in listed.split(b"\n") if line])


def make_user():
    """The throwaway user, made if missing; whether this call made it."""
    try:
        return pwd.getpwnam(THROWAWAY_USER), False
    except KeyError:
        pass
    subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                    "--shell", "/usr/sbin/nologin", THROWAWAY_USER], check=True)
    return pwd.getpwnam(THROWAWAY_USER), True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--compare", help="another build of textsearch-cli, run beside this one")
    parser.add_argument("--share-fs", help="bench/share_fs, for the runs on a share")
    parser.add_argument("--tree", default="/usr/include")
    parser.add_argument("--word", default="Mersenne")
    parser.add_argument("--threads", default="1,2,8,64,default")
    parser.add_argument("--local-limits", default="none,v131072,v262144,v524288,n16,n32,u4")
    parser.add_argument("--share-limits", default="n16,n32,u4")
    parser.add_argument("--round-trip-ms", type=float, default=2)
    parser.add_argument("--mbit", type=float, default=1000)
    parser.add_argument("--user", help="the unprivileged user the runs are made as (run as root)")
    parser.add_argument("--timeout", type=float, default=200, help="seconds a run may take")
    args = parser.parse_args()

    tree = os.path.realpath(args.tree)
    threads = args.threads.split(",")
    if "1" not in threads:
        threads.insert(0, "1")  # each list is set against -j1's under the same limit
    local_limits = [limit for limit in args.local_limits.split(",") if limit]
    share_limits = [limit for limit in args.share_limits.split(",") if limit]
    for limit in local_limits + share_limits:
        check_limit(limit)
    if share_limits and not args.share_fs:
        parser.error("the runs on a share need --share-fs PATH (or --share-limits '')")
    builds = {"textsearch-cli": os.path.abspath(args.cli)}
    if args.compare:
        builds["compared"] = os.path.abspath(args.compare)

    made_user = False
    user = None
    if os.geteuid() == 0:
        if args.user:
            user = pwd.getpwnam(args.user)
        else:
            user, made_user = make_user()
        if user.pw_uid == 0:
            raise SystemExit("limits.py: the runs must be an unprivileged user's (root is exempt from -u)")
    elif args.user:
        raise SystemExit("limits.py: --user needs root")
    runner = Runner(user, args.timeout)
    who = user.pw_name if user else pwd.getpwuid(os.geteuid()).pw_name

    try:
        for path in builds.values():
            status, _, _, _ = runner.run("none", ["test", "-x", path, "-a", "-r", tree])
            if status != "0":
                raise SystemExit(f"limits.py: {who} cannot run {path} or read {tree}")
        # The list without a limit, local, at the default threads: the one every list should be.
        # And what a run without a limit says, locally and on the share.
        unlimited = {}
        usual = {"local": set(), "share": set()}
        for build, path in builds.items():
            _, listed, stderr, _ = runner.run("none", [path, tree, "*.*", args.word])
            unlimited[build] = listed.replace(tree.encode(), b"TREE")
            usual["local"] |= set(reasons(stderr))
            if share_limits:
                mount = Mount(args.share_fs, tree, args.round_trip_ms, args.mbit, user is not None)
                try:
                    _, _, stderr, _ = runner.run("none", [path, mount.point, "*.*", args.word])
                finally:
                    mount.close()
                usual["share"] |= set(reasons(stderr))

        plans = [("local", limit) for limit in local_limits] + [("share", limit) for limit in share_limits]
        rows = {build: [] for build in builds}
        unusual = []
        for where, limit in plans:
            first_lists = {}
            for count in threads:
                for build, path in builds.items():
                    mount = None
                    if where == "share":
                        mount = Mount(args.share_fs, tree, args.round_trip_ms, args.mbit, user is not None)
                    place = mount.point if mount else tree
                    command = [path] + ([] if count == "default" else [f"-j{count}"]) + [place, "*.*", args.word]
                    try:
                        status, listed, stderr, seconds = runner.run(limit, command)
                    finally:
                        in_flight = most_in_flight(mount.close()) if mount else ""
                    listed = listed.replace(place.encode(), b"TREE")
                    if count == "1":
                        first_lists[build] = listed
                    same_as_one = "" if count == "1" else ("yes" if listed == first_lists.get(build) else "NO")
                    same_as_unlimited = "yes" if listed == unlimited[build] else "NO"
                    told = reasons(stderr)
                    rows[build].append((where, limit, count, status, hit_count(listed), sum(told.values()),
                                        same_as_one, same_as_unlimited, seconds, in_flight))
                    odd = {reason: times for reason, times in told.items() if reason not in usual[where]}
                    if odd:
                        said = "; ".join(f"{reason!r} x{times}" for reason, times in sorted(odd.items()))
                        unusual.append(f"{build}, {where}, {limit_words(limit)}, "
                                       f"{'default' if count == 'default' else '-j' + count}: {said}")
            print(f"done: {where}, {limit_words(limit)}", file=sys.stderr)
    finally:
        if made_user:
            subprocess.run(["userdel", THROWAWAY_USER], check=False)

    print(f"The search under limits, as {who}, on {tree} ({args.word!r}) and on a share of it "
          f"(share_fs, {args.round_trip_ms:g} ms, {args.mbit:g} Mbit/s, a fresh mount each run); "
          f"each run ended after {args.timeout:g} s.")
    for build, path in builds.items():
        print()
        print(f"{build}: {path} (without a limit: {hit_count(unlimited[build])} hits)")
        print()
        print("| where | limit | threads | exit | hits | stderr lines | = -j1 | = no limit | time | most in flight |")
        print("|---|---|---|---|---|---|---|---|---|---|")
        for where, limit, count, status, hits, lines, same_one, same_all, seconds, in_flight in rows[build]:
            name = "default" if count == "default" else f"-j{count}"
            print(f"| {where} | {limit_words(limit)} | {name} | {status} | {hits} | {lines} | {same_one or '-'} | "
                  f"{same_all} | {seconds:.2f} s | {in_flight or '-'} |")
    print()
    if unusual:
        print("Messages a run without a limit does not give:")
        print("\n".join(f"- {line}" for line in unusual))
    else:
        print("No run said anything a run without a limit does not say.")


if __name__ == "__main__":
    main()
