#!/usr/bin/env python3
"""Fails unless every finding of the default profile names its structure's
side at most once: a paired structure's sentence carries the report's side
placeholder in place of the side its own name starts with, and an unpaired
one's carries none.

Usage: phantom_findings.py PHANTOM_FOLDER
"""

import os
import sys

PLACEHOLDER = "%LeftRightUpDownSideways"


def main():
    sys.path.insert(0, sys.argv[1])
    import anatomy

    profile = anatomy.default()
    by_uid = {x.uid: x for x in profile.structures}
    faults = []
    for phrase in profile.phrases:
        uid, text = phrase[0], phrase[3]
        structure = by_uid.get(uid)
        if structure is None:
            continue
        for side in ("left", "right"):
            said = text.replace(PLACEHOLDER, side).lower()
            if (side + " " + side) in said:
                faults.append("%s: %r says the side twice" % (structure.name, text))
        if structure.paired != (PLACEHOLDER in text):
            faults.append("%s (paired: %s): %r" % (structure.name, structure.paired, text))
    paired = sum(1 for x in profile.structures if x.paired)
    if paired == 0:
        faults.append("the default profile has no paired structure to check")
    for fault in faults:
        print(fault)
    print("%d findings, %d of paired structures" % (len(profile.phrases), paired))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
