#!/usr/bin/env python3
"""Draws the pointer test's three pictures of a two-button mouse seen from above.

Writes mouse_800.bmp (left button highlighted), mouse_801.bmp (no button highlighted) and
mouse_802.bmp (right button highlighted) next to this script: 91 x 85 pixels, 8-bit palette,
uncompressed. Run it again after changing the drawing; the build embeds the BMP files.
"""

import os
import struct

WIDTH, HEIGHT = 91, 85

# Palette indices.
WHITE, BLACK, BODY, BUTTON, LIT, SHADE, CABLE, SHEEN, LIT_EDGE = range(9)
PALETTE = {
    WHITE: (255, 255, 255),
    BLACK: (0, 0, 0),
    BODY: (168, 172, 180),
    BUTTON: (214, 217, 222),
    LIT: (228, 36, 36),
    SHADE: (120, 124, 132),
    CABLE: (60, 60, 64),
    SHEEN: (236, 238, 242),
    LIT_EDGE: (150, 20, 20),
}

CX, CY = 45.0, 50.0  # centre of the body
HALF_W, HALF_H = 21.0, 33.0
BUTTON_BOTTOM = 42  # the row where the buttons end
POWER = 2.6  # superellipse exponent: rounder than a box, fuller than an ellipse


def inside_body(x, y):
    dx = abs((x + 0.5 - CX) / HALF_W)
    dy = abs((y + 0.5 - CY) / HALF_H)
    return dx**POWER + dy**POWER <= 1.0


def draw(highlight):
    """highlight: None, 'left' or 'right'. Returns rows top to bottom of palette indices."""
    image = [[WHITE] * WIDTH for _ in range(HEIGHT)]

    # The cable leaves the top of the mouse and bends away to the upper edge.
    top = min(y for y in range(HEIGHT) if inside_body(45, y))
    for y in range(0, top + 1):
        x = 44 + round(8 * ((top - y) / max(top, 1)) ** 2)
        for dx in (0, 1):
            image[y][x + dx] = CABLE

    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not inside_body(x, y):
                continue
            colour = BODY
            if y < BUTTON_BOTTOM:
                side = "left" if x < 45 else "right"
                colour = LIT if highlight == side else BUTTON
            # A soft shade along the right side and the bottom of the body.
            if y >= BUTTON_BOTTOM and (x - CX) / HALF_W + (y - CY) / HALF_H > 0.9:
                colour = SHADE
            image[y][x] = colour

    # A sheen on the body below the left button.
    for y in range(BUTTON_BOTTOM + 4, BUTTON_BOTTOM + 20):
        for x in range(30, 33):
            if inside_body(x, y) and image[y][x] == BODY:
                image[y][x] = SHEEN

    # Outline: body pixels with a neighbour outside the body.
    outline = []
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if not inside_body(x, y):
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if not (0 <= nx < WIDTH and 0 <= ny < HEIGHT) or not inside_body(nx, ny):
                    outline.append((x, y))
                    break
    for x, y in outline:
        image[y][x] = BLACK

    # The seam between the buttons and the body, and between the two buttons.
    for x in range(WIDTH):
        if inside_body(x, BUTTON_BOTTOM) and image[BUTTON_BOTTOM][x] != BLACK:
            image[BUTTON_BOTTOM][x] = BLACK
    for y in range(HEIGHT):
        if y < BUTTON_BOTTOM and inside_body(45, y):
            image[y][45] = BLACK

    # A darker rim inside the lit button makes it read as pressed.
    if highlight:
        for y in range(HEIGHT):
            for x in range(WIDTH):
                if image[y][x] != LIT:
                    continue
                for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                    if image[ny][nx] == BLACK:
                        image[y][x] = LIT_EDGE
                        break
    return image


def bmp_bytes(image):
    stride = (WIDTH + 3) & ~3
    palette = b"".join(
        struct.pack("<BBBB", *reversed(PALETTE.get(i, (0, 0, 0))), 0) for i in range(256)
    )
    pixels = b""
    for row in reversed(image):  # bottom-up
        pixels += bytes(row) + b"\0" * (stride - WIDTH)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return header + info + palette + pixels


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for ident, highlight in ((800, "left"), (801, None), (802, "right")):
        with open(os.path.join(here, f"mouse_{ident}.bmp"), "wb") as out:
            out.write(bmp_bytes(draw(highlight)))


if __name__ == "__main__":
    main()
