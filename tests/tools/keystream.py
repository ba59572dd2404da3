#!/usr/bin/env python3
"""An independent keystream for the relay frames' tests: reads bytes on
stdin, XORs them with the key bytes of the generator seeded with argv[1],
writes the result as hexadecimal. Every step wraps to 32 bits explicitly."""
import sys

MULTIPLIER = 16807
INCREMENT = 5
MODULUS = -2147483648


def to_int32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


def truncating_remainder(a, b):
    quotient = abs(a) // abs(b)
    if (a < 0) != (b < 0):
        quotient = -quotient
    return a - quotient * b


def scramble(seed, data):
    state, counter, out = to_int32(seed), 0, bytearray()
    for byte in data:
        product = to_int32(state * MULTIPLIER)
        state = to_int32(truncating_remainder(product, MODULUS) + INCREMENT)
        shift = counter % 3
        counter = shift
        out.append(byte ^ ((state >> shift) & 0xFF))
        counter += 1
    return bytes(out)


if __name__ == '__main__':
    sys.stdout.write(scramble(int(sys.argv[1]), sys.stdin.buffer.read()).hex())
