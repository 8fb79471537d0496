# SPDX-License-Identifier: MIT
"""Writes the small pictures the examples test converts, into the folder given:
picture.pcx, a 13x7 8-bit PCX file of four colours (written by Pillow), and
two.flc, a 13x7 FLC file of two frames (a palette and a byte run, then a literal
frame), built here byte by byte. Both use only colours that survive the kit's palette
fit unchanged, so that a conversion must give exactly the colours of the input."""
import struct
import sys

from PIL import Image

WIDTH, HEIGHT = 13, 7  # odd: rows need padding in both formats
COLORS = [(200, 16, 16), (16, 200, 16), (16, 16, 200), (240, 240, 40)]


def pixel(x, y, frame):
    return (x + 2 * y + frame) % len(COLORS)


def write_pcx(path):
    image = Image.new("P", (WIDTH, HEIGHT))
    image.putpalette([c for rgb in COLORS for c in rgb])
    image.putdata([pixel(x, y, 0) for y in range(HEIGHT) for x in range(WIDTH)])
    image.save(path)


def chunk(kind, data):
    return struct.pack("<IH", 6 + len(data), kind) + data


def frame(subchunks):
    body = b"".join(subchunks)
    return struct.pack("<IHH8x", 16 + len(body), 0xF1FA, len(subchunks)) + body


def color256():
    data = struct.pack("<HBB", 1, 0, len(COLORS)) + bytes(c for rgb in COLORS for c in rgb)
    return chunk(4, data)


def byte_run(frame_number):
    rows = b""
    for y in range(HEIGHT):
        # The old packet count, then one literal packet (negative count) of the whole row.
        rows += struct.pack("<Bb", 1, -WIDTH) + bytes(pixel(x, y, frame_number) for x in range(WIDTH))
    return chunk(15, rows)


def literal(frame_number):
    return chunk(16, bytes(pixel(x, y, frame_number) for y in range(HEIGHT) for x in range(WIDTH)))


def write_flc(path):
    frames = frame([color256(), byte_run(0)]) + frame([literal(1)])
    header = bytearray(128)
    # size, type, frames, width, height, depth, flags, speed in milliseconds
    struct.pack_into("<IHHHHHHI", header, 0, 128 + len(frames), 0xAF12, 2, WIDTH, HEIGHT, 8, 3, 70)
    struct.pack_into("<II", header, 80, 128, 128 + len(frame([color256(), byte_run(0)])))
    with open(path, "wb") as out:
        out.write(bytes(header) + frames)


if __name__ == "__main__":
    folder = sys.argv[1]
    write_pcx(folder + "/picture.pcx")
    write_flc(folder + "/two.flc")
