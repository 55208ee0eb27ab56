#!/usr/bin/env python3
"""Draws Felvaro's images: the toolbar strip (src/res/Toolbar.bmp), the two icon groups (src/res/Felvaro.ico,
src/res/FelvaroDocument.ico) and the desktop icon (src/res/felvaro-<size>.png, the main icon's pictures).

Every picture is a grid of letters, one letter a pixel, so it can be read and touched up here. Run it again
after a change; the build embeds the files it writes. Needs nothing but Python 3.
"""

import pathlib
import struct
import zlib

RES = pathlib.Path(__file__).resolve().parent.parent / "src" / "res"

# The toolbar uses the classic 16-colour palette; its light grey (index 7) is the button face colour, the
# background of every button picture.
TOOLBAR_PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
TOOLBAR_LETTERS = {
    "k": 0, "R": 1, "G": 2, "o": 3, "n": 4, "p": 5, "t": 6, ".": 7, "s": 7,
    "g": 8, "r": 9, "l": 10, "y": 11, "b": 12, "m": 13, "c": 14, "w": 15,
}

# Button pictures, 16 by 15, in button order.
NEW = [
    "................",
    "...kkkkkkk......",
    "...kwwwwwkk.....",
    "...kwwwwwkwk....",
    "...kwwwwwkwwk...",
    "...kwwwwwkkkkk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kkkkkkkkkkk..",
    "................",
]
OPEN = [
    "................",
    "..........kkk...",
    ".........k...k.k",
    "..............kk",
    ".kkk.........kkk",
    "kwyyk...........",
    "kwyyykkkkkk.....",
    "kwyyyyyyyyk.....",
    "kwyykkkkkkkkkkk.",
    "kwykoooooooooook",
    "kykoooooooooook.",
    "kkoooooooooook..",
    "kkkkkkkkkkkkk...",
    "................",
    "................",
]
SAVE = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kttkwwwwwwkttk.",
    ".kttkwwwwwwkttk.",
    ".kttkwggggwkttk.",
    ".kttkwwwwwwkttk.",
    ".kttkwggggwkttk.",
    ".kttkwwwwwwkttk.",
    ".ktttkkkkkktttk.",
    ".kttttttttttttk.",
    ".kttkkkkkkkkttk.",
    ".kttkssskksktkk.",
    ".kttkssskksktk..",
    ".kkkkkkkkkkkkk..",
    "................",
]
CUT = [
    "................",
    "....k.....k.....",
    "....k.....k.....",
    "....kk...kk.....",
    ".....k...k......",
    ".....kk.kk......",
    "......kwk.......",
    ".......k........",
    "......RkR.......",
    "...RRRR.RRRR....",
    "..R..RR.RR..R...",
    "..R...R.R...R...",
    "..R..RR.RR..R...",
    "...RRR...RRR....",
    "................",
]
COPY = [
    "kkkkkkk.........",
    "kwwwwwkk........",
    "kwnnnwkwk.......",
    "kwwwwwkkkk......",
    "kwnnkkkkkkk.....",
    "kwwwkwwwwwkk....",
    "kwnnkwnnnwkwk...",
    "kwwwkwwwwwkkkk..",
    "kwnnkwnnnnnnwk..",
    "kwwwkwwwwwwwwk..",
    "kkkkkwnnnnnnwk..",
    "....kwwwwwwwwk..",
    "....kwnnnnnnwk..",
    "....kwwwwwwwwk..",
    "....kkkkkkkkkk..",
]
PASTE = [
    "....kkkk........",
    ".kkkkyykkkk.....",
    "kooksssskook....",
    "kokkkkkkkkok....",
    "kooooooooook....",
    "kooooookkkkkkk..",
    "kooooookwwwwkwk.",
    "kooooookwnnwkkkk",
    "kooooookwwwwwwwk",
    "kooooookwnnnnnwk",
    "kooooookwwwwwwwk",
    "kooooookwnnnnnwk",
    ".kkkkkkkwwwwwwwk",
    ".......kkkkkkkkk",
    "................",
]
PRINT = [
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwnnnnwk....",
    "....kwwwwwwk....",
    "..kkkkkkkkkkkk..",
    ".kssssssssssssk.",
    ".kwwwwwwwwwwwwk.",
    ".ksssssssssGGsk.",
    ".kssssssssssssk.",
    ".kggggggggggggk.",
    ".kgkwwwwwwwwkgk.",
    ".kkkwwwwwwwwkkk.",
    "....kkkkkkkk....",
    "................",
]
ABOUT = [
    "................",
    "....kkkkkkk.....",
    "..kkwwwwwwwkk...",
    ".kwwwwbbbwwwwk..",
    ".kwwwbbwbbwwwk..",
    "kwwwwwwwbbwwwwk.",
    "kwwwwwwbbwwwwwk.",
    "kwwwwwbbwwwwwwk.",
    ".kwwwwbbwwwwwk..",
    ".kwwwwwwwwwwwk..",
    "..kkwwbbwwwkk...",
    "....kkkwwkk.....",
    "......kwk.......",
    ".......kk.......",
    "................",
]
BUTTONS = [NEW, OPEN, SAVE, CUT, COPY, PASTE, PRINT, ABOUT]

# The icons use a palette of their own: blues for the shaded cube, a few greys and the page colours.
ICON_PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black: outlines, and the colour of transparent pixels
    (0x10, 0x20, 0x58),  # 1 darkest blue: the shadowed side
    (0x1C, 0x3C, 0x9C),  # 2 dark blue
    (0x2C, 0x5C, 0xDC),  # 3 blue: the lit side
    (0x5C, 0x8C, 0xF4),  # 4 light blue
    (0x9C, 0xC0, 0xFC),  # 5 pale blue: the top
    (0xD8, 0xE8, 0xFF),  # 6 highlight
    (0xFF, 0xFF, 0xFF),  # 7 white
    (0x40, 0x40, 0x40),  # 8 dark grey
    (0x80, 0x80, 0x80),  # 9 grey
    (0xC0, 0xC0, 0xC0),  # 10 light grey
    (0xF0, 0xF0, 0xE8),  # 11 paper
    (0xFF, 0xE0, 0x60),  # 12 yellow: the light
    (0x00, 0x00, 0x00),
    (0x00, 0x00, 0x00),
    (0x00, 0x00, 0x00),
]
ICON_LETTERS = {
    " ": None, "k": 0, "1": 1, "2": 2, "3": 3, "4": 4, "5": 5, "6": 6, "w": 7,
    "d": 8, "g": 9, "s": 10, "p": 11, "y": 12,
}


def cube_face(px, py, size):
    """Which face of the cube covers the point (pixel centre), in a drawing of the given outer size: the
    top rhombus, the left or the right side hanging below it, or None."""
    scale = size / 32.0
    cx = size / 2.0
    half_w = 14.5 * scale
    top_y, mid_y = 0.5 * scale, 8.0 * scale
    side_h = 15.0 * scale
    dx = abs(px - cx)
    if dx > half_w:
        return None
    top_half_h = mid_y - top_y
    if dx / half_w + abs(py - mid_y) / top_half_h <= 1.0:
        return "top"
    upper = mid_y + top_half_h * (1 - dx / half_w)  # the lower edge of the rhombus at this column
    if py < upper or py > upper + side_h or py < mid_y:
        return None
    return "left" if px < cx else "right"


def cube(size):
    """A cube seen from above and in front: a pale top lit from behind, a lit left side and a shadowed
    right side, each shaded from light to dark, with black outer edges and black lines between faces."""
    faces = [[cube_face(x + 0.5, y + 0.5, size) for x in range(size)] for y in range(size)]
    grid = [[" "] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            face = faces[y][x]
            shade = y / size
            if face == "top":
                grid[y][x] = "6" if shade < 0.12 else "5" if shade < 0.24 else "4"
            elif face == "left":
                grid[y][x] = "4" if shade < 0.45 else "3" if shade < 0.75 else "2"
            elif face == "right":
                grid[y][x] = "2" if shade < 0.6 else "1"
    for y in range(size):
        for x in range(size):
            face = faces[y][x]
            if face in ("left", "right") and y > 0 and faces[y - 1][x] == "top":
                grid[y][x] = "k"
            if face == "right" and x > 0 and faces[y][x - 1] == "left":
                grid[y][x] = "k"
    outline(grid)
    return ["".join(row) for row in grid]


def outline(grid):
    """Turns every filled pixel that touches an empty one (or the border) into a black edge."""
    size_y, size_x = len(grid), len(grid[0])
    edges = []
    for y in range(size_y):
        for x in range(size_x):
            if grid[y][x] == " ":
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if nx < 0 or ny < 0 or nx >= size_x or ny >= size_y or grid[ny][nx] == " ":
                    edges.append((x, y))
                    break
    for x, y in edges:
        grid[y][x] = "k"


def page_with_cube(size):
    """The second icon: a sheet of paper with a folded corner and the cube on it, a document of the program."""
    grid = [[" "] * size for _ in range(size)]
    left, right, top, bottom = int(4 * size / 32), size - int(5 * size / 32), 0, size - 1
    fold = int(8 * size / 32)
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) > y - top:
                continue  # cut off the top-right corner
            grid[y][x] = "p"
    outline(grid)
    for i in range(fold + 1):  # the fold itself
        grid[top + i][right - fold] = "k"
        grid[top + fold][right - fold + i] = "k"
        for x in range(right - fold + 1, right - fold + i):
            grid[top + i][x] = "s"
    small = cube(20 if size >= 32 else 12)
    offset_x = left + (right - left + 1 - len(small)) // 2
    offset_y = bottom - len(small) - int(2 * size / 32)
    for y, row in enumerate(small):
        for x, letter in enumerate(row):
            if letter != " ":
                grid[offset_y + y][offset_x + x] = letter
    return ["".join(row) for row in grid]


def pixels_of(picture, letters):
    for row in picture:
        assert len(row) == len(picture[0]), picture
    return [[letters[letter] for letter in row] for row in picture]


def pack_4bpp_rows(rows):
    """Bottom-up rows of 4-bit indices, each padded to a multiple of 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        packed = bytearray()
        for x in range(0, len(row), 2):
            high = row[x]
            low = row[x + 1] if x + 1 < len(row) else 0
            packed.append(high << 4 | low)
        while len(packed) % 4:
            packed.append(0)
        out += packed
    return bytes(out)


def pack_mask_rows(rows):
    """Bottom-up 1-bit AND mask: 1 where the pixel is transparent."""
    out = bytearray()
    for row in reversed(rows):
        packed = bytearray((len(row) + 7) // 8)
        for x, value in enumerate(row):
            if value is None:
                packed[x // 8] |= 0x80 >> (x % 8)
        while len(packed) % 4:
            packed.append(0)
        out += packed
    return bytes(out)


def palette_bytes(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def info_header(width, height, size_image):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, size_image, 0, 0, 16, 16)


def write_toolbar():
    height = 15
    rows = [[] for _ in range(height)]
    for picture in BUTTONS:
        assert len(picture) == height, picture
        for y, row in enumerate(pixels_of(picture, TOOLBAR_LETTERS)):
            assert len(row) == 16, picture[y]
            rows[y] += row
    bits = pack_4bpp_rows(rows)
    header = info_header(len(rows[0]), height, len(bits))
    palette = palette_bytes(TOOLBAR_PALETTE)
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    (RES / "Toolbar.bmp").write_bytes(file_header + header + palette + bits)


def icon_image(picture):
    indices = pixels_of(picture, ICON_LETTERS)
    size = len(picture)
    colour = [[0 if value is None else value for value in row] for row in indices]
    xor_bits = pack_4bpp_rows(colour)
    and_bits = pack_mask_rows(indices)
    header = info_header(size, size * 2, len(xor_bits) + len(and_bits))
    return header + palette_bytes(ICON_PALETTE) + xor_bits + and_bits


def write_icon(name, pictures):
    images = [icon_image(picture) for picture in pictures]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for picture, image in zip(pictures, images):
        size = len(picture)
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    (RES / name).write_bytes(directory + entries + b"".join(images))


def write_png(name, picture, scale):
    raw = bytearray()
    for row in pixels_of(picture, ICON_LETTERS):
        line = bytearray()
        for value in row:
            rgba = (0, 0, 0, 0) if value is None else ICON_PALETTE[value] + (255,)
            line += bytes(rgba) * scale
        for _ in range(scale):
            raw += b"\0" + line
    size = len(picture) * scale

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    (RES / name).write_bytes(png)


def main():
    write_toolbar()
    main_icon = [cube(32), cube(16)]
    write_icon("Felvaro.ico", main_icon)
    write_icon("FelvaroDocument.ico", [page_with_cube(32), page_with_cube(16)])
    write_png("felvaro-16.png", main_icon[1], 1)
    write_png("felvaro-32.png", main_icon[0], 1)
    write_png("felvaro-64.png", main_icon[0], 2)


if __name__ == "__main__":
    main()
