#!/usr/bin/env python3
"""Fails when a test the suite registers has a name that cannot be typed.

A parameterised test whose parameter has neither a name generator nor a
PrintTo is named by GoogleTest with a dump of its bytes ("80-byte object
<0A-00 ...>"), which ctest -R cannot select by its exact name. The check lists
the tests as CTest does and reports each such name.

Usage: check_test_names.py CTEST BUILD_DIR
"""
import re
import subprocess
import sys

BYTE_DUMP = re.compile(r'-byte object')
LISTED = re.compile(r'^\s*Test\s+#\d+:\s+(.*\S)\s*$')


def unreadable_names(listing):
    names = [m.group(1) for m in map(LISTED.match, listing.splitlines()) if m]
    return names, [name for name in names if BYTE_DUMP.search(name)]


def main(argv):
    if len(argv) != 2:
        print(__doc__)
        return 2
    ctest, build_dir = argv
    listing = subprocess.run([ctest, '-N', '--test-dir', build_dir], capture_output=True, text=True)
    if listing.returncode != 0:
        print(listing.stdout + listing.stderr)
        print('ctest -N failed')
        return 1
    names, bad = unreadable_names(listing.stdout)
    for name in bad:
        print(name)
    print(f'{len(bad)} of {len(names)} test names are byte dumps')
    # The listing holds every test program's tests; far fewer means a
    # program could not list its tests, and its names went unchecked.
    if len(names) < 1000:
        print('too few tests listed to have checked the suite')
        return 1
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
