#!/usr/bin/env python3
"""Draws the track list's row marks and writes them as pixel sources (.zpm), without other tools.

    python3 resources/images/make_marker_images.py

player_states.zpm (64 x 16): playing, paused, stopped and one unused image.
encoding_marks.zpm (352 x 16): converted, failed, then 20 frames of a turning arc.
Each pixel is sampled 6 x 6 times, so the edges are smoothed.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 16
SAMPLES = 6

PLAY = (0x2E, 0x9E, 0x44)
PAUSE = (0xD0, 0x8A, 0x1C)
STOP = (0x56, 0x67, 0x7A)
DONE = (0x2E, 0x9E, 0x44)
FAILED = (0xD0, 0x3B, 0x30)
TRACK = (0xC8, 0xD2, 0xDC)
ARC = (0x2F, 0x7F, 0xD0)


def segment_distance(p, a, b):
    (px, py), (ax, ay), (bx, by) = p, a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def in_polygon(p, points):
    x, y = p
    inside = False
    for i, (ax, ay) in enumerate(points):
        bx, by = points[i - 1]
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return inside


def play(p):
    return PLAY if in_polygon(p, [(4.5, 2.5), (13.5, 8.0), (4.5, 13.5)]) else None


def pause(p):
    x, y = p
    return PAUSE if 3.0 <= y <= 13.0 and (3.5 <= x <= 6.5 or 9.5 <= x <= 12.5) else None


def stop(p):
    x, y = p
    return STOP if 3.5 <= x <= 12.5 and 3.5 <= y <= 12.5 else None


def empty(p):
    return None


def check(p):
    d = min(segment_distance(p, (2.5, 8.5), (6.5, 12.5)), segment_distance(p, (6.5, 12.5), (13.5, 3.5)))
    return DONE if d <= 1.4 else None


def cross(p):
    d = min(segment_distance(p, (3.5, 3.5), (12.5, 12.5)), segment_distance(p, (12.5, 3.5), (3.5, 12.5)))
    return FAILED if d <= 1.4 else None


def frame(n):
    start = n * 18.0

    def draw(p):
        x, y = p[0] - 8.0, p[1] - 8.0
        r = math.hypot(x, y)
        if not 4.2 <= r <= 6.8:
            return None
        # Clockwise from the top, as a clock's hand turns.
        angle = (math.degrees(math.atan2(x, -y)) - start) % 360.0
        return ARC if angle <= 100.0 else TRACK

    return draw


def render(drawings):
    width = SIZE * len(drawings)
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(width):
            draw = drawings[x // SIZE]
            hits = {}
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    p = (x % SIZE + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    colour = draw(p)
                    if colour:
                        hits[colour] = hits.get(colour, 0) + 1
            if not hits:
                row.append(0)
                continue
            colour = max(hits, key=hits.get)
            alpha = round(255 * sum(hits.values()) / (SAMPLES * SAMPLES))
            row.append((alpha << 24) | (colour[0] << 16) | (colour[1] << 8) | colour[2])
        pixels.append(row)
    return width, pixels


def code(index):
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    return letters[index // len(letters)] + letters[index % len(letters)]


def write(name, title, drawings):
    width, pixels = render(drawings)
    colours = {0: code(0)}
    for row in pixels:
        for value in row:
            if value not in colours:
                colours[value] = code(len(colours))
    with open(os.path.join(HERE, name), "w") as out:
        out.write(f"# {title}, {width} x {SIZE}\n# Made by make_marker_images.py; edit the drawing there.\n")
        out.write(f"ZPM {width} {SIZE} 2\n")
        for value, c in colours.items():
            out.write(f"{c} #{value:08X}\n")
        out.write("PIXELS\n")
        for row in pixels:
            out.write("".join(colours[v] for v in row) + "\n")


write("player_states.zpm", "Player state marks of the track list", [play, pause, stop, empty])
write("encoding_marks.zpm", "Conversion marks of the track list", [check, cross] + [frame(n) for n in range(20)])
