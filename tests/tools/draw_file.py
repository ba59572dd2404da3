#!/usr/bin/env python3
"""An independent reader and writer of ".draw" drawing files.

A drawing file is a little-endian int32 L (the length of the XML text with
its terminating zero byte), then a zlib stream of the text followed by two
zero bytes. Nothing here is shared with the C++ code: zlib and
xml.etree.ElementTree from Python's library.

  draw_file.py read FILE
      Prints "length L", "inflated N" (bytes of the zlib stream), "ends
      nul nul" when the inflated bytes are the text, one zero and one more
      zero with L = text length + 1 (else "ends wrong"), "declaration
      yes|no", "lines N" (text lines), then one line per element in document order: two blanks per
      depth, the tag and its attributes as name=value in file order.
      Exits with 1 when the file is no drawing file.

  draw_file.py write FILE
      Writes the XML text given on stdin as a drawing file.
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib


def outline(element, depth, out):
    attributes = "".join(" %s=%s" % (name, value) for name, value in element.attrib.items())
    out.append("  " * depth + element.tag + attributes)
    for child in element:
        outline(child, depth + 1, out)


def read(path):
    with open(path, "rb") as handle:
        data = handle.read()
    if len(data) < 4:
        print("error short file")
        return 1
    (length,) = struct.unpack("<i", data[:4])
    try:
        inflated = zlib.decompress(data[4:])
    except zlib.error as error:
        print("error %s" % error)
        return 1
    text = inflated.split(b"\0", 1)[0]
    good_end = inflated == text + b"\0\0" and length == len(text) + 1
    out = ["length %d" % length, "inflated %d" % len(inflated), "ends %s" % ("nul nul" if good_end else "wrong"),
           "declaration %s" % ("yes" if text.lstrip().startswith(b"<?xml") else "no"),
           "lines %d" % len(text.splitlines())]
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        print("error %s" % error)
        return 1
    outline(root, 0, out)
    print("\n".join(out))
    return 0


def write(path):
    text = sys.stdin.buffer.read()
    with open(path, "wb") as handle:
        handle.write(struct.pack("<i", len(text) + 1))
        handle.write(zlib.compress(text + b"\0\0", 9))
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("read", "write"):
        print(__doc__)
        return 2
    return read(sys.argv[2]) if sys.argv[1] == "read" else write(sys.argv[2])


if __name__ == "__main__":
    sys.exit(main())
