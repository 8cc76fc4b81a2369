#!/usr/bin/env python3
"""Draws the sample game's small sprite images as PNG files next to this script.

Run it again after changing a picture: python3 samples/game/art/make_art.py
Everything is drawn from code, deterministically (no randomness), with the standard library only.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import png_file  # noqa: E402


def write_png(name, w, h, pixel):
    png_file.write_png(os.path.join(HERE, name), w, h, pixel)


def diamond(x, y, w, h):
    """Distance inside an isometric diamond filling w x h: 1 at the centre, 0 on the edge, < 0 outside."""
    dx = abs(x + 0.5 - w / 2) / (w / 2)
    dy = abs(y + 0.5 - h / 2) / (h / 2)
    return 1 - (dx + dy)


def hash2(x, y):
    return ((x * 73856093) ^ (y * 19349663)) % 97 / 96.0


def grass(x, y):
    d = diamond(x, y, 64, 32)
    if d < 0:
        return (0, 0, 0, 0)
    v = 200 + int(40 * hash2(x, y)) if d > 0.06 else 150
    return (v, v, v, 255)


def road(x, y):
    d = diamond(x, y, 64, 32)
    if d < 0:
        return (0, 0, 0, 0)
    stripe = (x + 2 * y) % 16 < 2
    v = 170 if stripe else 225 + int(25 * hash2(x, y))
    return (v, v, v, 255) if d > 0.06 else (140, 140, 140, 255)


def house(x, y):
    # 64 x 80: a wall block with a door, under a red roof.
    if 8 <= x < 56 and 4 <= y < 44:
        if 26 <= x < 38 and 4 <= y < 24:
            return (90, 60, 40, 255)
        if (14 <= x < 22 or 42 <= x < 50) and 28 <= y < 36:
            return (140, 190, 230, 255)
        return (230, 215, 180, 255)
    roof = 44 <= y < 76 and abs(x + 0.5 - 32) <= (76 - y) * 0.9
    if roof:
        return (180, 50, 40, 255) if (y // 4) % 2 else (200, 70, 50, 255)
    return (0, 0, 0, 0)


def farm(x, y):
    # 96 x 48: a field diamond with crop rows, a fence post at its left corner (shows the flip).
    if 2 <= x < 6 and 20 <= y < 40:
        return (110, 80, 50, 255)
    d = diamond(x, y, 96, 48)
    if d < 0:
        return (0, 0, 0, 0)
    if (x - 2 * y) % 12 < 4:
        return (120, 170, 60, 255)
    return (150, 110, 70, 255)


def bridge(x, y):
    # 48 x 32: planks across, rails along the edges.
    if y < 4 or y >= 28:
        return (0, 0, 0, 0)
    if y < 7 or y >= 25:
        return (90, 60, 35, 255)
    return (170, 125, 75, 255) if (x // 6) % 2 else (150, 105, 60, 255)


if __name__ == "__main__":
    write_png("grass.png", 64, 32, grass)
    write_png("road.png", 64, 32, road)
    write_png("house.png", 64, 80, house)
    write_png("farm.png", 96, 48, farm)
    write_png("bridge.png", 48, 32, bridge)
