#!/usr/bin/python3
"""Renders the product mark (the start page's SVG mark) to anti-aliased RGBA PNG icons.

Usage: render_product_mark.py OUTPUT_DIR SIZE...   writes OUTPUT_DIR/<SIZE>x<SIZE>.png
"""
import math
import struct
import sys
import zlib

BACKGROUND = (0xEB, 0x42, 0x13)
STAR = (0xD8, 0xF3, 0x82)
SAMPLES = 4  # per axis, per pixel


def inside_rounded_rect(x, y, left, top, width, height, radius):
    cx = min(max(x, left + radius), left + width - radius)
    cy = min(max(y, top + radius), top + height - radius)
    return left <= x <= left + width and top <= y <= top + height and \
        (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def inside_star(x, y):
    for degrees in (0, 45, 90, 135):
        a = math.radians(-degrees)  # undo the bar's rotation about the centre
        dx, dy = x - 16, y - 16
        rx = dx * math.cos(a) - dy * math.sin(a) + 16
        ry = dx * math.sin(a) + dy * math.cos(a) + 16
        if inside_rounded_rect(rx, ry, 14.3, 5.5, 3.4, 21, 1.2):
            return True
    return False


def render(size):
    rows = []
    scale = 32 / size
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            covered = star = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    if inside_rounded_rect(x, y, 0, 0, 32, 32, 10):
                        covered += 1
                        star += inside_star(x, y)
            total = SAMPLES * SAMPLES
            if covered == 0:
                row += bytes(4)
                continue
            mix = star / covered
            rgb = [round(b * (1 - mix) + s * mix) for b, s in zip(BACKGROUND, STAR)]
            row += bytes(rgb + [round(255 * covered / total)])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width, height, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + \
        chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1]
    for size in map(int, sys.argv[2:]):
        with open(f"{out}/{size}x{size}.png", "wb") as f:
            f.write(render(size))
