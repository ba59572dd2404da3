#!/usr/bin/env python3
"""An independent reader of the viewer's XML documents.

Parses FILE with xml.etree.ElementTree (nothing shared with the C++ code)
and prints its outline:

  declaration yes|no      whether the file starts with an XML declaration
  lines N                 the number of text lines of the file
  then one line per element in document order: two blanks per depth, the
  tag, and its attributes as name=value in the order the file gives them.

Exits with 1 (and prints the parser's message) when the file is not
well-formed XML.
"""

import sys
import xml.etree.ElementTree as ElementTree


def outline(element, depth, out):
    attributes = "".join(" %s=%s" % (name, value) for name, value in element.attrib.items())
    out.append("  " * depth + element.tag + attributes)
    for child in element:
        outline(child, depth + 1, out)


def main():
    path = sys.argv[1]
    with open(path, "rb") as handle:
        data = handle.read()
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        print("error %s" % error)
        return 1
    out = ["declaration %s" % ("yes" if data.lstrip().startswith(b"<?xml") else "no"),
           "lines %d" % len(data.splitlines())]
    outline(root, 0, out)
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
