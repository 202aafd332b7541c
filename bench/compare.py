#!/usr/bin/env python3
"""Times textsearch-cli against grep, ripgrep and ugrep on the same warm trees.

Each case runs every tool --repeat times; the table shows the median wall
time, the ratio tool/textsearch-cli at its default threads (above 1: slower
than textsearch-cli) and the peak resident memory (from /usr/bin/time); a
second table sets one thread against the default. The hit list at the
default threads must equal the one-thread list byte for byte. Where an ASCII word is
looked for, textsearch-cli's hits are checked against grep's; files that
hold a NUL byte (text ends there for textsearch) and files that are links
or lie beyond a folder link (grep -r follows neither) may differ and are set
apart. The tools take turns, so that drift in the machine's speed touches
them all alike.

Usage: compare.py --cli PATH --corpus DIR [--repeat N] [--no-real-trees]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_corpus  # noqa: E402  (the planted words)

TOOLS = ("textsearch-cli", "textsearch-cli -j1", "grep -r", "rg -j1", "rg", "ugrep")


def command_lines(cli, tree, word, ignore_case=False, gbk=False, utf8=False):
    """The command of each tool for one case; None where a tool has no equivalent."""
    text = word.encode("gbk") if gbk else word.encode("utf-8")
    i = ["-i"] if ignore_case else []
    ours = [cli] + i + (["--code-page", "936"] if gbk else []) + (["-u"] if utf8 else []) + [tree, "*.*", word]
    rg_encoding = ["-E", "gbk"] if gbk else []
    return {
        "textsearch-cli": ours,
        "textsearch-cli -j1": [cli, "-j1"] + ours[1:],
        "grep -r": ["grep", "-rlF"] + i + [text, tree],
        "rg -j1": ["rg", "-l", "-F", "-uuu", "-j1"] + i + rg_encoding + [word, tree],
        "rg": ["rg", "-l", "-F", "-uuu"] + i + rg_encoding + [word, tree],
        "ugrep": ["ugrep", "-rlF"] + (["-U"] if gbk else []) + i + [text, tree],
    }


def run_once(command):
    """Wall seconds, peak KB and stdout of one run."""
    with tempfile.NamedTemporaryFile("r") as memory:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory.name] + command,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              env=dict(os.environ, LC_ALL="C"))
        seconds = time.perf_counter() - start
        peak = int(memory.read().strip().splitlines()[-1])
    # 2: some file or folder could not be read (a dangling link, say), which
    # every tool reports in its own way; the hits still count.
    if done.returncode not in (0, 1, 2):
        raise SystemExit(f"{command[0]} failed with {done.returncode}: {command}")
    return seconds, peak, done.stdout


def holds_nul(path):
    try:
        with open(path, "rb") as f:
            while True:
                block = f.read(1 << 20)
                if not block:
                    return False
                if b"\0" in block:
                    return True
    except OSError:
        return False


def through_link(path):
    return os.path.realpath(path) != os.path.abspath(path)


def agreement(ours, grep):
    mine = set(ours.split(b"\n")) - {b""}
    theirs = set(grep.split(b"\n")) - {b""}
    differing = sorted(mine ^ theirs)
    explained = {"NUL byte": 0, "link": 0}
    unexplained = []
    for path in differing:
        name = os.fsdecode(path)
        if through_link(name):
            explained["link"] += 1
        elif holds_nul(name):
            explained["NUL byte"] += 1
        else:
            unexplained.append(name)
    same = len(mine & theirs)
    note = ", ".join(f"{count} with a {reason}" for reason, count in explained.items() if count)
    if unexplained:
        return f"DISAGREE: {same} common hits, {len(unexplained)} unexplained, e.g. {unexplained[:3]}", False
    return f"agree: {same} common hits" + (f"; set apart: {note}" if note else ""), True


def tree_bytes(tree):
    total = 0
    for folder, _, files in os.walk(tree):
        for name in files:
            try:
                total += os.lstat(os.path.join(folder, name)).st_size
            except OSError:
                pass
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--no-real-trees", action="store_true")
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    corpus = os.path.abspath(args.corpus)

    cases = [
        ("rare ASCII word", corpus, make_corpus.RARE_WORD, {}, True),
        ("common ASCII word", corpus, make_corpus.COMMON_WORD, {}, True),
        ("ASCII word, -i", corpus, make_corpus.CASED_WORD.lower(), {"ignore_case": True}, True),
        ("Chinese word, GBK (cp 936)", corpus, make_corpus.CHINESE_WORD, {"gbk": True}, False),
        ("Chinese word, -u", corpus, make_corpus.CHINESE_WORD, {"utf8": True}, False),
    ]
    if not args.no_real_trees:
        cases += [
            ("/usr/include, rare word", "/usr/include", "xylophage_quartz", {}, True),
            ("/usr/include, common word", "/usr/include", "deprecated", {}, True),
            ("/usr/share, rare word", "/usr/share", "xylophage_quartz", {}, True),
        ]

    sizes = {}
    rows = []
    checks = []
    all_agree = True
    for title, tree, word, options, comparable in cases:
        if tree not in sizes:
            sizes[tree] = tree_bytes(tree)
        commands = command_lines(cli, tree, word, **options)
        for command in commands.values():  # warm the tree and the programs
            run_once(command)
        times = {tool: [] for tool in commands}
        peaks = {tool: [] for tool in commands}
        outputs = {}
        for _ in range(args.repeat):
            for tool, command in commands.items():
                seconds, peak, outputs[tool] = run_once(command)
                times[tool].append(seconds)
                peaks[tool].append(peak)
        figures = {tool: (statistics.median(times[tool]), max(peaks[tool])) for tool in commands}
        rows.append((title, tree, figures))
        hits = len([line for line in outputs["textsearch-cli"].split(b"\n") if line])
        # Threads must change nothing of the list, not even its order.
        same_list = outputs["textsearch-cli"] == outputs["textsearch-cli -j1"]
        all_agree = all_agree and same_list
        checks.append(f"- {title}: the list at the default threads is "
                      + ("byte for byte the one-thread list" if same_list else "NOT the one-thread list"))
        if comparable:
            text, agreed = agreement(outputs["textsearch-cli"], outputs["grep -r"])
            all_agree = all_agree and agreed
            checks.append(f"- {title}: {hits} hits; hit list vs grep -r: {text}")
        else:
            checks.append(f"- {title}: {hits} hits")
        print(f"done: {title}", file=sys.stderr)

    print(f"Median wall time of {args.repeat} warm runs; in brackets the time relative to textsearch-cli.")
    print()
    print("| case | " + " | ".join(TOOLS) + " | textsearch-cli GB/s |")
    print("|---" * (len(TOOLS) + 2) + "|")
    for title, tree, figures in rows:
        ours = figures["textsearch-cli"][0]
        cells = [f"{ours:.3f} s"]
        for tool in TOOLS[1:]:
            seconds = figures[tool][0]
            cells.append(f"{seconds:.3f} s ({seconds / ours:.2f}x)")
        print(f"| {title} | " + " | ".join(cells) + f" | {sizes[tree] / ours / 1e9:.2f} |")
    print()
    print("Peak resident memory (MB):")
    print()
    print("| case | " + " | ".join(TOOLS) + " |")
    print("|---" * (len(TOOLS) + 1) + "|")
    for title, tree, figures in rows:
        print(f"| {title} | " + " | ".join(f"{figures[tool][1] / 1024:.1f}" for tool in TOOLS) + " |")
    print()
    print(f"Scaling on {os.cpu_count()} cores: one thread against the default; the rate of the one-thread search:")
    print()
    print("| case | -j1 | default | speed-up | -j1 GB/s |")
    print("|---|---|---|---|---|")
    for title, tree, figures in rows:
        one, many = figures["textsearch-cli -j1"][0], figures["textsearch-cli"][0]
        print(f"| {title} | {one:.3f} s | {many:.3f} s | {one / many:.2f}x | {sizes[tree] / one / 1e9:.2f} |")
    print()
    for tree, size in sizes.items():
        print(f"Tree {tree}: {size / 1e9:.2f} GB of file text")
    print("\n".join(checks))
    if not all_agree:
        sys.exit(1)


if __name__ == "__main__":
    main()
