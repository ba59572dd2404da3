"""Reads a statistics JSON document with Python's own reader and prints what
the export test checks: the top-level members in document order (a reader
keeping every pair sees "histograms" twice), what the first and the last of
them hold, and per record its structure and the number of its samples."""
import json
import sys


def pairs(items):
    return items


with open(sys.argv[1], encoding="utf-8") as document:
    top = json.load(document, object_pairs_hook=pairs)

print("members " + ",".join(key for key, _ in top))
first, last = top[0], top[-1]
print("first " + first[0] + "=" + json.dumps(first[1]))
print("last " + last[0] + " records=" + str(len(last[1])))
for record in last[1]:
    structure = dict(dict(record)["structure"])
    samples = dict(record)["cumulative"]
    print("record " + structure["name"] + " id=" + structure["id"] + " color=" + structure["color"] +
          " volume=" + structure["volume"] + " samples=" + str(len(samples)) + " last=" + samples[-1])
