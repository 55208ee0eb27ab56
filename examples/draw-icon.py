#!/usr/bin/env python3
"""Draws the octahedron program's icon (Octahedron.ico): the octahedron as the view first shows it, four
faces meeting at the vertex that points at the viewer, each in its lit colour, at 16 and 32 pixels, 32 bits
a pixel with transparency. Run it again after a change; the build embeds the file. Needs only Python 3."""

import pathlib
import struct

ICON = pathlib.Path(__file__).resolve().parent / "Octahedron.ico"

# The faces' colours in the first frame (red, green, blue), by the signs of their quarter: right and up.
FACES = {(1, 1): (255, 172, 57), (-1, 1): (208, 125, 42), (1, -1): (130, 78, 26), (-1, -1): (51, 31, 10)}


def picture(size):
    """Rows of (b, g, r, a) from the bottom row up, as an icon stores them."""
    rows = []
    for y in range(size - 1, -1, -1):
        row = []
        for x in range(size):
            u = (x + 0.5) / size * 2 - 1
            v = 1 - (y + 0.5) / size * 2
            if abs(u) + abs(v) > 0.94:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = FACES[(1 if u >= 0 else -1, 1 if v >= 0 else -1)]
            row.append((b, g, r, 255))
        rows.append(row)
    return rows


def image(size):
    colour = b"".join(bytes(pixel) for row in picture(size) for pixel in row)
    mask_row_bytes = (size + 31) // 32 * 4
    mask = bytes(mask_row_bytes * size)  # the alpha channel decides; the mask shows everything
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def main():
    sizes = [16, 32]
    images = [image(size) for size in sizes]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, body in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(body), offset)
        offset += len(body)
    ICON.write_bytes(data + b"".join(images))


if __name__ == "__main__":
    main()
