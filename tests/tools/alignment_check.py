"""Independent reader of a scene alignment document.

Prints the element order (top-level elements, then the children of "Scans"),
then for each "Fixed" attribute the inverse of the matrix it holds (the
matrix the writer inverted), sixteen numbers in storage order, "%.4f".
"""
import sys
import xml.etree.ElementTree as ET

import numpy


def main(path):
    with open(path, encoding="utf-8") as f:
        # The document has three top-level elements: wrap them to parse.
        root = ET.fromstring("<Wrap>" + f.read() + "</Wrap>")
    print("top " + " ".join(child.tag for child in root))
    scans = root.find("Scans")
    print("scans " + " ".join(child.tag for child in scans))
    for name in ("Global", "Local"):
        values = [float(v) for v in scans.find(name).get("Fixed").split("\\")]
        # Storage order is column after column: the transpose of a row read.
        matrix = numpy.array(values).reshape(4, 4).T
        inverse = numpy.linalg.inv(matrix)
        print(name + " " + " ".join("%.4f" % v for v in inverse.T.reshape(16)))


if __name__ == "__main__":
    main(sys.argv[1])
