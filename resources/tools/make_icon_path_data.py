#!/usr/bin/env python3
"""Writes resources/IconPathData.cpp: the left panel's four item icons in juce::Path's binary
format (non-zero winding; 'm'/'l'/'b' records with little-endian float coordinates, 'c' closes
a sub-path, 'e' ends the path, followed by two zero bytes).

Every icon is built from filled shapes: straight bars (line segments with a thickness), polygons
and discs; a hole is the same shape wound the other way. Run: python3 make_icon_path_data.py
"""

import math
import os
import struct

KAPPA = 0.5522847498  # cubic handle length of a quarter circle, per unit radius


class Icon:
    def __init__(self):
        self.data = bytearray(b"n")

    def _point(self, x, y):
        self.data += struct.pack("<ff", x, y)

    def polygon(self, points, hole=False):
        """A closed polygon, wound clockwise on screen (counter-clockwise for a hole)."""
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]))
        if (area < 0) != hole:
            points = points[::-1]
        self.data += b"m"; self._point(*points[0])
        for p in points[1:]:
            self.data += b"l"; self._point(*p)
        self.data += b"c"

    def bar(self, p0, p1, thickness):
        """The segment p0-p1 as a bar of the given thickness, lengthened by half of it at both
        ends so that bars meeting at a corner close it."""
        (x0, y0), (x1, y1) = p0, p1
        length = math.hypot(x1 - x0, y1 - y0)
        ux, uy = (x1 - x0) / length, (y1 - y0) / length
        h = thickness / 2
        x0, y0, x1, y1 = x0 - ux * h, y0 - uy * h, x1 + ux * h, y1 + uy * h
        nx, ny = -uy * h, ux * h
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])

    def polyline(self, points, thickness):
        for p0, p1 in zip(points, points[1:]):
            self.bar(p0, p1, thickness)

    def disc(self, cx, cy, r, hole=False):
        k = KAPPA * r
        s = -1 if hole else 1  # clockwise on screen: right, bottom, left, top
        self.data += b"m"; self._point(cx + r, cy)
        quarters = [((cx + r, cy + s * k), (cx + k, cy + s * r), (cx, cy + s * r)),
                    ((cx - k, cy + s * r), (cx - r, cy + s * k), (cx - r, cy)),
                    ((cx - r, cy - s * k), (cx - k, cy - s * r), (cx, cy - s * r)),
                    ((cx + k, cy - s * r), (cx + r, cy - s * k), (cx + r, cy))]
        for c1, c2, end in quarters:
            self.data += b"b"; self._point(*c1); self._point(*c2); self._point(*end)
        self.data += b"c"

    def ring(self, cx, cy, outer, inner):
        self.disc(cx, cy, outer)
        self.disc(cx, cy, inner, hole=True)

    def finish(self):
        return bytes(self.data + b"e\0\0")


def folder(icon, right_end_y, bottom_end_x):
    """A folder outline with a tab at the top left, open at its lower right corner where a badge
    sits: the right side stops at right_end_y, the bottom at bottom_end_x."""
    icon.polyline([(44, right_end_y), (44, 11), (22, 11), (18, 5), (4, 5), (4, 40), (bottom_end_x, 40)], 3)


def open_icon():
    icon = Icon()
    folder(icon, 25, 25)
    icon.ring(33, 33, 8.5, 5.5)                 # lens
    icon.bar((39.5, 39.5), (45.5, 45.5), 4.2)   # handle
    return icon.finish()


def save_icon():
    icon = Icon()
    folder(icon, 23, 22)
    icon.ring(35, 35, 11, 8.6)                  # badge
    icon.bar((35, 29), (35, 37), 2.8)           # arrow shaft
    icon.polygon([(30.2, 36), (39.8, 36), (35, 41.5)])  # arrow head
    return icon.finish()


def feedback_icon():
    icon = Icon()
    icon.polyline([(4, 22), (4, 44), (44, 44), (44, 22)], 3)   # envelope body
    icon.polyline([(4, 22), (24, 34), (44, 22)], 3)             # front pocket
    icon.bar((4, 22), (10, 17.5), 2.4)                          # opened back flap, beside the sheet
    icon.bar((38, 17.5), (44, 22), 2.4)
    icon.polyline([(11, 26), (11, 4), (37, 4), (37, 26)], 2.4)  # letter sheet standing in it
    for y, right in ((10.5, 32), (15.5, 32), (20.5, 26)):       # lines of writing
        icon.bar((16, y), (right, y), 2)
    return icon.finish()


def about_icon():
    icon = Icon()
    icon.polyline([(1.2, 9), (10, 1.2), (18.8, 9)], 2.2)                       # pitched roof
    icon.polyline([(3.6, 8), (3.6, 16.9), (8, 16.9), (8, 11.4), (12, 11.4),
                   (12, 16.9), (16.4, 16.9), (16.4, 8)], 2)                     # walls, door opening
    return icon.finish()


def c_array(name, data):
    rows = [", ".join("0x%02x" % b for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    return ("const unsigned char %s[] = {\n    %s\n};\nconst std::size_t %sSize = sizeof (%s);\n"
            % (name, ",\n    ".join(rows), name, name))


def main():
    icons = [("openIconData", "a folder with a magnifying glass over its lower right corner", open_icon()),
             ("saveIconData", "a folder with a downward arrow in a circle over its lower right corner", save_icon()),
             ("feedbackIconData", "an open envelope with a letter sheet standing in it", feedback_icon()),
             ("aboutIconData", "a house: pitched roof, walls and a door opening", about_icon())]
    out = ["// The left panel's item icons in juce::Path's binary format, non-zero winding.",
           "// Written by resources/tools/make_icon_path_data.py; edit that, not this.",
           '#include "EmbeddedResources.h"', ""]
    for name, what, data in icons:
        out.append("// %s" % what)
        out.append(c_array(name, data))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "IconPathData.cpp")
    with open(path, "w") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
