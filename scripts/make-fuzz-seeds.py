#!/usr/bin/env python3
"""Writes the picture header fuzzer's seeds into tests/fuzz/picture_corpus/.

    /usr/bin/python3 scripts/make-fuzz-seeds.py

One small valid file per format and layout the reader tells apart. The JPEGs
and the GIF come from ImageMagick (/usr/bin/convert, stripped of metadata);
the rest are built here byte by byte with the standard library. The seeds are
committed: re-run this only to change them.
"""

import os
import struct
import subprocess
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "fuzz", "picture_corpus")
CONVERT = "/usr/bin/convert"


def png(width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + bytes((x * 16) & 0xFF for x in range(width * 3)) for _ in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def bmp_v3(width, height):
    """24-bit, BITMAPINFOHEADER; a negative height stores the rows top-down."""
    stride = (width * 3 + 3) & ~3
    pixels = bytes((i * 7) & 0xFF for i in range(stride * abs(height)))
    dib = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(dib) + len(pixels), 0, 0, 14 + len(dib)) + dib + pixels


def bmp_core(width, height):
    """24-bit, BITMAPCOREHEADER with 16-bit sides."""
    stride = (width * 3 + 3) & ~3
    pixels = bytes((i * 5) & 0xFF for i in range(stride * height))
    dib = struct.pack("<IHHHH", 12, width, height, 1, 24)
    return b"BM" + struct.pack("<IHHI", 14 + len(dib) + len(pixels), 0, 0, 14 + len(dib)) + dib + pixels


def tiff(big_endian, width, height, long_sides):
    """Uncompressed 8-bit greyscale, one strip; the sides as SHORT or LONG."""
    e = ">" if big_endian else "<"
    pixels = bytes((i * 9) & 0xFF for i in range(width * height))
    side_type = 4 if long_sides else 3

    def entry(tag, kind, value):
        field = struct.pack(e + "H", value) + b"\0\0" if kind == 3 else struct.pack(e + "I", value)
        return struct.pack(e + "HHI", tag, kind, 1) + field

    entries = [(256, side_type, width), (257, side_type, height), (258, 3, 8), (259, 3, 1), (262, 3, 1),
               (273, 4, 0), (277, 3, 1), (278, 3, height), (279, 4, len(pixels))]
    directory_size = 2 + 12 * len(entries) + 4
    strip_offset = 8 + directory_size
    entries[5] = (273, 4, strip_offset)
    directory = struct.pack(e + "H", len(entries)) + b"".join(entry(*x) for x in entries) + struct.pack(e + "I", 0)
    return (b"MM\0*" if big_endian else b"II*\0") + struct.pack(e + "I", 8) + directory + pixels


def ico_with_png(side):
    """One entry whose image is a PNG, the layout large icons use."""
    image = png(side, side)
    entry = struct.pack("<BBBBHHII", side & 0xFF, side & 0xFF, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def convert(output_format, *arguments):
    return subprocess.run([CONVERT, *arguments, "-strip", output_format + ":-"], check=True, capture_output=True).stdout


def main():
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "baseline.jpg": convert("jpg", "-size", "16x12", "gradient:red-blue", "-quality", "80"),
        "progressive.jpg": convert("jpg", "-size", "16x12", "gradient:red-blue", "-interlace", "JPEG"),
        "two-frames.gif": convert("gif", "-size", "8x8", "xc:red", "(", "-size", "6x4", "xc:blue", "-set", "page", "+4+6",
                                  ")", "-delay", "10"),
        "rgb.png": png(5, 4),
        "top-down-v3.bmp": bmp_v3(5, -3),
        "core.bmp": bmp_core(3, 2),
        "little-endian.tif": tiff(False, 4, 3, long_sides=False),
        "big-endian.tif": tiff(True, 3, 4, long_sides=True),
        "embedded-png.ico": ico_with_png(16),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
