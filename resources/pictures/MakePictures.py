#!/usr/bin/env python3
"""Draws the program's built-in pictures into this folder as PNG files.

Plain, legible pictures at the sizes the GUI lays out with. Run it again
after changing a drawing: python3 resources/pictures/MakePictures.py
Only the standard library is used (zlib writes the PNG data).
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUBSAMPLES = 4  # per axis, for smooth edges


def write_png(path, width, height, pixels):
    """pixels: rows top to bottom of (r, g, b, a) tuples, 8 bits each."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # no filter
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.pixels = [[tuple(c / 255.0 for c in background) for _ in range(width)] for _ in range(height)]

    def draw(self, inside, colour, box=None):
        """Paints colour (r, g, b[, a]) over every pixel, weighted by the share
        of its subsamples for which inside(x, y) holds."""
        r, g, b = (c / 255.0 for c in colour[:3])
        alpha = (colour[3] if len(colour) > 3 else 255) / 255.0
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        step = 1.0 / SUBSAMPLES
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SUBSAMPLES):
                    for sx in range(SUBSAMPLES):
                        if inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                a = alpha * hits / (SUBSAMPLES * SUBSAMPLES)
                dr, dg, db, da = self.pixels[py][px]
                out_a = a + da * (1 - a)
                if out_a <= 0:
                    continue
                mix = lambda s, d: (s * a + d * da * (1 - a)) / out_a
                self.pixels[py][px] = (mix(r, dr), mix(g, dg), mix(b, db), out_a)

    def rect(self, x0, y0, x1, y1, colour, radius=0.0):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
        self.draw(inside, colour, (x0, y0, x1, y1))

    def disc(self, cx, cy, radius, colour, inner=0.0):
        self.draw(lambda x, y: inner ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, colour,
                  (cx - radius, cy - radius, cx + radius, cy + radius))

    def arc(self, cx, cy, radius, width, start, end, colour):
        """A ring segment from angle start to end (degrees, clockwise from 3 o'clock, y down)."""
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - radius) > width / 2:
                return False
            angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
            return (angle - start) % 360 <= (end - start) % 360
        self.draw(inside, colour)

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i in range(len(points)):
                xi, yi = points[i]
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.draw(inside, colour, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))

    def line(self, points, width, colour):
        """A polyline of the given stroke width with round joins."""
        def inside(x, y):
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                dx, dy = bx - ax, by - ay
                t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2:
                    return True
            return False
        self.draw(inside, colour)

    def text(self, x, y, text, scale, colour):
        """Capitals and digits in a 5 x 7 font, each cell scale pixels wide."""
        for index, char in enumerate(text):
            rows = FONT.get(char)
            if rows is None:
                continue
            left = x + index * 6 * scale
            for row, bits in enumerate(rows):
                for column in range(5):
                    if bits[column] == "#":
                        self.rect(left + column * scale, y + row * scale,
                                  left + (column + 1) * scale, y + (row + 1) * scale, colour)

    def text_width(self, text, scale):
        return (6 * len(text) - 1) * scale

    def centred_text(self, text, scale, colour, y=None):
        x = (self.width - self.text_width(text, scale)) / 2
        if y is None:
            y = (self.height - 7 * scale) / 2
        self.text(x, y, text, scale, colour)

    def vertical_gradient(self, top, bottom):
        for py in range(self.height):
            t = py / max(1, self.height - 1)
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.rect(0, py, self.width, py + 1, colour)

    def save(self, name):
        pixels = [[tuple(max(0, min(255, round(c * 255))) for c in p) for p in row] for row in self.pixels]
        write_png(os.path.join(HERE, name), self.width, self.height, pixels)


FONT = {
    "A": [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "B": ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    "C": [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    "D": ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    "E": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    "F": ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
    "G": [" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"],
    "H": ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    "I": [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
    "K": ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    "L": ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    "M": ["#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"],
    "N": ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    "O": [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "P": ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    "Q": [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
    "R": ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    "S": [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
    "T": ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    "U": ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    "V": ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    "W": ["#   #", "#   #", "#   #", "#   #", "# # #", "## ##", "#   #"],
    "X": ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
    "Z": ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
    "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
    "3": ["#### ", "    #", "    #", " ### ", "    #", "    #", "#### "],
    "i": ["  #  ", "     ", " ##  ", "  #  ", "  #  ", "  #  ", " ### "],
}

WHITE = (255, 255, 255)
GREEN = (40, 180, 70)
RED = (200, 40, 40)
BLUE = (50, 110, 200)
GREY = (130, 135, 145)
DARK = (45, 50, 60)
FRAME_TOP = (70, 100, 150)
FRAME_BOTTOM = (35, 55, 95)


def window_box(name, width, colour, symbol):
    c = Canvas(width, 20)
    c.rect(1, 1, width - 1, 19, colour, radius=4)
    if symbol == "close":
        c.line([(width / 2 - 5, 5), (width / 2 + 5, 15)], 2.5, WHITE)
        c.line([(width / 2 - 5, 15), (width / 2 + 5, 5)], 2.5, WHITE)
    else:
        c.rect(width / 2 - 7, 12, width / 2 + 7, 15, WHITE)
    c.save(name)


def arrow16(name, direction):
    c = Canvas(16, 16)
    shapes = {
        "up": [(8, 3), (14, 12), (2, 12)],
        "down": [(2, 4), (14, 4), (8, 13)],
        "left": [(3, 8), (12, 2), (12, 14)],
        "right": [(4, 2), (13, 8), (4, 14)],
    }
    c.polygon(shapes[direction], GREEN)
    c.save(name)


def big_arrow(name, direction):
    c = Canvas(32, 32)
    if direction == "left":
        c.polygon([(4, 16), (16, 5), (16, 12), (28, 12), (28, 20), (16, 20), (16, 27)], BLUE)
    else:
        c.polygon([(28, 16), (16, 5), (16, 12), (4, 12), (4, 20), (16, 20), (16, 27)], BLUE)
    c.save(name)


def refresh_arrow(name):
    """Three quarters of a ring turning clockwise, its arrowhead at the top."""
    c = Canvas(32, 32)
    c.arc(16, 16, 10, 4, 300, 240, BLUE)
    c.polygon([(15, 1), (24, 6), (15, 11)], BLUE)
    c.save(name)


def check_box(name, mark):
    c = Canvas(32, 32)
    c.rect(4, 4, 28, 28, (90, 95, 105), radius=3)
    c.rect(7, 7, 25, 25, (235, 238, 242), radius=2)
    if mark == "check":
        c.line([(10, 16), (14, 21), (22, 10)], 3.5, GREEN)
    elif mark == "dash":
        c.rect(10, 14.5, 22, 17.5, GREY)
    c.save(name)


def crosshair(name, colour):
    c = Canvas(32, 32)
    c.disc(16, 16, 11, colour, inner=8.5)
    for a, b in (((16, 2), (16, 11)), ((16, 21), (16, 30)), ((2, 16), (11, 16)), ((21, 16), (30, 16))):
        c.line([a, b], 2.5, colour)
    c.disc(16, 16, 2, colour)
    c.save(name)


def power(name, colour):
    c = Canvas(32, 32)
    c.arc(16, 17, 10, 3, 300, 240, colour)
    c.line([(16, 4), (16, 15)], 3, colour)
    c.save(name)



# The body outline of the body-area selection, 216 wide, cut from the top
# into the five regions at their buttons' heights: brain, head and neck,
# chest, abdomen, pelvis.
OUTLINE_WIDTH = 216
OUTLINE_REGIONS = ((210, "Brain", 44), (212, "HeadNeck", 90), (214, "Chest", 108), (216, "Abdomen", 75),
                   (218, "Pelvis", 116))


def body_inside(female):
    """inside(x, y) of a standing figure facing the viewer, 216 x 433, the
    female one with narrower shoulders and wider hips."""
    cx = OUTLINE_WIDTH / 2
    shoulder = 50 if female else 56
    hip = 54 if female else 46

    def ellipse(x, y, ex, ey, rx, ry):
        return ((x - ex) / rx) ** 2 + ((y - ey) / ry) ** 2 <= 1

    def rounded(x, y, x0, y0, x1, y1, r):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        qx = min(max(x, x0 + r), x1 - r)
        qy = min(max(y, y0 + r), y1 - r)
        return (x - qx) ** 2 + (y - qy) ** 2 <= r * r

    def torso_half_width(y):
        # Shoulders at 140, waist at 270, hips at 340, legs from 360.
        if y < 150:
            return shoulder - 10 + (y - 134) * 10 / 16
        if y < 270:
            return shoulder + (y - 150) * (40 - shoulder) / 120
        return 40 + (y - 270) * (hip - 40) / 70

    def inside(x, y):
        if ellipse(x, y, cx, 52, 33, 44):
            return True
        if cx - 13 <= x <= cx + 13 and 88 <= y <= 140:
            return True
        if 134 <= y <= 350 and abs(x - cx) <= torso_half_width(min(y, 340)):
            return True
        arm = shoulder + 4
        for side in (-1, 1):
            ax = cx + side * (arm + 9)
            if rounded(x, y, ax - 9, 140, ax + 9, 320, 8):
                return True
            lx = cx + side * (hip / 2 + 2)
            if rounded(x, y, lx - 19, 330, lx + 19, 460, 10):
                return True
        return False
    return inside


def body_outline():
    """Pictures 210 to 219: each region of the outline in its normal shade
    and, one number above, in its checked shade."""
    inside = body_inside(False)
    top = 0
    for number, name, height in OUTLINE_REGIONS:
        for picture, suffix, colour in ((number, "", (95, 115, 150)), (number + 1, "Checked", (70, 170, 255))):
            c = Canvas(OUTLINE_WIDTH, height)
            c.draw(lambda x, y, top=top: inside(x, y + top), colour)
            c.save("%d-%s%s.png" % (picture, name, suffix))
        top += height


def sex_figure(name, female, colour):
    """The sex toggles' pictures: the whole figure, 216 x 440."""
    c = Canvas(OUTLINE_WIDTH, 440)
    c.draw(body_inside(female), colour)
    c.save(name)


def frame_pictures():
    fill = Canvas(4, 4, (30, 36, 48, 230))
    fill.save("132-Fill.png")
    edge = Canvas(4, 4, (90, 120, 170, 255))
    edge.save("133-Edge.png")

    title = Canvas(4, 32)
    title.vertical_gradient(FRAME_TOP + (255,), FRAME_BOTTOM + (255,))
    title.save("116-Title.png")

    # The upper corner as drawn on the left; the form mirrors it for the right.
    corner = Canvas(32, 32)
    gradient = Canvas(32, 32)
    gradient.vertical_gradient(FRAME_TOP + (255,), FRAME_BOTTOM + (255,))
    corner.draw(lambda x, y: x >= 10 or y >= 10 or (x - 10) ** 2 + (y - 10) ** 2 <= 100, (255, 255, 255))
    corner.pixels = [[(g[0], g[1], g[2], p[3]) for g, p in zip(grow, prow)]
                     for grow, prow in zip(gradient.pixels, corner.pixels)]
    corner.save("117-TitleCorner.png")

    bottom = Canvas(32, 32)
    bottom.draw(lambda x, y: x >= 10 or y <= 22 or (x - 10) ** 2 + (y - 22) ** 2 <= 100, (90, 120, 170))
    bottom.rect(3, 0, 32, 29, (30, 36, 48, 230))
    bottom.save("134-BottomCorner.png")


def scroll_pictures():
    handle = Canvas(16, 16)
    handle.rect(1, 1, 15, 15, (150, 155, 165), radius=3)
    for x in (6, 8, 10):
        handle.rect(x - 0.5, 4, x + 0.5, 12, DARK)
    handle.save("119-ScrollHandle.png")

    cap = Canvas(18, 16)
    cap.rect(0, 2, 18, 14, (70, 75, 85), radius=6)
    cap.save("120-ScrollEndHorizontal.png")
    cap = Canvas(16, 18)
    cap.rect(2, 0, 14, 18, (70, 75, 85), radius=6)
    cap.save("121-ScrollEndVertical.png")

    # The groove along the middle lets a bar drawn under the track show
    # through (the incremental slider's filled part).
    groove = (85, 90, 100, 96)
    track = Canvas(4, 16)
    track.rect(0, 2, 4, 7, (70, 75, 85))
    track.rect(0, 9, 4, 14, (70, 75, 85))
    track.rect(0, 7, 4, 9, groove)
    track.save("122-ScrollTrackHorizontal.png")
    track = Canvas(16, 4)
    track.rect(2, 0, 7, 4, (70, 75, 85))
    track.rect(9, 0, 14, 4, (70, 75, 85))
    track.rect(7, 0, 9, 4, groove)
    track.save("123-ScrollTrackVertical.png")


def tool_pictures():
    c = Canvas(32, 32)
    for (x, y), colour in zip(((11, 11), (21, 11), (11, 21), (21, 21)),
                              (RED, GREEN, BLUE, (230, 200, 40))):
        c.disc(x, y, 6, colour)
    c.save("128-Colour.png")

    c = Canvas(32, 32)
    for offset, colour in ((16, (60, 90, 140)), (11, (80, 120, 180)), (6, (110, 160, 220))):
        c.polygon([(16, offset), (29, offset + 6), (16, offset + 12), (3, offset + 6)], colour)
    c.save("141-Layers.png")

    c = Canvas(32, 32)
    c.polygon([(7, 3), (21, 3), (26, 8), (26, 29), (7, 29)], (240, 240, 240))
    c.polygon([(21, 3), (26, 8), (21, 8)], (190, 190, 190))
    for y in (12, 16, 20, 24):
        c.rect(10, y, 23, y + 1.5, GREY)
    c.save("169-Report.png")

    def curved_arrow(name, colour):
        a = Canvas(32, 32)
        a.arc(16, 17, 10, 3.5, 200, 110, colour)
        a.polygon([(2, 14), (12, 14), (7, 22)], colour)
        a.save(name)
    curved_arrow("170-Clear.png", GREEN)
    curved_arrow("172-Reset.png", (220, 120, 30))

    c = Canvas(32, 32)
    c.polygon([(4, 22), (17, 7), (28, 16), (15, 29), (9, 29)], (230, 120, 150))
    c.polygon([(4, 22), (10, 15), (21, 24), (15, 29), (9, 29)], (120, 150, 230))
    c.rect(4, 28.5, 28, 30, GREY)
    c.save("171-Eraser.png")

    c = Canvas(32, 32)
    c.rect(4, 4, 28, 28, (40, 70, 140), radius=2)
    c.rect(9, 4, 23, 13, (200, 205, 215))
    c.rect(18, 6, 21, 11, (40, 70, 140))
    c.rect(8, 17, 24, 28, (240, 240, 240))
    c.save("173-Save.png")

    c = Canvas(32, 32)
    c.polygon([(3, 8), (12, 8), (15, 11), (29, 11), (29, 26), (3, 26)], (200, 150, 40))
    c.polygon([(3, 26), (7, 15), (31, 15), (27, 26)], (240, 195, 70))
    c.save("174-Load.png")

    c = Canvas(32, 32)
    c.polygon([(7, 3), (21, 3), (26, 8), (26, 29), (7, 29)], (245, 245, 245))
    c.polygon([(21, 3), (26, 8), (21, 8)], (190, 190, 190))
    c.rect(14.5, 11, 17.5, 24, GREEN)
    c.rect(10, 16, 22, 19, GREEN)
    c.save("175-New.png")

    c = Canvas(32, 32)
    c.disc(16, 16, 14, (200, 205, 215), inner=3)
    c.arc(16, 16, 9, 3, 200, 250, (150, 200, 240))
    c.arc(16, 16, 9, 3, 20, 70, (240, 170, 200))
    c.disc(16, 16, 5, GREY, inner=3)
    c.save("176-Disc.png")

    c = Canvas(32, 32)
    c.line([(6, 17), (13, 25), (26, 7)], 5, GREEN)
    c.save("177-Accept.png")

    c = Canvas(32, 32)
    octagon = [(16 + 14 * math.cos(math.radians(22.5 + 45 * k)), 16 + 14 * math.sin(math.radians(22.5 + 45 * k)))
               for k in range(8)]
    c.polygon(octagon, RED)
    c.line([(10, 10), (22, 22)], 4, WHITE)
    c.line([(10, 22), (22, 10)], 4, WHITE)
    c.save("178-Cancel.png")

    c = Canvas(32, 32)
    c.disc(16, 16, 14, BLUE)
    c.centred_text("i", 3, WHITE, y=6)
    c.save("179-Information.png")

    c = Canvas(32, 32)
    c.draw(lambda x, y: ((x - 16) / 14) ** 2 + ((y - 16) / 8) ** 2 <= 1, (240, 240, 240))
    c.disc(16, 16, 6, BLUE)
    c.disc(16, 16, 2.5, (10, 10, 10))
    c.save("193-Preview.png")

    power("194-On.png", GREEN)
    power("195-Off.png", GREY)

    c = Canvas(32, 32)
    c.disc(16, 16, 14, GREEN)
    c.rect(14, 8, 18, 24, WHITE)
    c.rect(8, 14, 24, 18, WHITE)
    c.save("196-Create.png")
    c = Canvas(32, 32)
    c.disc(16, 16, 14, RED)
    c.rect(8, 14, 24, 18, WHITE)
    c.save("197-Delete.png")

    c = Canvas(32, 32)
    c.rect(12, 3, 20, 15, (150, 100, 60), radius=3)
    c.rect(6, 15, 26, 21, (120, 80, 50), radius=2)
    c.rect(4, 24, 28, 28, RED)
    c.save("198-Imprint.png")

    sex_figure("200-Male.png", False, (90, 130, 200))
    sex_figure("201-MaleChecked.png", False, (40, 110, 255))
    sex_figure("202-Female.png", True, (200, 100, 140))
    sex_figure("203-FemaleChecked.png", True, (255, 60, 140))
    body_outline()

    c = Canvas(16, 16)
    c.disc(6.5, 6.5, 5, (60, 60, 70), inner=3.2)
    c.line([(10, 10), (14, 14)], 2.5, (60, 60, 70))
    c.save("280-Preview.png")
    c = Canvas(16, 16)
    c.rect(6.5, 2, 9.5, 14, GREEN)
    c.rect(2, 6.5, 14, 9.5, GREEN)
    c.save("281-Import.png")

    c = Canvas(32, 32)
    c.disc(16, 16, 12, RED)
    c.save("290-Record.png")
    c = Canvas(32, 32)
    c.rect(8, 6, 13, 26, DARK)
    c.rect(19, 6, 24, 26, DARK)
    c.save("292-Pause.png")
    c = Canvas(32, 32)
    c.rect(7, 7, 25, 25, DARK, radius=2)
    c.save("293-Stop.png")


def tool_bar_pictures():
    """The main tool bar's buttons, 32 x 32: a rounded tile with a white
    symbol; the Overlay toggle's on picture is green, Quit's pressed one
    brighter."""
    tile = (55, 75, 110)

    def icon(name, symbol, colour=tile):
        c = Canvas(32, 32)
        c.rect(1, 1, 31, 31, colour, radius=5)
        symbol(c)
        c.save(name)

    def home(c):
        c.polygon([(16, 5), (27, 15), (24, 15), (24, 27), (8, 27), (8, 15), (5, 15)], WHITE)
        c.rect(14, 19, 18, 27, tile)

    def video(c):
        c.rect(5, 10, 21, 23, WHITE, radius=2)
        c.polygon([(21, 16.5), (28, 10), (28, 23)], WHITE)

    def volumes(c):
        for offset, shade in ((15, 150), (10, 200), (5, 250)):
            c.polygon([(16, offset), (28, offset + 6), (16, offset + 12), (4, offset + 6)], (shade, shade, 255))

    def camera(c):
        c.rect(4, 10, 28, 26, WHITE, radius=3)
        c.rect(11, 6, 21, 11, WHITE)
        c.disc(16, 18, 6, tile, inner=0)
        c.disc(16, 18, 3.5, WHITE)

    def status(c):
        for index, height in enumerate((6, 11, 16, 21)):
            c.rect(6 + index * 6, 27 - height, 10 + index * 6, 27, WHITE)

    def rendering(c):
        c.polygon([(16, 4), (27, 10), (16, 16), (5, 10)], (235, 235, 255))
        c.polygon([(5, 10), (16, 16), (16, 28), (5, 22)], (170, 190, 230))
        c.polygon([(27, 10), (16, 16), (16, 28), (27, 22)], (120, 140, 190))

    def presenter(c):
        c.rect(5, 5, 27, 21, WHITE)
        c.rect(8, 8, 24, 18, tile)
        c.line([(16, 21), (16, 26)], 2, WHITE)
        c.line([(10, 28), (16, 25), (22, 28)], 2, WHITE)

    def vr(c):
        c.rect(4, 10, 28, 23, WHITE, radius=5)
        c.disc(11, 16.5, 3.5, tile)
        c.disc(21, 16.5, 3.5, tile)
        c.polygon([(14, 23), (18, 23), (16, 19)], tile)

    def recorder(c):
        c.rect(4, 8, 28, 24, WHITE, radius=2)
        c.disc(16, 16, 5, (210, 40, 40))

    def quit_symbol(c):
        c.arc(16, 17, 9, 3, 300, 240, WHITE)
        c.line([(16, 5), (16, 15)], 3, WHITE)

    icon("225-Home.png", home)
    icon("230-Overlay.png", video)
    icon("231-OverlayOn.png", video, (40, 150, 70))
    icon("245-Volumes.png", volumes)
    icon("255-Snapshot.png", camera)
    icon("260-Status.png", status)
    icon("265-Quit.png", quit_symbol, (170, 40, 40))
    icon("266-QuitPressed.png", quit_symbol, (230, 70, 60))
    icon("276-Rendering.png", rendering)
    icon("277-Presenter.png", presenter)
    icon("284-VR.png", vr)
    icon("291-Recorder.png", recorder)


def controls_panel_pictures():
    """The Controls panel's tool toggles, 32 x 32, in the tool bar's style: a
    rounded tile with a white symbol; accents in the tool's own colour."""
    tile = (55, 75, 110)
    light = (170, 190, 230)

    def icon(name, symbol):
        c = Canvas(32, 32)
        c.rect(1, 1, 31, 31, tile, radius=5)
        symbol(c)
        c.save(name)

    def mouse_wheel(c):
        """A mouse, its wheel marked, with arrows up and down beside it."""
        c.rect(6, 5, 20, 27, WHITE, radius=7)
        c.rect(12, 8, 14, 14, tile, radius=1)
        c.rect(6, 15, 20, 16, tile)
        c.polygon([(25, 5), (29, 11), (21, 11)], WHITE)
        c.polygon([(25, 27), (29, 21), (21, 21)], WHITE)
        c.rect(24, 11, 26, 21, WHITE)

    def quv_sphere(c):
        """The QUV tool's clipping sphere over the axial slice."""
        c.polygon([(4, 22), (22, 22), (28, 27), (10, 27)], light)
        c.disc(16, 14, 10, WHITE, inner=7.5)
        # Its equator, seen from a little above.
        c.draw(lambda x, y: abs(((x - 16) / 9) ** 2 + ((y - 14) / 3) ** 2 - 1) <= 0.3, WHITE, (5, 9, 27, 19))

    def wireframe(c):
        """A cube drawn by its edges."""
        front = [(5, 11), (19, 11), (19, 26), (5, 26), (5, 11)]
        back = [(12, 5), (26, 5), (26, 20), (12, 20), (12, 5)]
        c.line(front, 1.8, WHITE)
        c.line(back, 1.8, WHITE)
        for (ax, ay), (bx, by) in zip(front[:4], back[:4]):
            c.line([(ax, ay), (bx, by)], 1.8, WHITE)

    def axial_view(c):
        """An axial slice: a body's section seen from above, on its plane."""
        c.polygon([(9, 8), (29, 8), (23, 25), (3, 25)], light)
        c.draw(lambda x, y: ((x - 16) / 9) ** 2 + ((y - 16.5) / 5.5) ** 2 <= 1, WHITE, (6, 10, 26, 23))
        c.disc(16, 19, 1.8, tile)

    def three_d_view(c):
        """A lit ball turning about its axis."""
        c.disc(16, 16, 10, (140, 160, 210))
        c.disc(14, 14, 7.5, (190, 205, 240))
        c.disc(12, 12, 4, (235, 235, 255))
        c.arc(16, 16, 13, 2, 200, 340, WHITE)
        c.polygon([(29, 10), (30, 17), (24, 14)], WHITE)

    def pencil(c):
        """A pencil writing a stroke."""
        c.polygon([(22, 4), (28, 10), (12, 26), (6, 20)], WHITE)
        c.polygon([(22, 4), (28, 10), (25, 13), (19, 7)], (230, 120, 150))
        c.polygon([(6, 20), (12, 26), (4, 28)], (235, 200, 150))
        c.polygon([(4.5, 26.5), (6, 26), (5, 27.5)], DARK)

    def drill(c):
        """A drill bit, its flutes striped, boring into a layer."""
        c.polygon([(8, 4), (16, 4), (16, 19), (12, 26), (8, 19)], WHITE)
        for y in (7, 12, 17):
            c.polygon([(8, y + 2), (16, y - 1), (16, y + 1), (8, y + 4)], tile)
        c.rect(3, 22, 29, 28, light, radius=1)
        c.disc(12, 25, 2.5, tile)

    def proximity(c):
        """Two points and the distance measured between them."""
        c.disc(7, 24, 4, WHITE)
        c.disc(25, 8, 4, WHITE)
        for t in (0.2, 0.4, 0.6, 0.8):
            x, y = 7 + 18 * t, 24 - 16 * t
            c.disc(x, y, 1.4, (235, 190, 60))

    def deform(c):
        """A grid bent by a push from the left."""
        def bulge(y):
            return 4 * math.exp(-((y - 16) / 6) ** 2)
        for x in (6, 12, 18, 24):
            c.line([(x + bulge(y) * (1 - abs(x - 15) / 12), y) for y in range(5, 28, 2)], 1.6, WHITE)
        for y in (6, 11, 16, 21, 26):
            c.line([(6 + bulge(y), y), (24 + bulge(y) * 0.25, y)], 1.6, WHITE)
        c.polygon([(2, 13), (5, 16), (2, 19)], (235, 190, 60))

    def smudge(c):
        """A fingertip pulling a smear of colour behind it."""
        for offset, alpha in ((0, 90), (4, 150), (8, 220)):
            c.draw(lambda x, y, o=offset: ((x - 10 - o) / 6) ** 2 + ((y - 20) / 3.5) ** 2 <= 1,
                   (235, 190, 60, alpha), (2, 15, 26, 25))
        c.rect(17, 4, 26, 20, WHITE, radius=4.5)
        c.rect(19, 6, 24, 10, light, radius=2)

    def prone(c):
        """A body lying face down on the table."""
        c.disc(25, 14, 3.8, WHITE)
        c.rect(6, 12, 21, 18, WHITE, radius=3)
        c.rect(3, 13, 8, 17, WHITE, radius=2)
        c.rect(3, 20, 29, 23, light, radius=1)
        c.rect(5, 23, 7, 28, light)
        c.rect(25, 23, 27, 28, light)

    icon("205-MouseWheel.png", mouse_wheel)
    icon("182-QUVTool.png", quv_sphere)
    icon("183-Wireframe.png", wireframe)
    icon("184-AxialView.png", axial_view)
    icon("185-ThreeDView.png", three_d_view)
    icon("186-Draw.png", pencil)
    icon("187-Drill.png", drill)
    icon("188-Proximity.png", proximity)
    icon("189-Deform.png", deform)
    icon("190-Smudge.png", smudge)
    icon("191-Prone.png", prone)


def no_signal():
    c = Canvas(150, 164, (20, 20, 20, 255))
    bars = [(192, 192, 192), (192, 192, 0), (0, 192, 192), (0, 192, 0), (192, 0, 192), (192, 0, 0), (0, 0, 192)]
    width = 150 / len(bars)
    for index, colour in enumerate(bars):
        c.rect(index * width, 0, (index + 1) * width, 110, colour)
    for index in range(5):
        shade = round(255 * index / 4)
        c.rect(index * 30, 110, (index + 1) * 30, 124, (shade, shade, shade))
    c.rect(0, 124, 150, 164, (20, 20, 20))
    c.text((150 - c.text_width("NO SIGNAL", 2)) / 2, 130, "NO SIGNAL", 2, WHITE)
    c.save("300-NoSignal.png")


def vr_menu_icons():
    """The VR menu's ring icons, 64 x 64: a disc in the colour of the item's
    kind (ring headings blue, tools green, workflow grey) with a white
    symbol or a short label."""
    heading, tool, workflow = (50, 90, 160), (40, 140, 80), (90, 95, 110)

    def icon(number, name, colour, symbol):
        c = Canvas(64, 64)
        c.disc(32, 32, 30, colour)
        if isinstance(symbol, str):
            c.centred_text(symbol, 2, WHITE)
        else:
            symbol(c)
        c.save("%d-VR%s.png" % (number, name))

    def home(c):
        c.polygon([(32, 13), (50, 30), (45, 30), (45, 49), (19, 49), (19, 30), (14, 30)], WHITE)
        c.rect(28, 37, 36, 49, (50, 90, 160))

    def reset(c):
        c.arc(32, 33, 15, 5, 200, 110, WHITE)
        c.polygon([(10, 29), (26, 29), (18, 40)], WHITE)

    def plus(c):
        c.rect(28, 16, 36, 48, WHITE)
        c.rect(16, 28, 48, 36, WHITE)

    def arrow(left):
        def draw(c):
            points = [(14, 32), (32, 15), (32, 26), (50, 26), (50, 38), (32, 38), (32, 49)]
            c.polygon([(64 - x, y) for x, y in points] if not left else points, WHITE)
        return draw

    def record(c):
        c.disc(32, 32, 14, (220, 50, 50))

    def pause(c):
        c.rect(21, 18, 29, 46, WHITE)
        c.rect(35, 18, 43, 46, WHITE)

    def stop(c):
        c.rect(19, 19, 45, 45, WHITE, radius=2)

    for number, name, colour, symbol in (
            (350, "Home", heading, home), (351, "Reset", heading, reset), (352, "Workspace", heading, "WORK"),
            (353, "Create", workflow, plus), (354, "Previous", workflow, arrow(True)),
            (355, "Next", workflow, arrow(False)), (356, "WorkflowTools", heading, "FLOW"),
            (357, "RecordStart", workflow, record), (358, "RecordPause", workflow, pause),
            (359, "RecordStop", workflow, stop), (360, "Hierarchy", workflow, "TREE"),
            (361, "Visualization", heading, "VIS"), (362, "ClipPlane", tool, "CLIP"),
            (363, "ClipSphere", tool, "SPH"), (364, "Pointer", tool, "PTR"), (365, "Draw", tool, "DRAW"),
            (366, "DrawClear", tool, "CLR"), (367, "ClipPlaneLock", tool, "LOCK"), (368, "TextBox", workflow, "TEXT"),
            (369, "Image2D", workflow, "2D"), (370, "QUVSphere", tool, "QUV"), (371, "Interaction", heading, "INT"),
            (372, "Confocal", tool, "CONF"), (373, "NearPlane", tool, "NEAR"), (374, "Gaze", tool, "GAZE")):
        icon(number, name, colour, symbol)


def alignment_pictures():
    """The alignment form's and the alignment views' pictures."""
    teal = (40, 160, 170)
    orange = (225, 140, 40)

    c = Canvas(32, 32)
    for tip, base in (((16, 2), ((11, 9), (21, 9))), ((16, 30), ((11, 23), (21, 23))),
                      ((2, 16), ((9, 11), (9, 21))), ((30, 16), ((23, 11), (23, 21)))):
        c.polygon([tip, base[0], base[1]], teal)
    c.rect(14.5, 8, 17.5, 24, teal)
    c.rect(8, 14.5, 24, 17.5, teal)
    c.save("149-Translate.png")

    c = Canvas(32, 32)
    c.disc(16, 6, 4, orange)
    c.rect(11, 11, 21, 22, orange, radius=2)
    c.rect(6, 11, 9.5, 20, orange, radius=1.5)
    c.rect(22.5, 11, 26, 20, orange, radius=1.5)
    c.rect(11.5, 22, 15, 30, orange, radius=1.5)
    c.rect(17, 22, 20.5, 30, orange, radius=1.5)
    c.save("150-Anatomy.png")

    c = Canvas(32, 32)
    c.polygon([(2, 16), (10, 9), (10, 23)], WHITE)
    c.polygon([(30, 16), (22, 9), (22, 23)], WHITE)
    c.rect(9, 14.5, 23, 17.5, WHITE)
    c.save("151-ResizeSide.png")

    c = Canvas(32, 32)
    c.polygon([(16, 2), (9, 10), (23, 10)], WHITE)
    c.polygon([(16, 30), (9, 22), (23, 22)], WHITE)
    c.rect(14.5, 9, 17.5, 23, WHITE)
    c.save("152-ResizeEnd.png")

    c = Canvas(32, 32)
    for offset, shade in ((0, 90), (5, 140), (10, 200)):
        c.rect(3 + offset, 13 - offset, 19 + offset, 29 - offset, (shade, shade, shade), radius=1.5)
    c.disc(23, 11, 3.5, (60, 60, 60))
    c.save("153-Images.png")

    def magnifier(name, plus):
        m = Canvas(32, 32)
        m.disc(13, 13, 10, BLUE, inner=7.5)
        m.line([(20, 20), (29, 29)], 4, BLUE)
        m.rect(8, 12, 18, 14, BLUE)
        if plus:
            m.rect(12, 8, 14, 18, BLUE)
        m.save(name)
    magnifier("160-ZoomIn.png", True)
    magnifier("161-ZoomOut.png", False)

    c = Canvas(32, 32)
    c.disc(16, 16, 13, RED, inner=10.5)
    c.disc(16, 16, 7, RED, inner=4.5)
    c.disc(16, 16, 2, RED)
    c.save("164-Track.png")

    c = Canvas(32, 32)
    c.arc(16, 16, 11, 3.5, 20, 160, GREEN)
    c.arc(16, 16, 11, 3.5, 200, 340, GREEN)
    c.polygon([(28, 10), (31, 19), (22, 17)], GREEN)
    c.polygon([(4, 22), (1, 13), (10, 15)], GREEN)
    c.save("168-Reorient.png")

    c = Canvas(32, 32)
    c.arc(16, 16, 11, 3.5, 60, 330, teal)
    c.polygon([(21, 1), (29, 8), (19, 11)], teal)
    c.disc(16, 16, 2.5, teal)
    c.save("270-Rotate.png")

    def slice_step(name, up):
        """A stack of slices with an arrow out of its top or bottom."""
        s = Canvas(32, 32)
        for y in (12, 16, 20):
            s.polygon([(6, y), (26, y), (22, y + 3), (2, y + 3)], (120, 130, 150))
        if up:
            s.polygon([(16, 1), (24, 9), (8, 9)], GREEN)
            s.rect(14, 8, 18, 14, GREEN)
        else:
            s.polygon([(16, 31), (24, 23), (8, 23)], GREEN)
            s.rect(14, 18, 18, 24, GREEN)
        s.save(name)
    slice_step("155-UpSlice.png", True)
    slice_step("156-DownSlice.png", False)

    c = Canvas(32, 32)
    for x, y in ((3, 3), (17, 3), (3, 17), (17, 17)):
        c.rect(x, y, x + 12, y + 12, teal, radius=1.5)
    c.rect(20, 20, 26, 26, orange)
    c.save("162-QuadView.png")


def billboard_pictures():
    """The billboard form's plane and flip toggles, and the overlay's layer toggle."""
    plane = (90, 150, 210)
    cut = (235, 190, 60)

    def plane_toggle(name, cut_line):
        """A head seen from the front with the plane's cut through it."""
        c = Canvas(32, 32)
        c.disc(16, 13, 9, plane)
        c.rect(11, 21, 21, 29, plane, radius=2)
        c.line(cut_line, 3, cut)
        c.save(name)
    plane_toggle("143-Sagittal.png", [(16, 2), (16, 30)])
    plane_toggle("144-Coronal.png", [(4, 4), (28, 28)])
    plane_toggle("145-Axial.png", [(2, 16), (30, 16)])

    c = Canvas(32, 32)
    c.polygon([(6, 4), (26, 4), (16, 13)], GREY)
    c.polygon([(6, 28), (26, 28), (16, 19)], WHITE)
    c.rect(3, 15, 29, 17, cut)
    c.save("167-FlipVertical.png")

    def layers(name, overlay_below):
        """Two sheets; the overlay's (green) under or over the scene's (grey)."""
        c = Canvas(32, 32)
        sheets = [((4, 14, 22, 28), GREEN), ((10, 4, 28, 18), GREY)]
        if not overlay_below:
            sheets.reverse()
        for box, colour in sheets:
            c.rect(*box, colour, radius=2)
        c.save(name)
    layers("136-OverlayAbove.png", False)
    layers("137-OverlayBelow.png", True)


def main():
    window_box("110-Close.png", 36, (170, 40, 40), "close")
    window_box("111-ClosePressed.png", 36, (230, 70, 60), "close")
    window_box("114-Minimize.png", 35, (70, 90, 130), "minimize")
    window_box("115-MinimizePressed.png", 35, (100, 130, 190), "minimize")
    frame_pictures()
    scroll_pictures()
    arrow16("124-Up.png", "up")
    arrow16("125-Down.png", "down")
    arrow16("126-Left.png", "left")
    arrow16("127-Right.png", "right")
    check_box("129-Checked.png", "check")
    check_box("131-Unchecked.png", None)
    check_box("148-Indeterminate.png", "dash")
    big_arrow("157-Previous.png", "left")
    big_arrow("158-Next.png", "right")
    refresh_arrow("159-Refresh.png")
    crosshair("165-Select.png", GREY)
    crosshair("166-Selected.png", GREEN)
    controls_panel_pictures()
    tool_pictures()
    tool_bar_pictures()
    alignment_pictures()
    billboard_pictures()
    no_signal()
    vr_menu_icons()


if __name__ == "__main__":
    main()
