"""Metafiles built byte by byte for the scripts that run our programs as installed."""
import struct


def placeable_wmf():
    """A placeable WMF with a frame of 1000 x 500 units at 1000 units an inch (96 x 48 pixels at
    96 pixels an inch), one rectangle and the end record."""
    words = [0xCDD7, 0x9AC6, 0, 0, 0, 1000, 500, 1000, 0, 0]
    checksum = 0
    for word in words:
        checksum ^= word
    placeable = struct.pack('<IHhhhhHIH', 0x9AC6CDD7, 0, 0, 0, 1000, 500, 1000, 0, checksum)
    rectangle = struct.pack('<IHhhhh', 7, 0x041B, 400, 800, 100, 200)
    end = struct.pack('<IH', 3, 0)
    size_words = (18 + len(rectangle) + len(end)) // 2
    header = struct.pack('<HHHIHIH', 1, 9, 0x0300, size_words, 0, 7, 0)
    return placeable + header + rectangle + end


def png_size(path):
    """The width and height of the PNG file at path, or None for another file."""
    with open(path, 'rb') as f:
        head = f.read(24)
    if head[:8] != b'\x89PNG\r\n\x1a\n':
        return None
    return struct.unpack('>II', head[16:24])
