#!/usr/bin/env python3
"""Draws the add-in's own pictures, which the build embeds as resources (the
list is resources.txt beside this script): the product icon, the artwork on
the left of the about box, and the four 16 x 16 button images of the tool
dialog's holder sections (up, down, remove, add) as 32-bit TGA files with
alpha, top row first. Run it from this folder after changing a picture; the
pictures are committed beside it."""

import math
import struct
import zlib

NAVY = (28, 52, 104)
STEEL = (176, 186, 200)
WHITE = (255, 255, 255)


def write_png(path, width, height, pixels, alpha):
    """pixels: rows of (r, g, b, a) tuples, a in 0..255."""
    rows = []
    for row in pixels:
        line = bytearray([0])
        for r, g, b, a in row:
            line.extend((r, g, b, a) if alpha else (r, g, b))
        rows.append(bytes(line))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
                + chunk(b"IEND", b""))


def write_tga(path, size, pixels):
    """An uncompressed true-colour TGA of 32 bits, 8 of them alpha, top row first."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, size, size, 32, 0x28)
    body = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            body.extend((b, g, r, a))
    with open(path, "wb") as f:
        f.write(header + bytes(body))


def render(width, height, shade, samples=4):
    """Each pixel the mean of samples x samples points of shade(x, y), which
    answers (r, g, b, a) with a from 0 to 1; colours are weighed by alpha."""
    out = []
    for py in range(height):
        row = []
        for px in range(width):
            total = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = shade(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    cover += a
            n = samples * samples
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(min(255, int(round(c / cover))) for c in total) + (int(round(255 * cover / n)),))
        out.append(row)
    return out


def segment_distance(x, y, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (x0 + t * dx), y - (y0 + t * dy))


def polyline_distance(x, y, points):
    return min(segment_distance(x, y, *a, *b) for a, b in zip(points, points[1:]))


def mix(a, b, t):
    return tuple(int(round(p + (q - p) * t)) for p, q in zip(a, b))


# The product icon: the logo's zigzag toolpath over its stock block, on a
# rounded navy square.
def icon(x, y):
    size = 32.0
    corner = 6.0
    cx = min(max(x, corner), size - corner)
    cy = min(max(y, corner), size - corner)
    if math.hypot(x - cx, y - cy) > corner:
        return (0, 0, 0, 0)
    if 5 <= x < 27 and 20 <= y < 27:
        return STEEL + (1,)
    if polyline_distance(x, y, [(6, 16), (11, 6), (16, 16), (21, 6), (26, 14)]) <= 1.6:
        return WHITE + (1,)
    return mix(NAVY, (46, 84, 160), y / size) + (1,)


# The about box's artwork: a milled surface seen from the side under a sky
# that darkens upwards, the passes of a finishing toolpath over it, and an
# end mill in front of them coming down onto the surface.
ART_W, ART_H = 180, 360


def surface_height(x):
    return 250 + 18 * math.sin(x / 23.0) + 10 * math.sin(x / 9.0 + 1.3)


def artwork(x, y):
    top = surface_height(x)
    if y >= top:
        # The part: steel lit from above, darker with depth, with pass lines.
        depth = (y - top) / (ART_H - top + 1)
        colour = mix(STEEL, (90, 100, 118), min(1.0, depth * 1.4))
        if (y - top) % 9 < 1.2 and y - top < 60:
            colour = mix(colour, (120, 200, 230), 0.55)
        return colour + (1,)
    # The end mill: shank, flutes with helical grooves, a ball end.
    mill_x, tip_y = 118, surface_height(118) - 6
    if abs(x - mill_x) <= 9 and 40 <= y <= tip_y - 9:
        shade = 0.55 + 0.45 * math.cos(((x - mill_x) / 9.0 + 0.4) * 1.2)
        if y < tip_y - 70:
            colour = tuple(int(c * shade) for c in (160, 160, 170))
        else:
            colour = tuple(int(c * shade) for c in (70, 110, 210))
            if ((x - mill_x) + 1.6 * (y - 40)) % 16 < 3:
                colour = tuple(int(c * 0.6) for c in colour)
        return colour + (1,)
    if math.hypot(x - mill_x, y - (tip_y - 9)) <= 9 and y > tip_y - 9:
        return (60, 96, 190, 1)
    # The passes over the surface behind the mill, each a little higher and fainter.
    for k in range(1, 6):
        if abs(y - (surface_height(x) - 14 * k)) < 0.8:
            return mix(mix(NAVY, (40, 90, 170), y / ART_H), (120, 200, 230), 0.7 - 0.1 * k) + (1,)
    return mix((12, 24, 56), (44, 92, 170), y / ART_H) + (1,)


def arrow(up):
    def shade(x, y):
        yy = y if up else 16 - y
        colour = (40, 90, 180)
        # Head: a triangle from the top; stem below it.
        if 2 <= yy <= 9 and abs(x - 8) <= (yy - 2) * 0.85 + 0.5:
            return colour + (1,)
        if 9 < yy <= 14 and abs(x - 8) <= 2:
            return colour + (1,)
        return (0, 0, 0, 0)
    return shade


def remove(x, y):
    if min(segment_distance(x, y, 3.5, 3.5, 12.5, 12.5), segment_distance(x, y, 12.5, 3.5, 3.5, 12.5)) <= 1.5:
        return (200, 40, 40, 1)
    return (0, 0, 0, 0)


def add(x, y):
    if (abs(x - 8) <= 1.5 and 2.5 <= y <= 13.5) or (abs(y - 8) <= 1.5 and 2.5 <= x <= 13.5):
        return (30, 150, 50, 1)
    return (0, 0, 0, 0)


# The backplot panel's player buttons: play, stop, to the start, one motion
# back, one motion on, to the end, and the options arrow.
PLAYER = (30, 110, 60)


def triangle(x, y, left, right, mid_y=8.0, half=5.5):
    """Inside the triangle with its base at x = left and its tip at x = right."""
    if left < right:
        t = (x - left) / (right - left)
    else:
        t = (left - x) / (left - right)
    return 0 <= t <= 1 and abs(y - mid_y) <= half * (1 - t)


def player(kind):
    def shade(x, y):
        hit = False
        if kind == "play":
            hit = triangle(x, y, 4, 13)
        elif kind == "stop":
            hit = 3.5 <= x <= 12.5 and 3.5 <= y <= 12.5
        elif kind == "start":
            hit = (2.5 <= x <= 4.5 and 2.5 <= y <= 13.5) or triangle(x, y, 13, 5)
        elif kind == "previous":
            hit = triangle(x, y, 8.5, 2) or triangle(x, y, 14.5, 8)
        elif kind == "next":
            hit = triangle(x, y, 1.5, 8) or triangle(x, y, 7.5, 14)
        elif kind == "end":
            hit = (11.5 <= x <= 13.5 and 2.5 <= y <= 13.5) or triangle(x, y, 3, 11)
        elif kind == "options":
            hit = 5 <= y <= 11 and abs(x - 8) <= (11 - y) * 0.9 + 0.3
        colour = (40, 60, 90) if kind == "options" else ((170, 40, 40) if kind == "stop" else PLAYER)
        return colour + (1,) if hit else (0, 0, 0, 0)
    return shade


write_png("product-icon.png", 32, 32, render(32, 32, icon), alpha=True)
write_png("about-artwork.png", ART_W, ART_H, render(ART_W, ART_H, artwork, samples=2), alpha=False)
write_tga("section-up.tga", 16, render(16, 16, arrow(True)))
write_tga("section-down.tga", 16, render(16, 16, arrow(False)))
write_tga("section-remove.tga", 16, render(16, 16, remove))
write_tga("section-add.tga", 16, render(16, 16, add))
for name, kind in (("backplot-play.tga", "play"), ("backplot-stop.tga", "stop"), ("backplot-start.tga", "start"),
                   ("backplot-previous.tga", "previous"), ("backplot-next.tga", "next"),
                   ("backplot-end.tga", "end"), ("backplot-options.tga", "options")):
    write_tga(name, 16, render(16, 16, player(kind)))
