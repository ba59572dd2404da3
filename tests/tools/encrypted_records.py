#!/usr/bin/env python3
"""An independent reader and writer of the viewer's encrypted record files.

A file is AES-256-CBC ciphertext (PKCS#7 padding, nothing else stored) of one
zlib stream whose inflated bytes are the mark FF FE followed by raw
little-endian records. Key and IV come from OpenSSL's EVP_BytesToKey with MD5,
2000 iterations and an 8-byte salt folded from the salt text.

Nothing here shares code with the C++ implementation: the key derivation is
written out with hashlib, the cipher is the `cryptography` package (or the
`openssl` command where that package is missing) and compression is zlib.

Commands (pass phrase and salt are given in hex so any bytes pass through a
shell unharmed):
  plain  --pass-hex P --salt-hex S FILE          inflated bytes, mark included, to stdout
  read   --pass-hex P --salt-hex S FILE KIND...  one record per line (see below)
  write  --pass-hex P --salt-hex S FILE          records from stdin, one per line

Record lines: "bool 0|1", "i32 N", "u32 N", "i64 N", "u64 N", "f32 HEXBITS",
"f64 HEXBITS" (the IEEE bit pattern, so NaN and -0 survive), "str HEX" (the
bytes in hex, nothing after "str" for an empty string), "color R G B A",
"raw HEX". For `read`, a KIND is one of the record names or "raw:N" for N raw
bytes.
"""

import argparse
import hashlib
import struct
import subprocess
import sys
import zlib

ITERATIONS = 2000
KEY_LENGTH = 32
IV_LENGTH = 16
MARK = b"\xff\xfe"


class FormatError(Exception):
    pass


def fold_salt(salt):
    """Eight salt bytes: the text repeated to fill 8 bytes, every further
    byte XORed into position i mod 8. An empty text means no salt."""
    if not salt:
        return b""
    folded = bytearray(salt[i % len(salt)] for i in range(8))
    for i in range(8, len(salt)):
        folded[i % 8] ^= salt[i]
    return bytes(folded)


def derive_key_iv(passphrase, salt):
    """EVP_BytesToKey(md5, count) written out: each block hashes the previous
    block, the pass phrase and the salt, then rehashes count - 1 times."""
    salt8 = fold_salt(salt)
    material = b""
    block = b""
    while len(material) < KEY_LENGTH + IV_LENGTH:
        block = hashlib.md5(block + passphrase + salt8).digest()
        for _ in range(ITERATIONS - 1):
            block = hashlib.md5(block).digest()
        material += block
    return material[:KEY_LENGTH], material[KEY_LENGTH:KEY_LENGTH + IV_LENGTH]


def aes_cbc(data, key, iv, encrypt):
    try:
        from cryptography.hazmat.primitives import padding
        from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    except ImportError:
        return aes_cbc_openssl(data, key, iv, encrypt)
    cipher = Cipher(algorithms.AES(key), modes.CBC(iv))
    if encrypt:
        padder = padding.PKCS7(128).padder()
        padded = padder.update(data) + padder.finalize()
        encryptor = cipher.encryptor()
        return encryptor.update(padded) + encryptor.finalize()
    if len(data) == 0 or len(data) % 16:
        raise FormatError("ciphertext is not a whole number of blocks")
    decryptor = cipher.decryptor()
    padded = decryptor.update(data) + decryptor.finalize()
    unpadder = padding.PKCS7(128).unpadder()
    try:
        return unpadder.update(padded) + unpadder.finalize()
    except ValueError as error:
        raise FormatError("bad padding") from error


def aes_cbc_openssl(data, key, iv, encrypt):
    command = ["openssl", "enc", "-aes-256-cbc", "-K", key.hex(), "-iv", iv.hex()]
    if not encrypt:
        command.append("-d")
    result = subprocess.run(command, input=data, capture_output=True)
    if result.returncode != 0:
        raise FormatError("openssl: " + result.stderr.decode(errors="replace").strip())
    return result.stdout


def decode_file(path, passphrase, salt):
    with open(path, "rb") as file:
        ciphertext = file.read()
    key, iv = derive_key_iv(passphrase, salt)
    compressed = aes_cbc(ciphertext, key, iv, encrypt=False)
    inflater = zlib.decompressobj()
    try:
        plain = inflater.decompress(compressed) + inflater.flush()
    except zlib.error as error:
        raise FormatError("zlib: %s" % error) from error
    if not inflater.eof:
        raise FormatError("zlib stream is cut short")
    if inflater.unused_data:
        raise FormatError("bytes after the zlib stream")
    return plain


def encode_file(path, passphrase, salt, plain):
    key, iv = derive_key_iv(passphrase, salt)
    ciphertext = aes_cbc(zlib.compress(plain, zlib.Z_DEFAULT_COMPRESSION), key, iv, encrypt=True)
    with open(path, "wb") as file:
        file.write(ciphertext)


FIXED = {
    "bool": ("<B", None),
    "i32": ("<i", None),
    "u32": ("<I", None),
    "i64": ("<q", None),
    "u64": ("<Q", None),
    "f32": ("<I", "%08x"),
    "f64": ("<Q", "%016x"),
}


class Records:
    def __init__(self, data):
        self.data = data
        self.position = 0

    def take(self, count):
        if self.position + count > len(self.data):
            raise FormatError("records end early")
        chunk = self.data[self.position:self.position + count]
        self.position += count
        return chunk

    def line(self, kind):
        if kind in FIXED:
            layout, bits = FIXED[kind]
            (value,) = struct.unpack(layout, self.take(struct.calcsize(layout)))
            if kind == "bool":
                value = int(value != 0)
            return "%s %s" % (kind, bits % value if bits else value)
        if kind == "str":
            (length,) = struct.unpack("<I", self.take(4))
            return ("str " + self.take(length).hex()).rstrip()
        if kind == "color":
            return "color %d %d %d %d" % tuple(self.take(4))
        if kind.startswith("raw:"):
            return "raw " + self.take(int(kind[4:])).hex()
        raise FormatError("unknown record kind " + kind)


def read_records(plain, kinds):
    if plain[:2] != MARK:
        raise FormatError("byte-order mark is not FF FE")
    records = Records(plain)
    records.position = 2
    lines = [records.line(kind) for kind in kinds]
    if records.position != len(plain):
        raise FormatError("%d bytes after the last record" % (len(plain) - records.position))
    return lines


def encode_record(line):
    kind, _, value = line.strip().partition(" ")
    if kind in FIXED:
        layout, bits = FIXED[kind]
        number = int(value, 16) if bits else int(value)
        return struct.pack(layout, number)
    if kind == "str":
        data = bytes.fromhex(value)
        return struct.pack("<I", len(data)) + data
    if kind == "color":
        return bytes(int(part) for part in value.split())
    if kind == "raw":
        return bytes.fromhex(value)
    raise FormatError("unknown record line " + line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("command", choices=["plain", "read", "write"])
    parser.add_argument("--pass-hex", default="")
    parser.add_argument("--salt-hex", default="")
    parser.add_argument("file")
    parser.add_argument("kinds", nargs="*")
    arguments = parser.parse_args()
    passphrase = bytes.fromhex(arguments.pass_hex)
    salt = bytes.fromhex(arguments.salt_hex)
    try:
        if arguments.command == "write":
            lines = [line for line in sys.stdin.read().splitlines() if line.strip()]
            plain = MARK + b"".join(encode_record(line) for line in lines)
            encode_file(arguments.file, passphrase, salt, plain)
            return 0
        plain = decode_file(arguments.file, passphrase, salt)
        if arguments.command == "plain":
            sys.stdout.buffer.write(plain)
        else:
            sys.stdout.write("".join(line + "\n" for line in read_records(plain, arguments.kinds)))
        return 0
    except FormatError as error:
        sys.stderr.write("encrypted_records: %s\n" % error)
        return 2


if __name__ == "__main__":
    sys.exit(main())
