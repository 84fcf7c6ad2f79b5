#!/usr/bin/env python3
"""Draws the application icon MAINICON: a small game screen on a stand, with a picture placed
on it and the cross-hair of its centre. Writes mainicon.ico (32 x 36 and 18 x 18 pixels, each
in 16 and in 256 colours), vistrel2000.png (64 x 72) and, for the desktop's icon theme, the large
picture centred on a square of 36 x 36 in vistrel2000-36.png and vistrel2000-72.png (72 x 72).

Run from this folder: python3 make-icon.py
"""
import struct
import zlib

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def draw(width, height):
    """Returns rows of (r, g, b) or None for transparent pixels."""
    px = [[None] * width for _ in range(height)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(height, y1)):
            for x in range(max(0, x0), min(width, x1)):
                px[y][x] = colour(x, y) if callable(colour) else colour

    big = width >= 32
    bezel_h = 26 if big else 13
    # Bezel with a light upper-left edge and a dark lower-right edge.
    rect(0, 0, width, bezel_h, (96, 96, 104))
    rect(0, 0, width, 1, (208, 208, 216))
    rect(0, 0, 1, bezel_h, (208, 208, 216))
    rect(0, bezel_h - 1, width, bezel_h, (40, 40, 48))
    rect(width - 1, 0, width, bezel_h, (40, 40, 48))
    # The screen: a sky fading into a green floor, as a background image would show.
    sx0, sy0, sx1, sy1 = (2, 2, width - 2, bezel_h - 2)
    horizon = sy0 + (sy1 - sy0) * 2 // 3

    def sky(x, y):
        t = (y - sy0) / max(1, horizon - sy0)
        return (int(40 + 60 * t), int(80 + 90 * t), int(200 + 40 * t))

    rect(sx0, sy0, sx1, horizon, sky)
    rect(sx0, horizon, sx1, sy1, lambda x, y: (40, 150 - 8 * (y - horizon), 40))
    # The picture placed on it: a small house, and the cross-hair at its centre.
    if big:
        rect(15, 9, 23, 17, (224, 208, 64))
        rect(14, 7, 24, 9, (200, 40, 40))
        rect(17, 13, 20, 17, (120, 72, 24))
        cx, cy, arm = 19, 12, 4
    else:
        rect(8, 5, 12, 9, (224, 208, 64))
        rect(7, 4, 13, 5, (200, 40, 40))
        cx, cy, arm = 10, 6, 2
    for d in range(-arm, arm + 1):
        if 0 <= cx + d < width:
            px[cy][cx + d] = (255, 255, 255)
        if 0 <= cy + d < height:
            px[cy + d][cx] = (255, 255, 255)
    # Stand and foot.
    if big:
        rect(13, 26, 19, 31, (72, 72, 80))
        rect(7, 31, 25, 34, (96, 96, 104))
        rect(7, 31, 25, 32, (160, 160, 168))
    else:
        rect(7, 13, 11, 15, (72, 72, 80))
        rect(4, 15, 14, 17, (96, 96, 104))
    return px


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))


def palette_256(px):
    colours = []
    for row in px:
        for c in row:
            if c is not None and c not in colours:
                colours.append(c)
    colours = VGA + [c for c in colours if c not in VGA]
    assert len(colours) <= 256
    return colours + [(0, 0, 0)] * (256 - len(colours))


def dib(px, bits):
    height, width = len(px), len(px[0])
    palette = VGA if bits == 4 else palette_256(px)
    header = struct.pack('<IiiHHIIiiII', 40, width, height * 2, 1, bits, 0, 0, 0, 0, len(palette), 0)
    colour_table = b''.join(struct.pack('BBBB', b, g, r, 0) for (r, g, b) in palette)
    xor_rows, and_rows = [], []
    for row in reversed(px):
        indices = [0 if c is None else nearest(palette, c) for c in row]
        if bits == 4:
            data = bytes((indices[i] << 4) | (indices[i + 1] if i + 1 < width else 0) for i in range(0, width, 2))
        else:
            data = bytes(indices)
        xor_rows.append(data + b'\0' * (-len(data) % 4))
        mask = 0
        bits_row = bytearray()
        for x, c in enumerate(row):
            mask = (mask << 1) | (1 if c is None else 0)
            if x % 8 == 7:
                bits_row.append(mask)
                mask = 0
        if width % 8:
            bits_row.append(mask << (8 - width % 8))
        and_rows.append(bytes(bits_row) + b'\0' * (-len(bits_row) % 4))
    return header + colour_table + b''.join(xor_rows) + b''.join(and_rows)


def write_ico(path, images):
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for px, bits in images:
        blob = dib(px, bits)
        colours = 16 if bits == 4 else 0
        entries.append(struct.pack('<BBBBHHII', len(px[0]), len(px), colours, 0, 1, bits, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, 'wb') as f:
        f.write(struct.pack('<HHH', 0, 1, len(images)) + b''.join(entries) + b''.join(blobs))


def write_png(path, px, scale):
    height, width = len(px) * scale, len(px[0]) * scale
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            c = px[y // scale][x // scale]
            raw += bytes((0, 0, 0, 0) if c is None else (*c, 255))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def square(px):
    """The picture centred on a transparent square."""
    height, width = len(px), len(px[0])
    side = max(width, height)
    left, top = (side - width) // 2, (side - height) // 2
    out = [[None] * side for _ in range(side)]
    for y in range(height):
        out[top + y][left:left + width] = px[y]
    return out


large, small = draw(32, 36), draw(18, 18)
write_ico('mainicon.ico', [(large, 4), (large, 8), (small, 4), (small, 8)])
write_png('vistrel2000.png', large, 2)
write_png('vistrel2000-36.png', square(large), 1)
write_png('vistrel2000-72.png', square(large), 2)
