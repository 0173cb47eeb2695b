#!/usr/bin/env python3
"""Draws the two pictures of the stylesheet folder: "tool.png", the picture a
setup sheet shows when the tool cannot be drawn (a plain end mill on white),
and "varno-integration-logo.png", the logo in the page header (a zigzag
toolpath over a stock block). Run it from this folder after changing either;
the pictures are committed beside it."""

import math
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = []
    for y in range(height):
        row = bytearray([0])
        for x in range(width):
            row.extend(pixel(x, y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
                + chunk(b"IEND", b""))


def shade(colour, x, left, right):
    # A cylinder lit from the upper left: brighter towards the left third.
    t = (x - left) / max(1, right - left)
    light = 0.55 + 0.45 * math.cos((t - 0.3) * math.pi * 0.9)
    return tuple(min(255, int(c * light)) for c in colour)


def tool_pixel(x, y):
    white = (255, 255, 255)
    shank = (150, 150, 158)
    flute = (60, 100, 200)
    centre = 128
    if 20 <= y < 120 and abs(x - centre) <= 26:  # shank
        return shade(shank, x, centre - 26, centre + 26)
    if 120 <= y < 236 and abs(x - centre) <= 22:  # flute with helical grooves
        colour = shade(flute, x, centre - 22, centre + 22)
        if (x - centre + 2 * (y - 120)) % 36 < 5:
            colour = tuple(int(c * 0.6) for c in colour)
        return colour
    return white


def logo_pixel(x, y):
    white = (255, 255, 255)
    navy = (28, 52, 104)
    steel = (176, 186, 200)
    if 10 <= x < 90 and 30 <= y < 54:  # the stock block
        return steel
    # A zigzag toolpath above the block: line segments between these points.
    points = [(12, 26), (28, 8), (44, 26), (60, 8), (76, 26), (88, 14)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        if math.hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= 2.2:
            return navy
    # Three bars to the right, the width of a word mark.
    for i, length in enumerate((96, 72, 84)):
        if 104 <= x < 104 + length and 12 + 14 * i <= y < 20 + 14 * i:
            return navy
    return white


write_png("stylesheets/tool.png", 256, 256, tool_pixel)
write_png("stylesheets/varno-integration-logo.png", 210, 60, logo_pixel)
