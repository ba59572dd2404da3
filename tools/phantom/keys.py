"""Key material of the reference-data files, read from the one C++ header
that the loaders compile (src/anatomy/reference/ReferenceKeys.h)."""

import codecs
import hashlib
import os
import re

HEADER = os.path.join(os.path.dirname(__file__), "..", "..", "src", "anatomy", "reference", "ReferenceKeys.h")
LITERAL = re.compile(r'inline constexpr char (\w+)Key\[\] = "((?:[^"\\]|\\[tra])*)";')
PASS_PHRASE_LENGTH = 32


def constants():
    """{file stem: constant bytes}, e.g. {"Elements": b"..."}."""
    with open(HEADER, encoding="ascii") as header:
        found = LITERAL.findall(header.read())
    return {name: codecs.decode(text, "unicode_escape").encode("latin-1") for name, text in found}


def pass_phrase(constant):
    return constant[:PASS_PHRASE_LENGTH]


def salt(constant):
    """The salt text: the upper-case SHA-256 digits of the whole constant."""
    return hashlib.sha256(constant).hexdigest().upper().encode("ascii")
