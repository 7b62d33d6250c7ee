#!/usr/bin/python3
"""Draws the window badge: a 32x32 RGBA PNG, a red #E5252A disc with a thin white rim,
anti-aliased by 8x8 supersampling, on a transparent background.

Usage: tools/make_badge_png.py src/bridge/badge.png
"""
import struct
import sys
import zlib

SIZE = 32
CENTRE = SIZE / 2
OUTER_RADIUS = 15.5  # rim's outer edge
INNER_RADIUS = 13.75  # red fill's edge
RED = (0xE5, 0x25, 0x2A)
WHITE = (0xFF, 0xFF, 0xFF)
SAMPLES = 8


def pixel(x, y):
    red = white = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            dx = x + (sx + 0.5) / SAMPLES - CENTRE
            dy = y + (sy + 0.5) / SAMPLES - CENTRE
            distance_squared = dx * dx + dy * dy
            if distance_squared <= INNER_RADIUS ** 2:
                red += 1
            elif distance_squared <= OUTER_RADIUS ** 2:
                white += 1
    covered = red + white
    if covered == 0:
        return (0, 0, 0, 0)
    colour = tuple(round((r * red + w * white) / covered) for r, w in zip(RED, WHITE))
    return colour + (round(255 * covered / SAMPLES ** 2),)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png():
    rows = b"".join(
        b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as out:
        out.write(png())
