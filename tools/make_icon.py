#!/usr/bin/env python3
"""Draw the application icon and write it as app/MAINICON.ico.

The artwork is produced procedurally so the icon can be regenerated (or
tweaked) without any image editor or third-party Python package: a rounded
blue tile carrying a switched-on toggle, the one-click gesture the program
is about.
"""

import math
import os
import struct
import sys

SIZE = 128
SUPERSAMPLE = 4  # 4x4 samples per pixel keeps curved edges smooth

# Tile geometry (pixel units, origin top-left).
TILE_MARGIN = 6.0
TILE_RADIUS = 26.0
TILE_TOP = (0x63, 0xB6, 0xFF)
TILE_BOTTOM = (0x1F, 0x5B, 0xD6)

# Toggle geometry.
TRACK_CX, TRACK_CY = 64.0, 66.0
TRACK_HALF_W, TRACK_HALF_H = 40.0, 21.0
TRACK_BORDER = 3.0
TRACK_TOP = (0x5E, 0xE0, 0x7E)
TRACK_BOTTOM = (0x2A, 0xB5, 0x4E)
KNOB_R = 16.0
KNOB_CX = TRACK_CX + TRACK_HALF_W - TRACK_HALF_H  # knob sits at the "on" end
KNOB_CY = TRACK_CY


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def lerp(a, b, t):
    return a + (b - a) * t


def mix_rgb(c0, c1, t):
    return tuple(lerp(c0[i], c1[i], t) / 255.0 for i in range(3))


def sd_round_rect(x, y, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    inside = min(max(qx, qy), 0.0)
    return outside + inside - r


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def smoothstep(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def over(dst, rgb, a):
    """Porter-Duff 'over' onto a premultiplied (r, g, b, a) accumulator."""
    if a <= 0.0:
        return dst
    k = 1.0 - a
    return (rgb[0] * a + dst[0] * k,
            rgb[1] * a + dst[1] * k,
            rgb[2] * a + dst[2] * k,
            a + dst[3] * k)


def shade(x, y):
    """Colour of one sample point, premultiplied RGBA in 0..1."""
    px = (0.0, 0.0, 0.0, 0.0)

    half = SIZE / 2.0
    tile_half = half - TILE_MARGIN
    d_tile = sd_round_rect(x, y, half, half, tile_half, tile_half, TILE_RADIUS)
    if d_tile > 0.0:
        return px

    t = clamp01((y - TILE_MARGIN) / (SIZE - 2 * TILE_MARGIN))
    px = over(px, mix_rgb(TILE_TOP, TILE_BOTTOM, t), 1.0)

    # A faint glossy band along the upper half gives the flat tile some depth
    # without drawing attention away from the switch.
    gloss = 0.16 * (1.0 - smoothstep(TILE_MARGIN, half, y))
    px = over(px, (1.0, 1.0, 1.0), gloss)

    # Soft shadow under the track lifts it off the tile.
    d_shadow = sd_round_rect(x, y - 3.0, TRACK_CX, TRACK_CY,
                             TRACK_HALF_W, TRACK_HALF_H, TRACK_HALF_H)
    px = over(px, (0.02, 0.10, 0.30), 0.30 * (1.0 - smoothstep(-3.0, 5.0, d_shadow)))

    d_track = sd_round_rect(x, y, TRACK_CX, TRACK_CY,
                            TRACK_HALF_W, TRACK_HALF_H, TRACK_HALF_H)
    if d_track <= 0.0:
        if d_track > -TRACK_BORDER:
            px = over(px, (1.0, 1.0, 1.0), 1.0)
        else:
            tt = clamp01((y - (TRACK_CY - TRACK_HALF_H)) / (2 * TRACK_HALF_H))
            px = over(px, mix_rgb(TRACK_TOP, TRACK_BOTTOM, tt), 1.0)

    d_knob_shadow = sd_circle(x, y - 2.0, KNOB_CX, KNOB_CY, KNOB_R)
    px = over(px, (0.0, 0.25, 0.05), 0.35 * (1.0 - smoothstep(-2.0, 3.5, d_knob_shadow)))

    if sd_circle(x, y, KNOB_CX, KNOB_CY, KNOB_R) <= 0.0:
        # Knob lightens toward its top so it reads as a rounded button.
        kt = clamp01((y - (KNOB_CY - KNOB_R)) / (2 * KNOB_R))
        grey = lerp(1.0, 0.90, kt)
        px = over(px, (grey, grey, grey), 1.0)

    return px


def render():
    """Return rows top-down of straight-alpha (r, g, b, a) byte tuples."""
    n = SUPERSAMPLE
    weight = 1.0 / (n * n)
    offsets = [(i + 0.5) / n for i in range(n)]
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            r = g = b = a = 0.0
            for oy in offsets:
                for ox in offsets:
                    s = shade(px + ox, py + oy)
                    r += s[0]
                    g += s[1]
                    b += s[2]
                    a += s[3]
            r *= weight
            g *= weight
            b *= weight
            a *= weight
            if a <= 0.0:
                row.append((0, 0, 0, 0))
                continue
            # Samples were averaged premultiplied; the ICO stores straight alpha.
            row.append((round(clamp01(r / a) * 255),
                        round(clamp01(g / a) * 255),
                        round(clamp01(b / a) * 255),
                        round(clamp01(a) * 255)))
        rows.append(row)
    return rows


def encode_ico(rows):
    width = height = SIZE
    xor = bytearray()
    for row in reversed(rows):  # DIBs are stored bottom-up
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))

    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line

    header = struct.pack("<IiiHHIIiiII",
                         40, width, height * 2, 1, 32, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask

    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII",
                        width & 0xFF, height & 0xFF, 0, 0, 1, 32,
                        len(image), 6 + 16)
    return icondir + entry + image


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "app", "MAINICON.ico")
    data = encode_ico(render())
    with open(out, "wb") as f:
        f.write(data)
    print("wrote %s (%d bytes)" % (out, len(data)))


if __name__ == "__main__":
    main()
