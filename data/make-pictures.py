#!/usr/bin/env python3
"""Draws the pictures the product ships: in the stylesheet folder "tool.png",
the picture a setup sheet shows when the tool cannot be drawn (a plain end
mill on white), and "varno-integration-logo.png", the logo in the page header
(a zigzag toolpath over a stock block); in qor/ui/pages/pictures the bitmaps of the
parameter pages as bitmap-<id>.png, which the build embeds under those
numbers: 169 and 170, the toolpath page's depth compensation, a ball end mill
resting on the part with the point the toolpath follows marked in red, at the
centre of the ball (169) or at the tip of the tool (170); 1017 to 1023, the
cutting directions beside the strategy pages' direction lists: the cutter
seen from above taking its step off the material, every pass climbing with
the way back a link (one way, 1017), every pass conventional (the other way,
1018), one pass each way (both ways, 1019), conventional (1022) and climb
milling (1023), and down (1020) and up (1021) a slope seen from the side;
129 to 131, the geometry page's containment: the tool on the boundary, inside
or outside it; 186 to 192, the geometry tree's icons; 162 to 164, the rest
material's source: an operation, a model file, a reference tool; and the linking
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


DIRECTION_PICTURES = {
    1020: (slope, along_slope(True)),
    1021: (slope, along_slope(False)),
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


# ---- Pictures that explain a choice by the cutter's engagement ----------
# Seen from above, the spindle turning clockwise: the cutter (grey, its
# flutes marked) takes a step off the material (brown) while it feeds along
# the blue arrow; the curved arrow around it is its turning. With the
# material on the right of the feed the teeth enter thick and leave thin
# (climb milling), on the left they enter thin (conventional milling).
STEEL = (150, 156, 170)
STEEL_EDGE = (80, 84, 96)
TURN = (60, 60, 60)


def in_polyline(x, y, points, width):
    return any(math.dist(a, b) > 1e-6 and near_segment(x, y, a, b, width)[0] for a, b in zip(points, points[1:]))


def engagement_colour(x, y, feed_right, back):
    # The cutter feeds along y = 44 to the right (or left); the material lies
    # below the pass (image y growing downwards), cut down to 58 behind the cutter.
    cx, cy, radius = 48, 42, 16
    behind = x < cx if feed_right else x > cx
    # The feed: an arrow along the pass ahead of the cutter.
    ahead = [(cx + 20, cy), (cx + 40, cy)] if feed_right else [(cx - 20, cy), (cx - 40, cy)]
    if in_arrow_head(x, y, ahead[0], ahead[1], 8) or near_segment(x, y, ahead[0], ahead[1], 1.6)[0]:
        return PATH
    if back == "link":
        # One direction only: the way back is a dashed link above the part.
        a, b = ((86, 14), (12, 14)) if feed_right else ((10, 14), (84, 14))
        inside, at = near_segment(x, y, a, b, 1.0)
        if inside and int(at) % 6 < 3 or in_arrow_head(x, y, a, b, 6):
            return LINK
    elif back == "cut":
        # Both ways: the next pass cuts back, as a second arrow.
        a, b = ((84, 14), (16, 14)) if feed_right else ((12, 14), (80, 14))
        if in_arrow_head(x, y, a, b, 8) or near_segment(x, y, a, b, 1.6)[0]:
            return PATH
    # The turning: an arc around the cutter, clockwise, ending in a head.
    ring = math.hypot(x - cx, y - cy)
    angle = math.degrees(math.atan2(y - cy, x - cx))
    if abs(ring - (radius + 6)) <= 1.2 and -160 <= angle <= -20:
        return TURN
    tip = (cx + (radius + 6) * math.cos(math.radians(-20)), cy + (radius + 6) * math.sin(math.radians(-20)))
    before = (cx + (radius + 6) * math.cos(math.radians(-32)), cy + (radius + 6) * math.sin(math.radians(-32)))
    if in_arrow_head(x, y, before, (tip[0] + (tip[0] - before[0]) * 0.6, tip[1] + (tip[1] - before[1]) * 0.6), 7):
        return TURN
    if ring <= radius:
        if ring >= radius - 1.2:
            return STEEL_EDGE
        # Two flutes across the cutter.
        if near_segment(x, y, (cx - radius * 0.7, cy - radius * 0.7), (cx + radius * 0.7, cy + radius * 0.7), 0.9)[0] or \
           near_segment(x, y, (cx - radius * 0.7, cy + radius * 0.7), (cx + radius * 0.7, cy - radius * 0.7), 0.9)[0]:
            return STEEL_EDGE
        return STEEL
    top = 58 if behind else 50
    if 8 <= x <= 88 and top <= y <= 88:
        return PART_EDGE if y < top + 1.2 else PART
    return FACE


def engagement_pixel(feed_right, back):
    def pixel(px, py):
        total = [0, 0, 0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = engagement_colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, feed_right, back)
                for i in range(3):
                    total[i] += c[i]
        return bytes(t // (SAMPLES * SAMPLES) for t in total)
    return pixel


# The material lies below the pass: feeding to the right it is on the
# feed's right, climb milling; to the left, conventional.
ENGAGEMENT_PICTURES = {
    1017: (True, "link"),    # one way: every pass climbs, the way back is a link
    1018: (False, "link"),   # the other way: every pass is conventional
    1019: (True, "cut"),     # both ways: one pass climbs, the next cuts back
    1022: (False, None),     # conventional milling
    1023: (True, None),      # climb milling
}
for number, (feed_right, back) in ENGAGEMENT_PICTURES.items():
    write_png(f"../qor/ui/pages/pictures/bitmap-{number}.png", PAGE_PICTURE_SIZE, PAGE_PICTURE_SIZE,
              engagement_pixel(feed_right, back))


# ---- The geometry page's containment: where the tool stands on the boundary
# Seen from above: the boundary (black) around the region to cut, the tool
# (grey circle with its centre marked red) at its centre on the line (129),
# inside touching it (131) or outside touching it (130).
CONTAINMENT_SIZE = 128
BOUNDARY = (30, 30, 30)
REGION = (226, 214, 190)


def containment_colour(x, y, offset):
    left, top, right, bottom = 30, 22, 110, 106
    radius = 14
    cx, cy = left + offset, 64
    if (x - cx) ** 2 + (y - cy) ** 2 <= 2.6 ** 2:
        return MARK
    ring = math.hypot(x - cx, y - cy)
    on_line = (abs(x - left) <= 1.2 or abs(x - right) <= 1.2) and top <= y <= bottom or \
              (abs(y - top) <= 1.2 or abs(y - bottom) <= 1.2) and left <= x <= right
    if ring <= radius:
        if on_line:
            return BOUNDARY
        return STEEL_EDGE if ring >= radius - 1.2 else STEEL
    if on_line:
        return BOUNDARY
    if left < x < right and top < y < bottom:
        return REGION
    return FACE


def containment_pixel(offset):
    def pixel(px, py):
        total = [0, 0, 0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = containment_colour(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES, offset)
                for i in range(3):
                    total[i] += c[i]
        return bytes(t // (SAMPLES * SAMPLES) for t in total)
    return pixel


for number, offset in ((129, 0), (131, 14), (130, -14)):
    write_png(f"../qor/ui/pages/pictures/bitmap-{number}.png", CONTAINMENT_SIZE, CONTAINMENT_SIZE,
              containment_pixel(offset))


# ---- The rest-material page's source, in the linking pictures' size -----
# What the remaining material is taken from: an earlier operation (its
# passes over the part, 162), a model file (a triangulated solid, 163) or a
# larger reference tool whose corners the smaller one reaches (164).
def rest_colour(number, x, y):
    if number == 162:
        for row in (24, 40, 56):
            if near_segment(x, y, (16, row), (80, row), 1.3)[0]:
                return PATH
            if in_arrow_head(x, y, (16, row), (84, row)):
                return PATH
        return PART if 10 <= x <= 86 and 14 <= y <= 66 else (PART if 10 <= x <= 86 and 66 < y <= 86 else FACE)
    if number == 163:
        # A triangulated block seen at an angle: its faces and edges.
        corners = [(20, 36), (56, 20), (80, 34), (44, 50), (20, 74), (44, 88), (80, 72)]
        edges = [(0, 1), (1, 2), (2, 3), (3, 0), (0, 4), (3, 5), (2, 6), (4, 5), (5, 6), (0, 2), (3, 4), (3, 6)]
        for a, b in edges:
            if near_segment(x, y, corners[a], corners[b], 1.1)[0]:
                return STEEL_EDGE
        top = [corners[i] for i in (0, 1, 2, 3)]
        if point_in_polygon(x, y, top):
            return (214, 220, 232)
        if point_in_polygon(x, y, [corners[i] for i in (0, 3, 5, 4)]):
            return (170, 178, 196)
        if point_in_polygon(x, y, [corners[i] for i in (3, 2, 6, 5)]):
            return (140, 148, 168)
        return FACE
    # 164: a corner of the part seen from the side; the larger reference
    # tool (outline) cannot reach into it, the smaller one (grey) takes the rest (red).
    if 10 <= x <= 86 and y >= 80 or 70 <= x <= 86 and y >= 12:
        return PART
    if math.hypot(x - 48, y - 58) <= 22 and not math.hypot(x - 48, y - 58) <= 20.6:
        return STEEL_EDGE
    if math.hypot(x - 60, y - 70) <= 10:
        return STEEL
    if x >= 56 and y >= 66 and x <= 70 and y <= 80 and math.hypot(x - 48, y - 58) > 22:
        return MARK
    return FACE


def point_in_polygon(x, y, points):
    inside = False
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def rest_pixel(number):
    scale = PAGE_PICTURE_SIZE / LINKING_PICTURE_SIZE

    def pixel(px, py):
        total = [0, 0, 0]
        for sy in range(SAMPLES):
            for sx in range(SAMPLES):
                c = rest_colour(number, (px + (sx + 0.5) / SAMPLES) * scale, (py + (sy + 0.5) / SAMPLES) * scale)
                for i in range(3):
                    total[i] += c[i]
        return bytes(t // (SAMPLES * SAMPLES) for t in total)
    return pixel


for number in (162, 163, 164):
    write_png(f"../qor/ui/pages/pictures/bitmap-{number}.png", LINKING_PICTURE_SIZE, LINKING_PICTURE_SIZE,
              rest_pixel(number))


# ---- The geometry page's tree icons, 16 by 16 on black (the mask colour) --
# 192 a chain (linked segments), 189 a point chain (dots on a line), 186 a
# line, 187 an arc, 190 a spline, 188 a NURBS curve (with its control
# points), 191 a start or end point (a flag).
ICON_INK = (20, 60, 160)
ICON_POINT = (200, 40, 40)


def icon_colour(number, x, y):
    def line(points, width=0.8):
        return in_polyline(x, y, points, width)

    if number == 192:
        if line([(2, 12), (6, 4), (10, 12), (14, 4)], 1.0):
            return ICON_INK
    elif number == 189:
        for cx in (3, 8, 13):
            if (x - cx) ** 2 + (y - 8) ** 2 <= 2.2 ** 2:
                return ICON_POINT
        if line([(2, 8), (14, 8)], 0.5):
            return ICON_INK
    elif number == 186:
        if line([(2, 13), (14, 3)], 1.0):
            return ICON_INK
    elif number == 187:
        if abs(math.hypot(x - 8, y - 13) - 9) <= 1.0 and y <= 12.5:
            return ICON_INK
    elif number == 190:
        if line([(1.5 + t * 0.5, 8 + 5 * math.sin(t * 0.24)) for t in range(0, 27)], 1.0):
            return ICON_INK
    elif number == 188:
        controls = [(2, 13), (5, 3), (11, 13), (14, 3)]
        for cx, cy in controls:
            if abs(x - cx) <= 1.3 and abs(y - cy) <= 1.3:
                return ICON_POINT
        curve = []
        for i in range(21):
            t = i / 20
            u = 1 - t
            curve.append((u ** 3 * 2 + 3 * u * u * t * 5 + 3 * u * t * t * 11 + t ** 3 * 14,
                          u ** 3 * 13 + 3 * u * u * t * 3 + 3 * u * t * t * 13 + t ** 3 * 3))
        if line(curve, 0.9):
            return ICON_INK
    elif number == 191:
        if line([(4, 2), (4, 15)], 0.8):
            return ICON_INK
        if point_in_polygon(x, y, [(4.5, 2), (14, 5), (4.5, 8)]):
            return ICON_POINT
    return (0, 0, 0)


def icon_pixel(number):
    def pixel(px, py):
        # Without smoothing: the black around the figure is the image list's mask colour.
        return bytes(icon_colour(number, px + 0.5, py + 0.5))
    return pixel


for number in (186, 187, 188, 189, 190, 191, 192):
    write_png(f"../qor/ui/pages/pictures/bitmap-{number}.png", 16, 16, icon_pixel(number))
