#!/usr/bin/env python3
"""The guide's picture check on small guides: a missing picture and a
section without one are each reported; a whole guide passes."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_guide_pictures.py")

CASES = [
    # (name, guide text, pictures present, expected exit code, text the report holds)
    ("whole", "# G\n## One\n![a](pictures/a.png)\n## Two\n![b](pictures/b.png)\n", ["a.png", "b.png"], 0, "0 fault"),
    ("missing picture", "# G\n## One\n![a](pictures/a.png)\n## Two\n![b](pictures/b.png)\n", ["a.png"], 1,
     "section 'Two' names pictures/b.png, which is missing"),
    ("section without picture", "# G\n## One\n![a](pictures/a.png)\n## Two\nwords only\n", ["a.png"], 1,
     "section 'Two' names no picture"),
    ("no sections", "# G\nwords only\n", [], 1, "the guide has no sections"),
    ("a link is no picture", "# G\n## One\n[a](pictures/a.png)\n", ["a.png"], 1, "section 'One' names no picture"),
]


def main():
    failed = 0
    for name, text, present, code, expected in CASES:
        with tempfile.TemporaryDirectory() as folder:
            os.makedirs(os.path.join(folder, "pictures"))
            for picture in present:
                open(os.path.join(folder, "pictures", picture), "wb").close()
            guide = os.path.join(folder, "guide.md")
            with open(guide, "w", encoding="utf-8") as out:
                out.write(text)
            run = subprocess.run([sys.executable, CHECK, guide], capture_output=True, text=True)
            if run.returncode != code or expected not in run.stdout:
                failed += 1
                print("FAILED %s: exit %d, output:\n%s" % (name, run.returncode, run.stdout))
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
