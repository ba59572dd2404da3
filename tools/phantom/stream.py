"""Little-endian record streams of the reference-data files, written through
the project's independent encrypted-record writer."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "tools"))
import encrypted_records  # noqa: E402  (the project's one writer of these files)

import keys  # noqa: E402


class Stream:
    def __init__(self):
        self.parts = [encrypted_records.MARK]

    def i32(self, value):
        self.parts.append(struct.pack("<i", value))

    def u32(self, value):
        self.parts.append(struct.pack("<I", value))

    def flag(self, value):
        self.parts.append(struct.pack("<B", 1 if value else 0))

    def f64(self, value):
        self.parts.append(struct.pack("<d", value))

    def text(self, value):
        data = value.encode("utf-8") if isinstance(value, str) else value
        self.u32(len(data))
        self.parts.append(data)

    def color(self, rgba):
        self.parts.append(bytes(rgba))

    def int_set(self, values):
        self.u32(len(values))
        for value in values:
            self.i32(value)

    def plain(self):
        return b"".join(self.parts)

    def write(self, path, key_name):
        constant = keys.constants()[key_name]
        encrypted_records.encode_file(path, keys.pass_phrase(constant), keys.salt(constant), self.plain())
