#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it.

Libraries link downward only; a file may include headers of its own folder and of the
folders below it. tests/ and bench/ may include anything.
"""
import re
import subprocess
import sys
from pathlib import Path

LEVELS = ["platform", "data", "controls", "forms", "validation", "versioning", "login",
          "recordforms", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def tracked_sources(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "*.h", "*.cpp"],
                         capture_output=True, text=True, check=True).stdout
    return [root / line for line in out.splitlines()]


def main():
    root = Path(__file__).resolve().parent.parent
    rank = {name: i for i, name in enumerate(LEVELS)}
    faults = []
    for path in tracked_sources(root):
        folder = path.relative_to(root).parts[0]
        if folder not in rank:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1).split("/")[0]
            if target in rank and rank[target] > rank[folder]:
                faults.append(f"{path.relative_to(root)}:{number}: {folder}/ includes "
                              f"{match.group(1)} from a library above it")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
