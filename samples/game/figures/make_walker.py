#!/usr/bin/env python3
"""Draws the walker's atlas (walker.png) next to this script: a 32 x 32 image with the body, the
head and a leg region, from code, deterministically, with the standard library only. The skeleton
itself is walker.skel, written by hand (docs/formats.md "Skeleton data").

Run it again after changing a picture: python3 samples/game/figures/make_walker.py
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import png_file  # noqa: E402


def write_png(name, w, h, pixel):
    png_file.write_png(os.path.join(HERE, name), w, h, pixel)


def walker(x, y):
    if y < 16 and x < 16:  # body: a red coat with a darker belt
        return (120, 30, 30, 255) if 6 <= y <= 7 else (200, 60, 50, 255)
    if y < 16:  # head: skin with two eyes
        return (40, 30, 30, 255) if y == 10 and x in (20, 27) else (235, 195, 160, 255)
    if x < 16:  # leg: dark trousers
        return (50, 50, 90, 255)
    return (0, 0, 0, 0)


if __name__ == "__main__":
    write_png("walker.png", 32, 32, walker)
