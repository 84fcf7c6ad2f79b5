#!/usr/bin/env python3
"""Writes seed inputs for fuzz_load into a folder (default fuzz/seeds): small valid and nearly
valid XYZ files, each prefixed with the selector byte that picks the XYZ reader (6, the place of
"xyz" in the fuzz target's list of extensions).

    fuzz/xyzseeds.py [FOLDER]
"""
import os
import struct
import sys
import zlib

XYZ_SELECTOR = 6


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


def seeds():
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


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes([XYZ_SELECTOR]) + data)
    print(f"seeds written to {folder}")


if __name__ == "__main__":
    main()
