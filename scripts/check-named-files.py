#!/usr/bin/env python3
"""Fails unless every file the README and the AppStream metadata name is in git.

The README's links and pictures, and every path in backticks that starts at a
top-level entry of the repository (outside build/, which the build makes),
must be files or folders that `git ls-files` lists; each screenshot the
metadata names must be a picture in docs/ that git holds.
"""
import pathlib
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

root = pathlib.Path(__file__).resolve().parent.parent
tracked = set(subprocess.run(["git", "ls-files"], cwd=root, check=True, capture_output=True,
                             text=True).stdout.splitlines())
folders = {str(parent) for name in tracked for parent in pathlib.PurePosixPath(name).parents} - {"."}
top_level = {name.split("/", 1)[0] for name in tracked}
missing = []


def require(named, where):
    if named.rstrip("/") not in tracked | folders:
        missing.append(f"{where} names {named}, which git does not hold")


readme = (root / "README.md").read_text(encoding="utf-8")
for target in re.findall(r"\]\(([^)\s]+)\)", readme):
    if not re.match(r"^[a-z]+:|^#", target):
        require(target.split("#", 1)[0], "README.md")
for quoted in re.findall(r"`([^`\s]+)`", readme):
    if re.fullmatch(r"[\w.-]+(/[\w.-]+)+/?", quoted):
        first = quoted.split("/", 1)[0]
        if first in top_level and first != "build":
            require(quoted, "README.md")

for metainfo in root.glob("packaging/*.metainfo.xml"):
    for image in ElementTree.parse(metainfo).iter("image"):
        require("docs/" + image.text.strip().rsplit("/", 1)[-1], metainfo.relative_to(root))

if missing:
    print("\n".join(missing), file=sys.stderr)
    sys.exit(1)
