#!/usr/bin/env python3
"""An independent writer and reader of the viewer's volume cache files.

A cache file is fifteen packed little-endian fields: version (int32), name
and content hash (each int32 length + 1, int32 length, the bytes, one NUL),
dimensions (3 x int32), spacing and three stored triples (3 x double each),
the voxel block (int32 compressed size, -1 when compression failed; uint32
uncompressed size; the zlib stream of the float32 voxels at level 9), pixel
type, pixel format, internal format (uint32 each), level count (int32),
data-value minimum and maximum (double). Written with `struct` and `zlib`
only; nothing is shared with the C++ implementation.

Commands:
  write FILE   fields as JSON on stdin (see FIELDS for names and defaults);
               prints the byte offset at which each field ends, one per line
  read FILE    prints one "name value..." line per field; doubles as
               float.hex(), voxels as the hex of their bytes

Extra keys for write: "block" is "deflate" (default), "failed" (size -1 and
no data), "short" (the stream of only the first half of the voxels) or
"raw" with "block_hex" (any bytes after the two sizes, sizes given by
"compressed_size" and "uncompressed_size").
"""

import json
import struct
import sys
import zlib

FIELDS = {
    "version": 1,
    "name": "",
    "hash": "",
    "dims": [1, 1, 1],
    "spacing": [1.0, 1.0, 1.0],
    "triples": [[0.0, 0.0, 0.0], [0.0, 0.0, 0.0], [1.0, 1.0, 1.0]],
    "voxels": None,  # float list; zeros of the dimensions' count when missing
    "pixel_type": 0x1406,  # GL_FLOAT
    "pixel_format": 0x1903,  # GL_RED
    "internal_format": 0x822E,  # GL_R32F
    "levels": 1,
    "min": 0.0,
    "max": 1.0,
}


def string_form(text):
    data = text.encode("latin-1")
    return struct.pack("<ii", len(data) + 1, len(data)) + data + b"\0"


def voxel_block(fields, voxels):
    raw = struct.pack("<%df" % len(voxels), *voxels)
    kind = fields.get("block", "deflate")
    if kind == "failed":
        return struct.pack("<iI", -1, len(raw))
    if kind == "short":
        raw = raw[: len(raw) // 2]
    if kind == "raw":
        data = bytes.fromhex(fields["block_hex"])
        return struct.pack("<iI", fields["compressed_size"], fields["uncompressed_size"]) + data
    data = zlib.compress(raw, 9)
    return struct.pack("<iI", len(data), len(raw)) + data


def build(fields):
    f = dict(FIELDS)
    f.update(fields)
    count = max(f["dims"][0], 0) * max(f["dims"][1], 0) * max(f["dims"][2], 0)
    voxels = f["voxels"] if f["voxels"] is not None else [0.0] * count
    parts = [
        struct.pack("<i", f["version"]),
        string_form(f["name"]),
        string_form(f["hash"]),
        struct.pack("<3i", *f["dims"]),
        struct.pack("<3d", *f["spacing"]),
    ]
    parts += [struct.pack("<3d", *triple) for triple in f["triples"]]
    parts += [
        voxel_block(f, voxels),
        struct.pack("<I", f["pixel_type"]),
        struct.pack("<I", f["pixel_format"]),
        struct.pack("<I", f["internal_format"]),
        struct.pack("<i", f["levels"]),
        struct.pack("<d", f["min"]),
        struct.pack("<d", f["max"]),
    ]
    return parts


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("file ends inside a field at byte %d" % self.at)
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values

    def string(self):
        _, length = self.take("<ii")
        text = self.data[self.at : self.at + length]
        self.at += length + 1
        return text.decode("latin-1")


def read(path):
    with open(path, "rb") as f:
        r = Reader(f.read())
    lines = ["version %d" % r.take("<i")]
    lines.append("name " + r.string().encode("latin-1").hex())
    lines.append("hash " + r.string())
    lines.append("dims %d %d %d" % r.take("<3i"))
    lines.append("spacing " + " ".join(v.hex() for v in r.take("<3d")))
    for i in range(3):
        lines.append("triple%d " % (i + 1) + " ".join(v.hex() for v in r.take("<3d")))
    compressed, uncompressed = r.take("<iI")
    voxels = b""
    if compressed > 0:
        voxels = zlib.decompress(r.data[r.at : r.at + compressed])
        r.at += compressed
    lines.append("block %d %d" % (compressed, uncompressed))
    lines.append("voxels " + voxels.hex())
    lines.append("formats %d %d %d" % r.take("<3I"))
    lines.append("levels %d" % r.take("<i"))
    lines.append("range " + " ".join(v.hex() for v in r.take("<2d")))
    if r.at != len(r.data):
        raise ValueError("%d bytes after the last field" % (len(r.data) - r.at))
    return lines


def main():
    command, path = sys.argv[1], sys.argv[2]
    if command == "write":
        parts = build(json.load(sys.stdin))
        with open(path, "wb") as f:
            f.write(b"".join(parts))
        end = 0
        for part in parts:
            end += len(part)
            print(end)
    elif command == "read":
        print("\n".join(read(path)))
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
