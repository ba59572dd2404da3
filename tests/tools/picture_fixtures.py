#!/usr/bin/env python3
"""Writes the picture files of the "Image" tab's tests with Pillow.

sizes/  three PNGs of one colour each, 64 x 32 (red), 32 x 64 (green) and
        64 x 64 (blue), and a text file that is no picture;
large/  a 600 x 300 JPEG in orange, larger than a thumbnail.

With --benchmark FOLDER: 100 photographs for the folder benchmark, JPEG and
PNG in turn, from 0.3 to 12 megapixels at 4:3, each a smooth colour field
with a pattern so that neither format compresses it to nothing.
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


def benchmark(root):
    os.makedirs(root, exist_ok=True)
    count = 100
    for i in range(count):
        megapixels = 0.3 + (12.0 - 0.3) * i / (count - 1)
        width = int(round((megapixels * 1e6 * 4 / 3) ** 0.5))
        height = int(round(width * 3 / 4))
        # A small field with a pattern, scaled up smoothly: cheap to make,
        # and a picture the decoders work on as they do on a photograph.
        small = Image.radial_gradient("L").resize((64, 48))
        red = small.rotate(i * 7)
        green = Image.linear_gradient("L").resize((64, 48))
        blue = small.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
        picture = Image.merge("RGB", (red, green, blue)).resize((width, height), Image.Resampling.BICUBIC)
        name = os.path.join(root, "picture%03d" % i)
        if i % 2 == 0:
            picture.save(name + ".jpg", quality=90)
        else:
            picture.save(name + ".png", compress_level=6)


if __name__ == "__main__":
    if sys.argv[1] == "--benchmark":
        benchmark(sys.argv[2])
    else:
        main(sys.argv[1])
