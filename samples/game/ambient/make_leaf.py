#!/usr/bin/env python3
"""Draws the drifting leaf of the home city's ambient scene as leaf.png next to this script.

Run it again after changing the picture: python3 samples/game/ambient/make_leaf.py
Drawn from code, deterministically, with the standard library only.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 16, 10


def leaf(x, y):
    # An ellipse with a darker rib along its length; transparent outside.
    dx = (x + 0.5 - W / 2) / (W / 2)
    dy = (y + 0.5 - H / 2) / (H / 2)
    if dx * dx + dy * dy > 1:
        return (0, 0, 0, 0)
    if abs(y + 0.5 - H / 2) < 1:
        return (70, 120, 30, 255)
    return (120, 190, 60, 255)


def main():
    rows = []
    for y in range(H):  # the file's first row is the top
        row = bytearray(b"\0")
        for x in range(W):
            row += bytes(leaf(x, H - 1 - y))
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, "leaf.png"), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
