"""Writes an RGBA image as a PNG file, for the scripts that draw the sample game's pictures.

Each script imports it after putting this folder on its path (the scripts run from anywhere):
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
Standard library only; the same picture always gives the same bytes.
"""
import struct
import zlib


def write_png(path, w, h, pixel):
    """Writes a w x h image to path; pixel(x, y) answers an (r, g, b, a) tuple with y upwards."""
    rows = []
    for y in range(h):  # the file's first row is the top
        row = bytearray(b"\0")
        for x in range(w):
            row += bytes(pixel(x, h - 1 - y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
