#!/usr/bin/env python3
"""Draws Kivora's icon (a sword before a shield on a night-blue tile) as PNG
files in the hicolor sizes, using only the standard library. The PNGs are
checked in beside this script; run it again after changing the drawing:

    python3 data/icons/make-icons.py data/icons
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)


def inside_rounded_square(x, y, r):
    # Unit square [0,1]^2 with corners rounded by r.
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def inside_shield(x, y):
    # A heater shield: a flat top, straight sides, a pointed bottom.
    if y < 0.2 or y > 0.88:
        return False
    half = 0.3
    if y <= 0.5:
        return abs(x - 0.5) <= half
    t = (y - 0.5) / 0.38
    return abs(x - 0.5) <= half * math.cos(t * math.pi / 2) ** 0.8


def inside_shield_rim(x, y):
    return inside_shield(x, y) and not inside_shield(0.5 + (x - 0.5) * 1.2,
                                                     0.52 + (y - 0.52) * 1.14)


def sword(x, y):
    # Returns a colour for the sword's parts, or None.
    tip = 0.1 + abs(x - 0.5) * 1.6  # the blade narrows to a point
    if abs(x - 0.5) <= 0.045 and tip <= y <= 0.7:
        return (235, 240, 250) if x < 0.5 else (170, 180, 200)  # blade
    if abs(x - 0.5) <= 0.2 and 0.7 < y <= 0.76:
        return (240, 196, 60)  # cross-guard
    if abs(x - 0.5) <= 0.035 and 0.76 < y <= 0.88:
        return (120, 70, 40)  # grip
    if (x - 0.5) ** 2 + (y - 0.91) ** 2 <= 0.05 ** 2:
        return (240, 196, 60)  # pommel
    return None


def colour_at(x, y):
    if not inside_rounded_square(x, y, 0.18):
        return None
    c = sword(x, y)
    if c:
        return c
    if inside_shield_rim(x, y):
        return (240, 196, 60)
    if inside_shield(x, y):
        return (176, 38, 48)
    # Night sky, lighter towards the top.
    k = 1 - 0.4 * y
    return (int(24 * k), int(36 * k), int(92 * k))


def render(size, samples=4):
    rows = []
    for py in range(size):
        row = bytearray([0])  # filter: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((px + (sx + 0.5) / samples) / size,
                                  (py + (sy + 0.5) / samples) / size)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            n = samples * samples
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for size in SIZES:
        with open(os.path.join(out, "kivora-%d.png" % size), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
