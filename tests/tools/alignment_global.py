"""Independent reader of a scene alignment document's scan placement.

Prints the "Translate" of "Scans"/"Global" as four numbers, "%.4f", one line.
"""
import sys
import xml.etree.ElementTree as ET


def main(path):
    with open(path, encoding="utf-8") as f:
        # The document has three top-level elements: wrap them to parse.
        root = ET.fromstring("<Wrap>" + f.read() + "</Wrap>")
    translate = root.find("Scans").find("Global").get("Translate")
    print(" ".join("%.4f" % float(v) for v in translate.split("\\")))


if __name__ == "__main__":
    main(sys.argv[1])
