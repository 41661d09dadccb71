#!/usr/bin/env python3
"""Fails when a C or C++ source of the repository differs from what clang-format makes of it.

The layout is the one in .clang-format; the check runs Debian's clang-format over every tracked
source in parallel batches and names each file that it would change, with the first of its
findings.

    check_format.py [ROOT]          check the tree under ROOT (default: the repository)
    check_format.py --fix [ROOT]    rewrite the files that differ instead
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl")
# Folders that hold no sources of ours: build trees and anything a tool writes beside them.
SKIPPED = ("build", ".git")


def sources(root):
    """Tracked sources when the tree is a checkout, otherwise every source outside the build trees."""
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True, check=True).stdout
        names = [n for n in listed.decode().split("\0") if n]
    except (OSError, subprocess.CalledProcessError):
        names = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in SKIPPED and not d.startswith("build")]
            names += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(n for n in names if n.endswith(SUFFIXES))


def check(tool, root, batch, fix):
    args = [tool, "--style=file"] + (["-i"] if fix else ["--dry-run", "--Werror"])
    done = subprocess.run(args + batch, cwd=root, capture_output=True, text=True)
    if fix:
        return [(name, done.stderr) for name in batch] if done.returncode else []
    failing = []
    for name in batch:
        marker = name + ":"
        at = done.stderr.find(marker)
        if at == 0 or (at > 0 and done.stderr[at - 1] == "\n"):
            first = done.stderr[at:].split("\n", 3)[:3]
            failing.append((name, "\n".join(first)))
    if done.returncode and not failing:
        failing.append((batch[0], done.stderr.strip() or "clang-format failed"))
    return failing


def main(argv):
    fix = "--fix" in argv
    rest = [a for a in argv if a != "--fix"]
    root = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), ".."))
    tool = shutil.which("clang-format")
    if tool is None:
        print("clang-format is not installed (Debian's clang-format package)", file=sys.stderr)
        return 2
    names = sources(root)
    batches = [names[i:i + 40] for i in range(0, len(names), 40)]
    failing = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for found in pool.map(lambda b: check(tool, root, b, fix), batches):
            failing += found
    for name, finding in failing:
        print(finding if finding.startswith(name) else f"{name}: {finding}")
    if failing:
        verb = "could not be rewritten" if fix else "differ from .clang-format"
        print(f"{len(failing)} of {len(names)} files {verb}; scripts/check_format.py --fix rewrites them",
              file=sys.stderr)
        return 1
    print(f"{len(names)} files keep the layout of .clang-format")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
