#!/usr/bin/env python3
"""Draws the pictures the product ships: in the stylesheet folder "tool.png",
the picture a setup sheet shows when the tool cannot be drawn (a plain end
mill on white), and "varno-integration-logo.png", the logo in the page header
(a zigzag toolpath over a stock block); in qor/ui/pages/pictures the bitmaps of the
parameter pages as bitmap-<id>.png, which the build embeds under those
numbers: 169 and 170, the toolpath page's depth compensation, a ball end mill
resting on the part with the point the toolpath follows marked in red, at the
centre of the ball (169) or at the tip of the tool (170); 1017 to 1023, the
cutting directions beside the strategy pages' direction lists: passes one
way (1017), the other way (1018) and both ways (1019) over a plate seen from
above, down (1020) and up (1021) a slope seen from the side, and a boss cut
around in conventional (1022) and climb milling (1023); and the linking
pages' pictures, smaller to fit beside their lists: the retraction between
two passes over a rise, shortest path (155), minimum (156) and full
retraction (157); the contact ramp between two neighbouring passes seen from
above, a straight line (158), a curve (159), a loop (319) and none (160, a
red cross); the ramping into the material seen from the side, along the
profile (165), as a helix (166), zig zag (283), plunging (285) and into a
predrilled hole (1024). Run it from this folder after changing a picture;
the pictures are committed."""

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



# The depth compensation pictures of the toolpath page.
PAGE_PICTURE_SIZE = 96
SAMPLES = 4  # per axis, for smooth edges

FACE = (240, 240, 240)
PART = (196, 178, 150)
PART_EDGE = (120, 104, 80)
SHANK = (150, 150, 158)
FLUTE = (70, 110, 200)
MARK = (220, 30, 30)

SURFACE = 72      # the part's top
RADIUS = 15       # the ball's radius
AXIS = 48         # the tool's axis
CENTRE = SURFACE - RADIUS
FLUTE_TOP = CENTRE - 22


def compensation_colour(x, y, mark_y):
    # The mark: a dot on the axis and a dashed level line through it.
    if (x - AXIS) ** 2 + (y - mark_y) ** 2 <= 3.2 ** 2:
        return MARK
    if abs(y - mark_y) <= 0.6 and (x < AXIS - 20 or x > AXIS + 20) and int(x) % 6 < 4:
        return MARK
    inside_ball = (x - AXIS) ** 2 + (y - CENTRE) ** 2 <= RADIUS ** 2
    in_body = abs(x - AXIS) <= RADIUS and FLUTE_TOP <= y <= CENTRE
    if inside_ball or in_body:
        # A cylinder lit from the left: lighter towards the left.
        light = 1.15 - 0.45 * (x - (AXIS - RADIUS)) / (2 * RADIUS)
        return tuple(min(255, int(c * light)) for c in FLUTE)
    if abs(x - AXIS) <= 10 and y < FLUTE_TOP:
        light = 1.15 - 0.45 * (x - (AXIS - 10)) / 20
        return tuple(min(255, int(c * light)) for c in SHANK)
    if y >= SURFACE:
        return PART_EDGE if y < SURFACE + 1.2 else PART
    return FACE


def compensation_pixel(mark_y):
    def pixel(px, py):
        total = [0, 0, 0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = compensation_colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, mark_y)
                for i in range(3):
                    total[i] += c[i]
        return bytes(t // (SAMPLES * SAMPLES) for t in total)
    return pixel



# The direction pictures of the strategy pages: passes in blue with their
# arrow heads, links between passes dashed, over the part.
PATH = (40, 80, 190)
LINK = (150, 150, 150)


def near_segment(x, y, a, b, width):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= width * width, t * math.hypot(dx, dy)


def in_arrow_head(x, y, a, b, size=7.0):
    # A triangle at b pointing from a to b.
    (ax, ay), (bx, by) = a, b
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    along = (x - bx) * ux + (y - by) * uy
    across = -(x - bx) * uy + (y - by) * ux
    return -size <= along <= 0 and abs(across) <= (along + size) * 0.55


def direction_colour(x, y, part, passes, links):
    for a, b in passes:
        if in_arrow_head(x, y, a, b):
            return PATH
        inside, _ = near_segment(x, y, a, b, 1.3)
        if inside:
            return PATH
    for a, b in links:
        inside, at = near_segment(x, y, a, b, 0.9)
        if inside and int(at) % 6 < 3:
            return LINK
    return PART if part(x, y) else FACE


def direction_pixel(part, passes, links):
    def pixel(px, py):
        total = [0, 0, 0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = direction_colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, part, passes, links)
                for i in range(3):
                    total[i] += c[i]
        return bytes(t // (SAMPLES * SAMPLES) for t in total)
    return pixel


def plate(x, y):
    return 10 <= x <= 86 and 10 <= y <= 86


def raster(reverse, alternate):
    # Four passes; one way, each link goes back to the start of the next pass,
    # both ways it steps over to the next pass, which runs back.
    passes, links = [], []
    rows = [22, 38, 54, 70]
    first, last = (74, 20) if reverse else (20, 74)
    for i, y in enumerate(rows):
        back = alternate and i % 2 == 1
        passes.append(((last, y), (first, y)) if back else ((first, y), (last, y)))
        if i + 1 < len(rows):
            end = passes[-1][1]
            links.append((end, (end[0] if alternate else first, rows[i + 1])))
    return passes, links


def slope(x, y):
    # The part's side: its top falls from the left to the right.
    return y >= 34 + (x - 10) * 0.5 and 10 <= x <= 86 and y <= 86


def along_slope(down):
    passes = []
    for offset in (8, 20):
        a = (16, 34 + 6 * 0.5 - offset)
        b = (80, 34 + 70 * 0.5 - offset)
        passes.append((a, b) if down else (b, a))
    return passes, []


def boss(x, y):
    return 36 <= x <= 60 and 36 <= y <= 60


def around_boss(clockwise):
    corners = [(24, 24), (72, 24), (72, 72), (24, 72)]
    if not clockwise:
        corners = corners[::-1]
    return [(corners[i], corners[(i + 1) % 4]) for i in range(4)], []


DIRECTION_PICTURES = {
    1017: (plate, raster(False, False)),
    1018: (plate, raster(True, False)),
    1019: (plate, raster(False, True)),
    1020: (slope, along_slope(True)),
    1021: (slope, along_slope(False)),
    # Around an outer wall, climb milling runs clockwise seen from above.
    1022: (boss, around_boss(False)),
    1023: (boss, around_boss(True)),
}

write_png("stylesheets/tool.png", 256, 256, tool_pixel)
write_png("stylesheets/varno-integration-logo.png", 210, 60, logo_pixel)
write_png("../qor/ui/pages/pictures/bitmap-169.png", PAGE_PICTURE_SIZE, PAGE_PICTURE_SIZE, compensation_pixel(CENTRE))
write_png("../qor/ui/pages/pictures/bitmap-170.png", PAGE_PICTURE_SIZE, PAGE_PICTURE_SIZE, compensation_pixel(SURFACE))
for number, (part, (passes, links)) in DIRECTION_PICTURES.items():
    write_png(f"../qor/ui/pages/pictures/bitmap-{number}.png", PAGE_PICTURE_SIZE, PAGE_PICTURE_SIZE,
              direction_pixel(part, passes, links))

# The linking pictures are drawn in the same 96 units and written smaller:
# each a part and toolpaths as polylines, cutting (an arrow at the end) or
# linking (dashed).
LINKING_PICTURE_SIZE = 64


def rise(x, y):
    # The part seen from the side, with a rise between the two passes.
    return 10 <= x <= 86 and (y >= 60 or (38 <= x <= 58 and y >= 44)) and y <= 86


def retraction(top):
    passes = [[(12, 58), (30, 58)], [(66, 58), (84, 58)]]
    if top is None:  # over the rise, just clear of it
        return passes, [[(30, 58), (36, 40), (60, 40), (66, 58)]]
    return passes, [[(30, 58), (30, top), (66, top), (66, 58)]]


def arc(cx, cy, radius, start, end, steps=16):
    return [(cx + radius * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + radius * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def contact(points):
    # Two neighbouring passes seen from above, joined while cutting.
    return [[(14, 26), (70, 26)] + points + [(70, 70), (14, 70)]], []


def block(x, y):
    # The part seen from the side: its top at 34.
    return 10 <= x <= 86 and 34 <= y <= 86


def drilled(x, y):
    return block(x, y) and not (42 <= x <= 54 and y <= 74)


def helix():
    return [(48 + 26 * math.sin(t / 4), 14 + 2.6 * t) for t in range(0, 25)]


LINKING_PICTURES = {
    155: (rise, retraction(None)),
    156: (rise, retraction(28)),
    157: (rise, retraction(12)),
    158: (plate, contact([])),
    159: (plate, contact(arc(70, 48, 22, -90, 90))),
    319: (plate, contact(arc(76, 48, 14, -120, 240, 24))),
    160: (plate, ([], [])),
    165: (block, ([[(14, 14), (62, 20), (82, 28), (34, 34), (14, 40)]], [])),
    166: (block, ([helix()], [])),
    283: (block, ([[(14, 12), (82, 20), (14, 28), (82, 36), (14, 44)]], [])),
    285: (block, ([[(48, 8), (48, 56)]], [])),
    1024: (drilled, ([[(48, 8), (48, 70)]], [])),
}


def linking_colour(number, x, y, part, cuts, links):
    if number == 160 and (near_segment(x, y, (24, 24), (72, 72), 4)[0] or
                          near_segment(x, y, (72, 24), (24, 72), 4)[0]):
        return MARK
    for points in cuts:
        if in_arrow_head(x, y, points[-2], points[-1]):
            return PATH
        for a, b in zip(points, points[1:]):
            if math.dist(a, b) > 1e-6 and near_segment(x, y, a, b, 1.3)[0]:
                return PATH
    for points in links:
        for a, b in zip(points, points[1:]):
            inside, at = near_segment(x, y, a, b, 0.9)
            if inside and int(at) % 6 < 3:
                return LINK
    return PART if part(x, y) else FACE


def linking_pixel(number, part, cuts, links):
    scale = PAGE_PICTURE_SIZE / LINKING_PICTURE_SIZE

    def pixel(px, py):
        total = [0, 0, 0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = linking_colour(number, (px + (sx + 0.5) / SAMPLES) * scale,
                                   (py + (sy + 0.5) / SAMPLES) * scale, part, cuts, links)
                for i in range(3):
                    total[i] += c[i]
        return bytes(t // (SAMPLES * SAMPLES) for t in total)
    return pixel


for number, (part, (cuts, links)) in LINKING_PICTURES.items():
    write_png(f"../qor/ui/pages/pictures/bitmap-{number}.png", LINKING_PICTURE_SIZE, LINKING_PICTURE_SIZE,
              linking_pixel(number, part, cuts, links))
