#!/usr/bin/env python3
"""Writes resources/LogoPathData.cpp: the logo outline in juce::Path's binary format.

The mark: a ring holding a lens-shaped eye on the left, a craggy mountain that leans on the
ring, and a band of water below the mountain. Five closed sub-paths, 83 lines and 26 cubic
curves; every point (control points too) is mapped so that the bounds are exactly
x 258.25..583.64 and y 217.22..376.53.

Run from anywhere: python3 resources/tools/make_logo_path.py
"""
import math
import os
import struct

X_MIN, X_MAX = 258.25, 583.64
Y_MIN, Y_MAX = 217.22, 376.53


def circle(cx, cy, r, segments, clockwise):
    """A closed circle of cubic segments, starting at the rightmost point."""
    k = 4.0 / 3.0 * math.tan(math.pi / (2 * segments))
    sign = 1 if clockwise else -1
    pts = []
    for i in range(segments + 1):
        a = sign * 2 * math.pi * i / segments
        pts.append((math.cos(a), math.sin(a), a))
    elems = [("m", [(cx + r, cy)])]
    for i in range(segments):
        c0, s0, _ = pts[i]
        c1, s1, _ = pts[i + 1]
        p1 = (cx + r * (c0 - sign * k * s0), cy + r * (s0 + sign * k * c0))
        p2 = (cx + r * (c1 + sign * k * s1), cy + r * (s1 - sign * k * c1))
        p3 = (cx + r * c1, cy + r * s1)
        elems.append(("b", [p1, p2, p3]))
    elems.append(("c", []))
    return elems


def lens(cx, cy, half_width, bulge):
    """An eye-shaped lens of two cubic curves."""
    left, right = (cx - half_width, cy), (cx + half_width, cy)
    return [
        ("m", [left]),
        ("b", [(cx - half_width / 2, cy - bulge), (cx + half_width / 2, cy - bulge), right]),
        ("b", [(cx + half_width / 2, cy + bulge), (cx - half_width / 2, cy + bulge), left]),
        ("c", []),
    ]


def mountain(key_points, segments_per_leg, crag):
    """A closed polygon along the ridge through key_points; the base closes it."""
    elems = [("m", [key_points[0]])]
    n = 0
    for leg, count in enumerate(segments_per_leg):
        (x0, y0), (x1, y1) = key_points[leg], key_points[leg + 1]
        dx, dy = x1 - x0, y1 - y0
        length = math.hypot(dx, dy)
        nx, ny = -dy / length, dx / length
        for i in range(1, count + 1):
            t = i / count
            offset = 0.0 if i == count else crag * (1 if (n % 3) == 1 else -0.5)
            n += 1
            elems.append(("l", [(x0 + dx * t + nx * offset, y0 + dy * t + ny * offset)]))
    elems.append(("c", []))
    return elems


def wave_band(x0, x1, top, thickness, amplitude, half_waves):
    """A band of water: a wavy top edge, a parallel wavy bottom edge, joined by two lines."""
    step = (x1 - x0) / half_waves

    def edge(y, forward):
        out = []
        for i in range(half_waves):
            j = i if forward else half_waves - 1 - i
            xa = x0 + j * step
            xb = xa + step
            up = -amplitude if j % 2 == 0 else amplitude
            if forward:
                out.append(("b", [(xa + step / 3, y + up), (xa + 2 * step / 3, y + up), (xb, y)]))
            else:
                out.append(("b", [(xa + 2 * step / 3, y + up), (xa + step / 3, y + up), (xa, y)]))
        return out

    elems = [("m", [(x0, top)])]
    elems += edge(top, True)
    elems.append(("l", [(x1, top + thickness)]))
    elems += edge(top + thickness, False)
    elems.append(("l", [(x0, top)]))
    elems.append(("c", []))
    return elems


def design():
    cx, cy = 328.25, 290.0
    elems = []
    elems += circle(cx, cy, 70.0, 8, clockwise=True)
    elems += circle(cx, cy, 46.0, 8, clockwise=False)
    elems += lens(cx, cy, 31.0, 19.0)
    ridge = [(386.0, 333.0), (421.0, 284.0), (437.0, 297.0), (481.0, 217.22),
             (513.0, 268.0), (541.0, 247.0), (583.64, 333.0)]
    elems += mountain(ridge, [11, 6, 19, 14, 10, 21], crag=1.3)
    elems += wave_band(372.0, 583.64, 350.0, 15.0, 5.5, 4)
    return elems


def normalise(elems):
    xs = [p[0] for _, pts in elems for p in pts]
    ys = [p[1] for _, pts in elems for p in pts]
    lx, hx, ly, hy = min(xs), max(xs), min(ys), max(ys)

    def fx(x):
        return X_MIN if x == lx else X_MAX if x == hx else X_MIN + (x - lx) * (X_MAX - X_MIN) / (hx - lx)

    def fy(y):
        return Y_MIN if y == ly else Y_MAX if y == hy else Y_MIN + (y - ly) * (Y_MAX - Y_MIN) / (hy - ly)

    return [(kind, [(fx(x), fy(y)) for x, y in pts]) for kind, pts in elems]


def encode(elems):
    out = bytearray(b"n")
    for kind, pts in elems:
        out += kind.encode()
        for x, y in pts:
            out += struct.pack("<ff", x, y)
    out += b"e\0\0"
    return bytes(out)


def main():
    elems = normalise(design())
    data = encode(elems)
    kinds = [k for k, _ in elems]
    assert len(data) == 1451, len(data)
    assert data[1448:1449] == b"e"
    assert kinds.count("m") == 5 and kinds.count("c") == 5
    assert kinds.count("l") == 83 and kinds.count("b") == 26, (kinds.count("l"), kinds.count("b"))

    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    here = os.path.dirname(os.path.abspath(__file__))
    target = os.path.join(here, "..", "LogoPathData.cpp")
    with open(target, "w") as f:
        f.write("// The logo outline (also the watermark) in juce::Path's binary format: a ring holding a\n")
        f.write("// lens, a mountain leaning on it and a band of water; bounds x 258.25..583.64,\n")
        f.write("// y 217.22..376.53. Written by resources/tools/make_logo_path.py; edit that, not this.\n")
        f.write('#include "EmbeddedResources.h"\n\n')
        f.write("const unsigned char logoPathData[logoPathDataSize] = {\n")
        f.write("\n".join(lines) + "\n};\n")


if __name__ == "__main__":
    main()
