#!/usr/bin/env python3
"""Checks the user's guide against its pictures: every picture the guide
names exists beside it, and every section (a "## " heading) names at least
one. Usage: check_guide_pictures.py GUIDE.md; exits non-zero with the faults."""
import os
import re
import sys

PICTURE = re.compile(r"!\[[^\]]*\]\(([^)\s]+)\)")


def faults(guide_path):
    folder = os.path.dirname(os.path.abspath(guide_path))
    with open(guide_path, encoding="utf-8") as guide:
        text = guide.read()
    found = []
    sections = re.split(r"^## +", text, flags=re.MULTILINE)
    if len(sections) < 2:
        found.append("the guide has no sections")
    for section in sections[1:]:
        title = section.splitlines()[0].strip()
        named = PICTURE.findall(section)
        if not named:
            found.append("section '%s' names no picture" % title)
        for path in named:
            if not os.path.isfile(os.path.join(folder, path)):
                found.append("section '%s' names %s, which is missing" % (title, path))
    # Pictures above the first section count too.
    for path in PICTURE.findall(sections[0]):
        if not os.path.isfile(os.path.join(folder, path)):
            found.append("the introduction names %s, which is missing" % path)
    return found


def main(args):
    if len(args) != 1:
        sys.exit(__doc__)
    found = faults(args[0])
    for fault in found:
        print(fault)
    print("%d fault(s) in %s" % (len(found), args[0]))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
