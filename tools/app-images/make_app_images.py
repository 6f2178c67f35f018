#!/usr/bin/python3
"""Draws the application's two images and writes them as PNG.

    make_app_images.py [output folder]      (default: app/resources)

logo.png, 178 x 60: a waveform crossed by red chord lines over the words
"Chord Recognition". symbol.png, 136 x 136: a chord of three note heads on
one stem, opaque on a transparent background; the application draws it as a
black silhouette.

Standard library only. Shapes are sampled 4 x 4 times per pixel, so edges are
smooth; the output is the same, byte for byte, on every run. The build never
runs this script: its output is committed.
"""

import math
import os
import struct
import sys
import zlib

SUPERSAMPLING = 4

# A 5 x 7 pixel font, rows top to bottom, for the letters the logo needs.
FONT = {
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "h": ["10000", "10000", "10110", "11001", "10001", "10001", "10001"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "d": ["00001", "00001", "01101", "10011", "10001", "10011", "01101"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "c": ["00000", "00000", "01110", "10000", "10000", "10001", "01110"],
    "g": ["00000", "00000", "01111", "10001", "01111", "00001", "01110"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "t": ["01000", "01000", "11100", "01000", "01000", "01001", "00110"],
    " ": ["00000"] * 7,
}


class Canvas:
    """Straight RGBA pixels; shapes are painted with coverage as alpha."""

    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = [list(background) for _ in range(width * height)]

    def paint(self, colour, coverage):
        """Composites colour over the canvas where coverage(x, y) is true,
        for x, y in pixel units; each pixel takes the share of its samples."""
        n = SUPERSAMPLING
        for y in range(self.height):
            for x in range(self.width):
                hits = sum(
                    1
                    for sy in range(n)
                    for sx in range(n)
                    if coverage(x + (sx + 0.5) / n, y + (sy + 0.5) / n)
                )
                if hits:
                    self._blend(x, y, colour, hits / (n * n))

    def _blend(self, x, y, colour, coverage):
        pixel = self.pixels[y * self.width + x]
        src_alpha = colour[3] / 255.0 * coverage
        dst_alpha = pixel[3] / 255.0
        out_alpha = src_alpha + dst_alpha * (1.0 - src_alpha)
        for c in range(3):
            mixed = colour[c] * src_alpha + pixel[c] * dst_alpha * (1.0 - src_alpha)
            pixel[c] = round(mixed / out_alpha) if out_alpha > 0.0 else 0
        pixel[3] = round(out_alpha * 255.0)

    def png(self):
        rows = b"".join(
            b"\x00" + bytes(v for p in self.pixels[y * self.width:(y + 1) * self.width] for v in p)
            for y in range(self.height)
        )

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)  # 8-bit RGBA
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def waveform_envelope(x):
    """A made-up piece of music: a beat every 11 px over a slower swell."""
    beat = math.exp(-((x - 6.0) % 11.0) / 3.0)
    swell = 0.55 + 0.25 * math.sin(x / 17.0) + 0.1 * math.sin(x / 5.3)
    return min(1.0, 0.35 * swell + 0.65 * beat * swell)


def draw_logo():
    width, height = 178, 60
    canvas = Canvas(width, height, (255, 255, 255, 255))
    left, right = 8.0, width - 8.0
    middle, half_height = 19.0, 13.0

    def wave(x, y):
        if not left <= x < right:
            return False
        # The waveform's fine structure: a dense oscillation under the envelope.
        reach = half_height * waveform_envelope(x - left) * (0.75 + 0.25 * abs(math.sin(x * 2.1)))
        return abs(y - middle) <= max(reach, 0.6)

    canvas.paint((0, 0, 0, 255), wave)

    # Chord lines, one a bar, as the waveform view draws them.
    for line_x in (30.0, 74.0, 118.0, 162.0):
        canvas.paint((255, 0, 0, 255),
                     lambda x, y, lx=line_x: lx <= x < lx + 1.5 and 3.0 <= y < 35.0)

    text = "Chord Recognition"
    scale = 1.5  # pixels per font dot
    advance = 6 * scale
    text_left = (width - (len(text) * advance - scale)) / 2.0
    text_top = 41.0

    def letters(x, y):
        column = int((x - text_left) // scale)
        row = int((y - text_top) // scale)
        if x < text_left or y < text_top or row >= 7:
            return False
        glyph = FONT[text[column // 6]] if column // 6 < len(text) else None
        return glyph is not None and column % 6 < 5 and glyph[row][column % 6] == "1"

    canvas.paint((75, 75, 75, 255), letters)
    return canvas


def draw_symbol():
    size = 136
    canvas = Canvas(size, size, (0, 0, 0, 0))
    # Three note heads a third apart, tilted as engraved heads are, on a
    # stem rising from the right of the lowest.
    rx, ry, tilt = 17.0, 11.5, math.radians(-22.0)
    heads = [(56.0, 110.0), (56.0, 87.0), (56.0, 64.0)]

    def in_head(x, y, cx, cy):
        dx, dy = x - cx, y - cy
        u = dx * math.cos(tilt) + dy * math.sin(tilt)
        v = -dx * math.sin(tilt) + dy * math.cos(tilt)
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1.0

    stem_left, stem_right = 70.0, 75.5

    def chord(x, y):
        if any(in_head(x, y, cx, cy) for cx, cy in heads):
            return True
        if stem_left <= x < stem_right and 8.0 <= y <= 106.0:
            return True
        # The flag: a curved band leaving the stem's top.
        t = y - 8.0
        if 0.0 <= t <= 52.0:
            centre = stem_right + 22.0 * math.sin(t / 52.0 * math.pi * 0.85)
            return abs(x - centre) <= 5.0 - 3.0 * t / 52.0 and x >= stem_right - 0.5
        return False

    canvas.paint((20, 20, 20, 255), chord)
    return canvas


def main():
    folder = os.path.normpath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "resources"))
    os.makedirs(folder, exist_ok=True)
    for name, canvas in (("logo.png", draw_logo()), ("symbol.png", draw_symbol())):
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(canvas.png())
        print(path)


if __name__ == "__main__":
    main()
