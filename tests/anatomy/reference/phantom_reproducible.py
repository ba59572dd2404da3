#!/usr/bin/env python3
"""Runs the phantom generator's tiny profile twice into fresh folders and
fails unless both hold the same files with the same bytes; then runs it a
third time into the first folder and fails unless the stamp skips the work.

Usage: phantom_reproducible.py PHANTOM_PY
"""

import hashlib
import os
import subprocess
import sys
import tempfile


def checksums(folder):
    sums = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as file:
                sums[os.path.relpath(path, folder)] = hashlib.sha256(file.read()).hexdigest()
    return sums


def generate(phantom, out):
    return subprocess.run([sys.executable, phantom, "--profile", "tiny", "--out", out],
                          check=True, capture_output=True, text=True).stdout


def main(phantom):
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        generate(phantom, first)
        generate(phantom, second)
        a, b = checksums(first), checksums(second)
        if a != b:
            differing = sorted(name for name in set(a) | set(b) if a.get(name) != b.get(name))
            print("runs differ in: " + ", ".join(differing))
            return 1
        before = {name: os.stat(os.path.join(first, name)).st_mtime_ns for name in a}
        said = generate(phantom, first)
        after = {name: os.stat(os.path.join(first, name)).st_mtime_ns for name in a}
        if "up to date" not in said or before != after:
            print("a run over an up-to-date folder wrote files again: " + said)
            return 1
        print("%d files, byte-identical across runs; the stamp skipped the third run" % len(a))
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
