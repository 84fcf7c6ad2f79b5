"""XYZ seed files for fuzz/make-seeds.py: small valid and nearly valid files, one of each shape
the reader tells apart (stored and deflated streams, surplus data, streams cut in the palette and
in the pixels, trailing bytes, a lower-case magic, the largest sides)."""
import struct
import zlib


def body(width, height, seed=1):
    palette = bytes(c for i in range(256) for c in (i, (i * 37 + 11) & 255, 255 - i))
    pixels = bytearray()
    for _ in range(width * height):
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        pixels.append(seed >> 24)
    return palette + bytes(pixels)


def stored(data):
    """A zlib stream of stored blocks, as the writer makes at level 0."""
    out = bytearray(b"\x78\x01")
    at = 0
    while True:
        n = min(65535, len(data) - at)
        last = at + n == len(data)
        out += bytes([1 if last else 0]) + struct.pack("<HH", n, n ^ 0xFFFF) + data[at:at + n]
        at += n
        if last:
            break
    return bytes(out) + struct.pack(">I", zlib.adler32(data))


def xyz(width, height, stream, magic=b"XYZ1"):
    return magic + struct.pack("<HH", width, height) + stream


def xyz_seeds():
    b = body(2, 1)
    yield "xyz-2x1-stored", xyz(2, 1, stored(b))
    for level in (1, 6, 9):
        yield f"xyz-17x9-level{level}", xyz(17, 9, zlib.compress(body(17, 9), level))
    yield "xyz-0x5-palette-only", xyz(0, 5, stored(body(0, 5)))
    yield "xyz-surplus", xyz(3, 3, stored(body(3, 3) + b"\0" * 20))
    yield "xyz-one-pixel-short", xyz(4, 4, stored(body(4, 4)[:-1]))
    yield "xyz-palette-cut", xyz(4, 4, zlib.compress(body(4, 4)[:500]))
    yield "xyz-trailing-bytes", xyz(2, 1, stored(b)) + b"\x01" * 10
    yield "xyz-lower-magic", xyz(2, 1, stored(b), b"xyz1")
    yield "xyz-large-sides", xyz(65535, 65535, stored(b))
