#!/usr/bin/env python3
"""Writes the picture files of the "Image" tab's tests with Pillow.

sizes/  three PNGs of one colour each, 64 x 32 (red), 32 x 64 (green) and
        64 x 64 (blue), and a text file that is no picture;
large/  a 600 x 300 JPEG in orange, larger than a thumbnail.
"""
import os
import sys

from PIL import Image


def solid(path, width, height, colour, **options):
    Image.new("RGB", (width, height), colour).save(path, **options)


def main(root):
    sizes = os.path.join(root, "sizes")
    large = os.path.join(root, "large")
    os.makedirs(sizes, exist_ok=True)
    os.makedirs(large, exist_ok=True)
    solid(os.path.join(sizes, "square.png"), 64, 64, (0, 0, 255))
    solid(os.path.join(sizes, "tall.png"), 32, 64, (0, 255, 0))
    solid(os.path.join(sizes, "wide.png"), 64, 32, (255, 0, 0))
    with open(os.path.join(sizes, "notes.txt"), "w") as text:
        text.write("These are notes, not a picture.\n")
    solid(os.path.join(large, "photo.jpg"), 600, 300, (255, 140, 0), quality=95)


if __name__ == "__main__":
    main(sys.argv[1])
