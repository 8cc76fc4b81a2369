#!/usr/bin/env python3
"""Draws the drifting leaf of the home city's ambient scene as leaf.png next to this script.

Run it again after changing the picture: python3 samples/game/ambient/make_leaf.py
Drawn from code, deterministically, with the standard library only.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import png_file  # noqa: E402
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
    png_file.write_png(os.path.join(HERE, "leaf.png"), W, H, leaf)


if __name__ == "__main__":
    main()
