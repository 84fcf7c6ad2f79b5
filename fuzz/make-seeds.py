#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: small, valid files of every image kind the
readers take (BMP of every depth with RLE and bitfields, ICO, PNG of every colour type,
placeable WMF, EMF, and the JPEGs that fuzz_jpeg_seeds writes).

The seeds of each kind go to OUT_FOLDER/<extension>/, the corpus of fuzz_<extension>. Each is
the file itself; a PNG seed has the control byte of fuzz_png ahead of it (0: chunk CRCs set
right before the load, see fuzz/loadanddraw.h). Standard library only.

    make-seeds.py OUT_FOLDER [--jpeg-tool PATH_TO_fuzz_jpeg_seeds]
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib

from xyzseeds import xyz_seeds

# What fuzz_<extension> expects ahead of the file.
PREFIXES = {"png": b"\0"}


def pattern(x, y, channel=0):
    """A value 0..255 with edges and gradients, the same for every kind."""
    return ((x * (7 + 5 * channel) + y * (3 + 11 * channel)) ^ (0xA0 if (x // 4 + y // 4 + channel) % 2 else 0)) & 0xFF


# --- BMP ---------------------------------------------------------------------------------------

def palette(count):
    return [(pattern(i, 0, 0), pattern(i, 1, 1), pattern(i, 2, 2)) for i in range(count)]


def bmp_palette_bytes(colours, quad=True):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) if quad else struct.pack("<BBB", b, g, r)
                    for (r, g, b) in colours)


def pack_bits(values, bits):
    """Values below 8 bits packed from the high bits of each byte down."""
    out, acc, used = bytearray(), 0, 0
    for v in values:
        acc = (acc << bits) | v
        used += bits
        if used == 8:
            out.append(acc)
            acc, used = 0, 0
    if used:
        out.append(acc << (8 - used))
    return bytes(out)


def pack_row(values, bits):
    """One row of indices or packed pixels at bits per pixel, padded to 4 bytes."""
    if bits >= 8:
        out = b"".join(v.to_bytes(bits // 8, "little") for v in values)
    else:
        out = pack_bits(values, bits)
    return out + bytes(-len(out) % 4)


def bmp_file(width, height, bits, pixel_bytes, colours=(), compression=0, header=40, masks=None,
             top_down=False):
    """A BMP with an info header of `header` bytes (12 core, 40, 108 v4, 124 v5)."""
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        pal = bmp_palette_bytes(colours, quad=False)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, -height if top_down else height, 1, bits,
                           compression, len(pixel_bytes), 2835, 2835, len(colours), 0)
        if header >= 52 or masks:
            r, g, b, a = tuple(masks or ()) + (0,) * (4 - len(masks or ()))
            extra = struct.pack("<IIII", r, g, b, a)
            if header == 40:
                info += extra[:12]  # BI_BITFIELDS after a 40-byte header: three masks
            else:
                info += extra
        if header >= 108:
            info += struct.pack("<I", 0x73524742)  # 'sRGB'
            info += b"\0" * 36 + b"\0" * 12  # endpoints and gamma
        if header == 124:
            info += struct.pack("<IIII", 4, 0, 0, 0)  # intent, profile data, size, reserved
        pal = bmp_palette_bytes(colours)
    offset = 14 + len(info) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(pixel_bytes), 0, 0, offset) + info + pal + pixel_bytes


def indexed_bmp(width, height, bits, **kw):
    count = 1 << bits
    rows = [[pattern(x, y) % count for x in range(width)] for y in range(height)]
    data = b"".join(pack_row(r, bits) for r in reversed(rows))
    return bmp_file(width, height, bits, data, palette(count), **kw)


def rgb_bmp(width, height, bits, masks=None, **kw):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r, g, b = pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2)
            if bits == 24:
                row.append(b | g << 8 | r << 16)
            elif bits == 32:
                row.append(b | g << 8 | r << 16 | (x * 16 & 0xFF) << 24)
            elif masks == (0xF800, 0x07E0, 0x001F):
                row.append((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
            else:
                row.append((r >> 3) << 10 | (g >> 3) << 5 | b >> 3)
        rows.append(row)
    data = b"".join(pack_row(r, bits) for r in reversed(rows))
    compression = 3 if masks else 0
    return bmp_file(width, height, bits, data, compression=compression, masks=masks, **kw)


def rle8_bmp():
    codes = bytes([
        4, 1, 3, 2,             # runs
        0, 5, 9, 8, 7, 6, 5, 0,  # absolute run of 5, padded to a word
        0, 0,                   # end of line
        0, 2, 2, 1,             # delta: 2 right, 1 up
        6, 3,
        0, 0,
        12, 4,
        0, 1,                   # end of bitmap
    ])
    return bmp_file(12, 4, 8, codes, palette(16), compression=1)


def rle4_bmp():
    codes = bytes([
        5, 0x12,                # run of 5 nibbles, alternating
        0, 3, 0x56, 0x70,       # absolute run of 3 nibbles, padded to a word
        0, 0,                   # end of line
        8, 0xAB,
        0, 0,
        0, 2, 1, 1,             # delta: 1 right, 1 up
        4, 0xCD,
        0, 1,                   # end of bitmap
    ])
    return bmp_file(8, 4, 4, codes, palette(16), compression=2)


def bmp_seeds():
    return {
        "1-bit": indexed_bmp(13, 5, 1),
        "4-bit": indexed_bmp(9, 6, 4),
        "8-bit": indexed_bmp(7, 5, 8),
        "8-bit-top-down": indexed_bmp(6, 4, 8, top_down=True),
        "8-bit-core-header": indexed_bmp(5, 3, 8, header=12),
        "16-bit-555": rgb_bmp(7, 4, 16),
        "16-bit-565-bitfields": rgb_bmp(7, 4, 16, masks=(0xF800, 0x07E0, 0x001F)),
        "24-bit": rgb_bmp(5, 5, 24),
        "32-bit": rgb_bmp(4, 3, 32),
        "32-bit-bitfields": rgb_bmp(4, 3, 32, masks=(0x00FF0000, 0x0000FF00, 0x000000FF)),
        "24-bit-v4-header": rgb_bmp(3, 3, 24, header=108),
        "32-bit-v5-header-alpha": rgb_bmp(3, 2, 32, header=124,
                                          masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
        "rle8": rle8_bmp(),
        "rle4": rle4_bmp(),
    }


# --- ICO ---------------------------------------------------------------------------------------

def ico_dib(size, bits):
    """An icon image: a 40-byte header of double height, the colours and the AND mask."""
    count = 1 << bits if bits <= 8 else 0
    if bits <= 8:
        rows = [[pattern(x, y) % count for x in range(size)] for y in range(size)]
    elif bits == 24:
        rows = [[pattern(x, y, 2) | pattern(x, y, 1) << 8 | pattern(x, y, 0) << 16 for x in range(size)]
                for y in range(size)]
    else:
        rows = [[pattern(x, y, 2) | pattern(x, y, 1) << 8 | pattern(x, y, 0) << 16 | (x * 255 // size) << 24
                 for x in range(size)] for y in range(size)]
    colours = b"".join(pack_row(r, bits) for r in reversed(rows))
    mask = b"".join(pack_row([(x + y) % 3 == 0 for x in range(size)], 1) for y in range(size))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(colours) + len(mask), 0, 0,
                         count, 0)
    return header + bmp_palette_bytes(palette(count)) + colours + mask


def ico_file(images):
    """images: list of (size, bits, bytes)."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, (1 << bits) % 256 if bits <= 8 else 0, 0, 1, bits,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in images)


def ico_seeds():
    return {
        "32-bit": ico_file([(16, 32, ico_dib(16, 32))]),
        "24-bit": ico_file([(8, 24, ico_dib(8, 24))]),
        "8-bit": ico_file([(8, 8, ico_dib(8, 8))]),
        "4-bit": ico_file([(16, 4, ico_dib(16, 4))]),
        "1-bit": ico_file([(16, 1, ico_dib(16, 1))]),
        "three-images": ico_file([(8, 4, ico_dib(8, 4)), (16, 8, ico_dib(16, 8)), (16, 32, ico_dib(16, 32))]),
        "png-image": ico_file([(16, 32, png_file(16, 16, 6, 8))]),
    }


# --- PNG ---------------------------------------------------------------------------------------

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered(rows, bpp):
    """Each row with a filter byte; the filter type cycles through all five."""
    out = bytearray()
    previous = bytes(len(rows[0])) if rows else b""
    for i, row in enumerate(rows):
        kind = i % 5
        out.append(kind)
        for j, v in enumerate(row):
            a = row[j - bpp] if j >= bpp else 0
            b = previous[j]
            c = previous[j - bpp] if j >= bpp else 0
            predictor = [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]
            out.append((v - predictor) & 0xFF)
        previous = row
    return bytes(out)


def png_samples(width, height, colour, depth, xs, ys):
    """Packed rows of the pixels at columns xs and rows ys."""
    channels = CHANNELS[colour]
    maximum = (1 << depth) - 1
    rows = []
    for y in ys:
        values = []
        for x in xs:
            for c in range(channels):
                v = pattern(x, y, c)
                values.append(v * maximum // 255 if depth < 16 else v * 257)
        if depth < 8:
            rows.append(pack_bits(values, depth))
        else:
            rows.append(b"".join(v.to_bytes(depth // 8, "big") for v in values))
    return rows


def png_file(width, height, colour, depth, interlace=False, transparency=False, split_idat=False, extras=()):
    bpp = max(1, CHANNELS[colour] * depth // 8)
    raw = b""
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs, ys = range(x0, width, dx), range(y0, height, dy)
        if len(xs) and len(ys):
            raw += filtered(png_samples(width, height, colour, depth, xs, ys), bpp)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0,
                                                             1 if interlace else 0))
    for kind, data in extras:
        out += chunk(kind, data)
    if colour == 3:
        out += chunk(b"PLTE", bytes(v for rgb in palette(1 << depth) for v in rgb))
    if transparency:
        if colour == 3:
            out += chunk(b"tRNS", bytes(255 - 16 * i for i in range(min(16, 1 << depth))))
        elif colour == 0:
            out += chunk(b"tRNS", struct.pack(">H", pattern(1, 1) * ((1 << depth) - 1) // 255))
        elif colour == 2:
            out += chunk(b"tRNS", struct.pack(">HHH", 3, 4, 5))
    data = zlib.compress(raw, 9)
    if split_idat:
        half = len(data) // 2
        out += chunk(b"IDAT", data[:half]) + chunk(b"IDAT", data[half:])
    else:
        out += chunk(b"IDAT", data)
    return out + chunk(b"IEND", b"")


def png_seeds():
    seeds = {}
    for colour, depths in {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}.items():
        for depth in depths:
            seeds[f"type{colour}-{depth}bit"] = png_file(9, 7, colour, depth)
    seeds["type0-4bit-interlaced"] = png_file(11, 10, 0, 4, interlace=True)
    seeds["type2-8bit-interlaced-transparent"] = png_file(9, 9, 2, 8, interlace=True, transparency=True)
    seeds["type3-8bit-interlaced-transparent"] = png_file(13, 5, 3, 8, interlace=True, transparency=True)
    seeds["type6-16bit-interlaced"] = png_file(5, 9, 6, 16, interlace=True)
    seeds["type0-16bit-transparent"] = png_file(6, 6, 0, 16, transparency=True)
    seeds["type3-2bit-transparent"] = png_file(8, 3, 3, 2, transparency=True)
    seeds["type2-8bit-two-idat-with-extras"] = png_file(
        12, 12, 2, 8, split_idat=True,
        extras=[(b"gAMA", struct.pack(">I", 45455)), (b"tEXt", b"Title\0seed"), (b"pHYs", struct.pack(">IIB", 2835, 2835, 1))])
    seeds["one-pixel"] = png_file(1, 1, 6, 8)
    return seeds


# --- Metafiles ---------------------------------------------------------------------------------

def emr(kind, payload=b""):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def emf_file(frame_right, frame_bottom, records, handles=2):
    body = b"".join(records) + emr(14, struct.pack("<III", 0, 16, 20))  # EMR_EOF
    header_size = 108
    total = header_size + len(body)
    header = struct.pack("<II", 1, header_size)
    header += struct.pack("<iiii", 0, 0, frame_right * 96 // 2540, frame_bottom * 96 // 2540)  # bounds
    header += struct.pack("<iiii", 0, 0, frame_right, frame_bottom)  # frame, 0.01 mm
    header += struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, total, len(records) + 2, handles, 0, 0, 0, 0)
    header += struct.pack("<iiii", 1920, 1080, 508, 286)  # device in pixels and mm
    header += struct.pack("<III", 0, 0, 0)  # pixel format, OpenGL
    header += struct.pack("<ii", 508000, 286000)  # device in micrometres
    assert len(header) == header_size
    return header + body


def dib24(width, height):
    """A bottom-up 24-bit DIB (BITMAPINFOHEADER and rows) of the shared pattern."""
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(bytes([pattern(x, y, 2), pattern(x, y, 1), pattern(x, y, 0)]) for x in range(width))
        rows += row + b"\0" * (-len(row) % 4)
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0) + rows


def emr_ints(kind, *values):
    return emr(kind, struct.pack("<%di" % len(values), *values))


def emr_points16(kind, points):
    return emr(kind, struct.pack("<iiiiI", 0, 0, 0, 0, len(points)) + b"".join(struct.pack("<hh", *p) for p in points))


def logfontw(height, weight, face, escapement=0):
    name = face.encode("utf-16-le")
    return struct.pack("<iiiii8B", height, 0, escapement, escapement, weight, 0, 0, 0, 0, 0, 0, 0, 0) + name + b"\0" * (64 - len(name))


def emf_text(x, y, text, options=0, rect=(0, 0, 0, 0)):
    chars = text.encode("utf-16-le")
    fields = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 0.0, 0.0)
    fields += struct.pack("<iiIII", x, y, len(text), 76, options) + struct.pack("<iiii", *rect) + struct.pack("<I", 0)
    return emr(84, fields + chars + b"\0" * (-len(chars) % 4))


def emf_drawing():
    """A small scene through every kind of record the player draws: 160 x 120 pixels, the
    logical space 1600 x 1200 units from (-200, -100) under an anisotropic mapping."""
    dib = dib24(4, 4)
    blit = struct.pack("<iiiiiiiiiiIIIIIIii", 0, 0, 0, 0, 1000, 700, 0, 0, 4, 4, 80, 40, 120, len(dib) - 40, 0,
                       0x00CC0020, 300, 300)
    rotate = struct.pack("<ffffff", 0.866, 0.5, -0.5, 0.866, 0.0, 0.0)
    return [
        emr_ints(17, 8),                              # SETMAPMODE anisotropic
        emr_ints(10, -200, -100),                     # SETWINDOWORGEX
        emr_ints(9, 1600, 1200),                      # SETWINDOWEXTEX
        emr_ints(11, 160, 120),                       # SETVIEWPORTEXTEX
        emr_ints(18, 1),                              # SETBKMODE transparent
        emr_ints(39, 1, 0, 0x00F0C080, 0),            # CREATEBRUSHINDIRECT sky, the sky left out
        emr_ints(37, 1),
        emr_ints(37, -2147483640),                    # SELECTOBJECT NULL_PEN (stock 8)
        emr_ints(39, 2, 0, 0x0030A030, 0),            # ground
        emr_ints(37, 2),
        emr_points16(86, [(-200, 500), (1400, 450), (1400, 1100), (-200, 1100)]),  # POLYGON16
        emr_ints(39, 3, 0, 0x0000FFFF, 0),            # sun
        emr_ints(37, 3),
        emr_ints(42, 1000, -50, 1250, 200),           # ELLIPSE
        emr_ints(95, 4, 0, 0, 0, 0, 0x00012200, 30, 0, 0x00202060, 0, 0),  # EXTCREATEPEN geometric, flat, miter
        emr_ints(37, 4),
        emr_ints(39, 5, 2, 0x000000C0, 5),            # hatched HS_DIAGCROSS
        emr_ints(37, 5),
        emr_ints(43, 100, 400, 600, 800),             # RECTANGLE house
        emr_ints(3, 0, 0, 0, 0, 3, 60, 400, 350, 150, 640, 400),  # POLYGON roof
        emr_ints(44, 250, 550, 450, 800, 60, 60),     # ROUNDRECT door
        emr_ints(38, 6, 1, 0, 0, 0x00000000),         # CREATEPEN dashed, one pixel
        emr_ints(37, 6),
        emr_ints(45, 700, 600, 1000, 900, 1000, 750, 700, 750),  # ARC
        emr_ints(46, 700, 850, 900, 1050, 900, 950, 700, 950),   # CHORD
        emr_ints(47, 950, 850, 1150, 1050, 1150, 950, 1050, 850),  # PIE
        emr_ints(57, 2),                              # SETARCDIRECTION clockwise
        emr_ints(27, 1200, 700),                      # MOVETOEX
        emr_ints(55, 1200, 600, 1350, 800, 1200, 700, 1350, 700),  # ARCTO
        emr_ints(54, 1390, 1000),                     # LINETO
        emr(59),                                      # BEGINPATH
        emr_ints(27, -150, 900),
        emr_points16(88, [(-100, 700), (0, 1100), (100, 900)]),  # POLYBEZIERTO16
        emr_points16(89, [(50, 1050), (-150, 1050)]),  # POLYLINETO16
        emr(61),                                      # CLOSEFIGURE
        emr(60),                                      # ENDPATH
        emr_ints(63, 0, 0, 0, 0),                     # STROKEANDFILLPATH
        emr(33),                                      # SAVEDC
        emr_ints(30, 1200, 200, 1400, 400),           # INTERSECTCLIPRECT
        emr_ints(42, 1100, 100, 1500, 500),           # ELLIPSE, clipped
        emr_ints(34, -1),                             # RESTOREDC
        emr(36, rotate + struct.pack("<I", 4)),       # MODIFYWORLDTRANSFORM set
        emr_points16(87, [(700, -50), (900, -50), (900, 50)]),  # POLYLINE16, rotated
        emr(36, rotate + struct.pack("<I", 1)),       # MODIFYWORLDTRANSFORM identity
        emr(82, struct.pack("<I", 7) + logfontw(-120, 700, "DejaVu Sans")),  # EXTCREATEFONTINDIRECTW
        emr_ints(37, 7),
        emr_ints(24, 0x00800000),                     # SETTEXTCOLOR
        emr_ints(22, 6 | 24),                         # SETTEXTALIGN centre, baseline
        emf_text(600, 300, "EMF"),
        emr(81, blit + dib),                          # STRETCHDIBITS
        emr_ints(40, 1), emr_ints(40, 2), emr_ints(40, 3), emr_ints(40, 4),
        emr_ints(40, 5), emr_ints(40, 6), emr_ints(40, 7),  # DELETEOBJECT
    ]


def emf_seeds():
    records = [
        emr(9, struct.pack("<ii", 100, 50)),        # EMR_SETWINDOWEXTEX
        emr(10, struct.pack("<ii", 0, 0)),          # EMR_SETWINDOWORGEX
        emr(18, struct.pack("<I", 1)),              # EMR_SETBKMODE transparent
        emr(39, struct.pack("<IIII", 1, 0, 0x00336699, 0)),  # EMR_CREATEBRUSHINDIRECT
        emr(37, struct.pack("<I", 1)),              # EMR_SELECTOBJECT
        emr(43, struct.pack("<iiii", 10, 10, 90, 40)),  # EMR_RECTANGLE
        emr(42, struct.pack("<iiii", 20, 5, 80, 45)),   # EMR_ELLIPSE
        emr(40, struct.pack("<I", 1)),              # EMR_DELETEOBJECT
    ]
    return {
        "shapes": emf_file(2540, 1270, records),
        "header-only": emf_file(500, 300, []),
        "drawing": emf_file(4233, 3175, emf_drawing(), handles=8),
    }


def wmf_record(function, *words):
    return struct.pack("<IH", 3 + len(words), function) + b"".join(struct.pack("<H", w & 0xFFFF) for w in words)


def wmf_file(right, bottom, units_per_inch, records, objects=2):
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, right, bottom, units_per_inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    placeable += struct.pack("<H", checksum)
    body = b"".join(records) + wmf_record(0)
    largest = max(len(r) for r in records + [wmf_record(0)]) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, objects, largest, 0)
    return placeable + header + body


def wmf_dword(value):
    return [value & 0xFFFF, (value >> 16) & 0xFFFF]


def wmf_raw(function, payload):
    payload += b"\0" * (len(payload) % 2)
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload


def wmf_drawing():
    """The EMF drawing's scene in WMF records: the box 0..1600 x 0..1200 at 960 units per inch
    (160 x 120 pixels), the window moved to (-200, -100). Objects take the lowest free slot."""
    dib = dib24(4, 4)
    font = struct.pack("<hhhhh8B", -120, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0) + b"DejaVu Sans".ljust(32, b"\0")
    text = b"WMF"
    return [
        wmf_record(0x020B, -100, -200),                # SETWINDOWORG y, x
        wmf_record(0x020C, 1200, 1600),                # SETWINDOWEXT y, x
        wmf_record(0x0102, 1),                         # SETBKMODE transparent
        wmf_record(0x02FC, 0, *wmf_dword(0x00F0C080), 0),  # brush sky: slot 0, the sky left out
        wmf_record(0x012D, 0),
        wmf_record(0x02FA, 5, 0, 0, 0, 0),             # null pen: slot 1
        wmf_record(0x012D, 1),
        wmf_record(0x01F0, 0),                         # DELETEOBJECT sky (still selected)
        wmf_record(0x02FC, 0, *wmf_dword(0x0030A030), 0),  # ground: slot 0
        wmf_record(0x012D, 0),
        wmf_record(0x0324, 4, -200, 500, 1400, 450, 1400, 1100, -200, 1100),  # POLYGON
        wmf_record(0x01F0, 0),
        wmf_record(0x02FC, 0, *wmf_dword(0x0000FFFF), 0),  # sun
        wmf_record(0x012D, 0),
        wmf_record(0x0418, 200, 1250, -50, 1000),      # ELLIPSE
        wmf_record(0x01F0, 0),
        wmf_record(0x02FA, 0, 30, 0, *wmf_dword(0x00202060)),  # pen 30 units: slot 0
        wmf_record(0x012D, 0),
        wmf_record(0x02FC, 2, *wmf_dword(0x000000C0), 5),  # hatched: slot 2
        wmf_record(0x012D, 2),
        wmf_record(0x041B, 800, 600, 400, 100),        # RECTANGLE house
        wmf_record(0x0538, 2, 3, 3, 60, 400, 350, 150, 640, 400, 150, 600, 200, 500, 250, 600),  # POLYPOLYGON
        wmf_record(0x061C, 60, 60, 800, 450, 550, 250),  # ROUNDRECT
        wmf_record(0x02FA, 1, 0, 0, 0, 0),             # dashed pen: slot 3
        wmf_record(0x012D, 3),
        wmf_record(0x0817, 750, 700, 750, 1000, 900, 1000, 600, 700),  # ARC
        wmf_record(0x0830, 950, 700, 950, 900, 1050, 900, 850, 700),   # CHORD
        wmf_record(0x081A, 850, 1050, 950, 1150, 1050, 1150, 850, 950),  # PIE
        wmf_record(0x0214, 700, 1200),                 # MOVETO
        wmf_record(0x0213, 1000, 1390),                # LINETO
        wmf_record(0x0325, 3, 700, -50, 900, -50, 900, 50),  # POLYLINE
        wmf_record(0x001E),                            # SAVEDC
        wmf_record(0x0416, 400, 1400, 200, 1200),      # INTERSECTCLIPRECT
        wmf_record(0x0418, 500, 1500, 100, 1100),      # ELLIPSE, clipped
        wmf_record(0x0127, -1),                        # RESTOREDC
        wmf_raw(0x02FB, font),                         # CREATEFONTINDIRECT: slot 4
        wmf_record(0x012D, 4),
        wmf_record(0x0209, *wmf_dword(0x00800000)),    # SETTEXTCOLOR
        wmf_record(0x012E, 6 | 24),                    # SETTEXTALIGN centre, baseline
        wmf_raw(0x0A32, struct.pack("<hhhH", 300, 600, len(text), 0) + text + b"\0"),  # EXTTEXTOUT
        wmf_raw(0x0F43, struct.pack("<HHHhhhhhhhh", 0x0020, 0x00CC, 0, 4, 4, 0, 0, 300, 300, 700, 1000) + dib),  # STRETCHDIB
        wmf_record(0x01F0, 0), wmf_record(0x01F0, 1), wmf_record(0x01F0, 2),
        wmf_record(0x01F0, 3), wmf_record(0x01F0, 4),
    ]


def wmf_seeds():
    records = [
        wmf_record(0x020B, 0, 0),                  # SETWINDOWORG y, x
        wmf_record(0x020C, 720, 1440),             # SETWINDOWEXT y, x
        wmf_record(0x0102, 1),                     # SETBKMODE
        wmf_record(0x02FC, 0, 0x6699, 0x33, 0),    # CREATEBRUSHINDIRECT style, colour, hatch
        wmf_record(0x012D, 0),                     # SELECTOBJECT
        wmf_record(0x041B, 600, 1200, 100, 200),   # RECTANGLE bottom, right, top, left
        wmf_record(0x0324, 3, 100, 100, 700, 100, 400, 600),  # POLYGON
        wmf_record(0x01F0, 0),                     # DELETEOBJECT
    ]
    return {
        "shapes": wmf_file(1440, 720, 1440, records),
        "one-record": wmf_file(96, 96, 96, [wmf_record(0x0102, 2)]),
        "drawing": wmf_file(1600, 1200, 960, wmf_drawing(), objects=8),
    }


# --- Corpus ------------------------------------------------------------------------------------

def jpeg_seeds(tool):
    if not tool:
        return {}
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([tool, folder], check=True)
        seeds = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                seeds[os.path.splitext(name)[0]] = f.read()
        return seeds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", help="folder for the seeds (made if missing)")
    parser.add_argument("--jpeg-tool", help="fuzz_jpeg_seeds, which writes the JPEG seeds")
    args = parser.parse_args()
    kinds = {"bmp": bmp_seeds(), "ico": ico_seeds(), "jpg": jpeg_seeds(args.jpeg_tool), "png": png_seeds(),
             "emf": emf_seeds(), "wmf": wmf_seeds(), "xyz": dict(xyz_seeds())}
    count = 0
    for extension, seeds in kinds.items():
        folder = os.path.join(args.out, extension)
        os.makedirs(folder, exist_ok=True)
        for name, content in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(PREFIXES.get(extension, b"") + content)
            count += 1
    print(f"{count} seeds in {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
