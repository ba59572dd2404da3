#!/usr/bin/env python3
"""JPEG pictures for the picture decoding tests, written and read by Pillow
(which decodes with libjpeg).

write PATH WIDTH HEIGHT baseline|progressive
    a picture with a colour pattern, so that every block carries detail;
decode PATH
    prints the picture's pixels as libjpeg decodes them: "WIDTH HEIGHT" on
    the first line, then RGB bytes in hexadecimal, rows top first.
"""
import sys

from PIL import Image


def write(path, width, height, kind):
    picture = Image.new("RGB", (width, height))
    picture.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 23) % 256, (x * y) % 256)
                     for y in range(height) for x in range(width)])
    picture.save(path, "JPEG", quality=90, progressive=(kind == "progressive"))


def decode(path):
    picture = Image.open(path)
    picture.load()
    picture = picture.convert("RGB")
    print(picture.width, picture.height)
    print(picture.tobytes().hex())


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    else:
        decode(sys.argv[2])
