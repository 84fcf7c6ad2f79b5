"""Image files for the end-to-end test, written with the standard library only.

The background is a 640 x 480 PNG: a 40-pixel frame around four quadrants of plain colours, so
that a screenshot shows whether it was scaled down to 320 x 240 (the frame is then 20 pixels wide).
The picture is 48 x 64 in 256 colours: a red top row over a yellow body, with a key colour in
its bottom-left pixel and in an 8 x 8 hole near its top-left corner. The key colour appears
nowhere else in the palette, so every key pixel is left out when the picture is drawn.
"""

import functools
import struct
import zlib

BACKGROUND_SIZE = (640, 480)
FRAME_PX = 40
FRAME = (0, 190, 190)
QUADRANTS = {  # (left half, top half) -> colour
    (True, True): (30, 110, 200),
    (False, True): (40, 160, 60),
    (True, False): (140, 60, 160),
    (False, False): (120, 120, 120),
}

PICTURE_SIZE = (48, 64)
KEY = (255, 0, 255)
TOP_ROW = (220, 30, 30)
BODY = (250, 210, 20)
HOLE = range(4, 12)  # columns and rows of the key-coloured hole, picture coordinates

KEY_INDEX, BODY_INDEX, TOP_ROW_INDEX = 0, 1, 2


def background_colour(x, y, width, height):
    """Colour of the background at (x, y) of an image of width x height drawn from it."""
    frame_x = FRAME_PX * width // BACKGROUND_SIZE[0]
    frame_y = FRAME_PX * height // BACKGROUND_SIZE[1]
    if x < frame_x or y < frame_y or x >= width - frame_x or y >= height - frame_y:
        return FRAME
    return QUADRANTS[(x < width // 2, y < height // 2)]


def png_bytes():
    width, height = BACKGROUND_SIZE
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter type None
        for x in range(width):
            rows.extend(background_colour(x, y, width, height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


@functools.lru_cache(maxsize=None)
def picture_palette():
    palette = [KEY, BODY, TOP_ROW]
    palette += [(i, 255 - i, 128) for i in range(len(palette), 256)]
    assert palette.count(KEY) == 1
    return tuple(palette)


@functools.lru_cache(maxsize=None)
def picture_indices():
    """Palette indices, rows top to bottom."""
    width, height = PICTURE_SIZE
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if y == 0:
                row.append(TOP_ROW_INDEX)
            elif (x in HOLE and y in HOLE) or (x == 0 and y == height - 1):
                row.append(KEY_INDEX)
            else:
                row.append(BODY_INDEX)
        rows.append(tuple(row))
    return tuple(rows)


def picture_colour(x, y):
    """Colour the picture shows at its own (x, y), or None where it lets the background through."""
    index = picture_indices()[y][x]
    return None if index == KEY_INDEX else picture_palette()[index]


def xyz_bytes():
    # "XYZ1", width and height as unsigned 16-bit little-endian, then one zlib stream with the
    # 256 RGB palette entries followed by one index byte per pixel, rows top to bottom.
    width, height = PICTURE_SIZE
    payload = bytes(c for rgb in picture_palette() for c in rgb)
    payload += bytes(i for row in picture_indices() for i in row)
    return b"XYZ1" + struct.pack("<HH", width, height) + zlib.compress(payload, 6)


def bmp_bytes():
    """The same picture as an 8-bit Windows bitmap (rows bottom to top)."""
    width, height = PICTURE_SIZE
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in picture_palette())
    stride = (width + 3) // 4 * 4
    pixels = b"".join(bytes(row) + bytes(stride - width) for row in reversed(picture_indices()))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + palette + pixels


def truncated_png_bytes():
    """The background cut off inside its image data."""
    whole = png_bytes()
    return whole[: len(whole) // 2]
