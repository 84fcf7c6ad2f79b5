"""XYZ files built byte by byte for the tests of the adapters, and their independent decoding
with Python's zlib: header "XYZ1", u16 width, u16 height, one zlib stream of a 768-byte palette
and one index per pixel."""
import struct
import zlib


def body(width, height, seed=1):
    """256 distinct colours (red = index) and indices from a fixed-seed generator."""
    palette = bytes(c for i in range(256) for c in (i, (i * 37 + 11) & 255, 255 - i))
    pixels = bytearray()
    for _ in range(width * height):
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        pixels.append(seed >> 24)
    return palette + bytes(pixels)


def stored(data, block=65535):
    """A zlib stream of stored blocks of at most block bytes."""
    out = bytearray(b"\x78\x01")
    at = 0
    while True:
        n = min(block, len(data) - at)
        last = at + n == len(data)
        out += bytes([1 if last else 0]) + struct.pack("<HH", n, n ^ 0xFFFF) + data[at:at + n]
        at += n
        if last:
            break
    return bytes(out) + struct.pack(">I", zlib.adler32(data))


def header(width, height, magic=b"XYZ1"):
    return magic + struct.pack("<HH", width, height)


def xyz(width, height, stream, magic=b"XYZ1"):
    return header(width, height, magic) + stream


def good_files():
    """(name, bytes, zlib level or None) of valid files of several shapes."""
    files = []
    for name, width, height, level in (("1x1-level9", 1, 1, 9), ("3x2-level6", 3, 2, 6),
                                       ("641x7-level1", 641, 7, 1), ("17x9-level0", 17, 9, 0),
                                       ("700x300-level9", 700, 300, 9)):
        files.append((name, xyz(width, height, zlib.compress(body(width, height), level)), level))
    files.append(("40x30-stored-blocks-of-100", xyz(40, 30, stored(body(40, 30), 100)), None))
    return files


def decode(data):
    """(width, height, palette as 256 RGB triples, indices) of a valid file."""
    width, height = struct.unpack("<HH", data[4:8])
    inner = zlib.decompress(data[8:])
    return width, height, [tuple(inner[3 * i:3 * i + 3]) for i in range(256)], inner[768:768 + width * height]


def rgb_rows(data):
    """The file's pixels as rows of RGB bytes."""
    width, height, palette, indices = decode(data)
    return [b"".join(bytes(palette[i]) for i in indices[y * width:(y + 1) * width]) for y in range(height)]
