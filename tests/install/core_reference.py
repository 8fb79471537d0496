# SPDX-License-Identifier: MIT
"""The reference decoders for the core's examples, run on corpus files:
  readable IN           exit 0 when Pillow decodes the whole of IN, 1 when it cannot
  still IN OUT          OUT (any file Pillow reads) has the colours Pillow decodes from IN;
                        exit 3 where Pillow is no reference for IN (it cannot read it, or
                        misreads it: RLE4 BMP, PCX of 1 bit in several planes)
  frame IN PPM INDEX    the binary PPM holds frame INDEX of the flic IN as ffmpeg decodes it
                        (Pillow where ffmpeg gives no frame)
  gif IN OUT            OUT is a GIF whose first frame is IN's first frame, so decoded;
                        prints its frame count
A flic's 6-bit colours widen differently in each: the levels of difference that makes
are allowed.
Exit 0 same, 1 different (the first difference printed)."""
import subprocess
import sys

from PIL import Image


def no_reference(path):
    head = open(path, "rb").read(70)
    if head[:2] == b"BM" and len(head) > 34 and head[30] == 2:
        return True
    return head[:1] == b"\x0a" and len(head) > 65 and head[3] == 1 and head[65] > 1


def compare(name, want, got, size, tolerance):
    if len(want) != len(got):
        sys.exit(f"{name}: {len(got)} bytes of pixels, expected {len(want)}")
    for i, (a, b) in enumerate(zip(want, got)):
        if abs(a - b) > tolerance:
            x, y = i // 3 % size[0], i // 3 // size[0]
            sys.exit(f"{name}: pixel ({x},{y}) channel {i % 3} is {b}, expected {a}")


def reference_frame(path, index):
    """Frame index of the flic as ffmpeg decodes it, and the tolerance. ffmpeg gives
    nothing for some one-frame flics: Pillow is the reference there, which widens 6-bit
    colours as v * 4 (up to 3 levels from v * 255 / 63)."""
    picture = Image.open(path)
    size = picture.size
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    frame = size[0] * size[1] * 3
    if (index + 1) * frame <= len(raw):
        return raw[index * frame:(index + 1) * frame], size, 1
    if len(raw) == 0 and index < picture.n_frames:
        picture.seek(index)
        return picture.convert("RGB").tobytes(), size, 3
    sys.exit(f"{path}: ffmpeg gives {len(raw) // frame} frames, not {index + 1}")


def main(command, *args):
    if command == "readable":
        try:
            Image.open(args[0]).load()
        except Exception:
            sys.exit(1)
    elif command == "still":
        source, out = args
        if no_reference(source):
            sys.exit(3)
        try:
            want = Image.open(source).convert("RGB")
        except Exception:  # Pillow refuses some kinds the core reads
            sys.exit(3)
        got = Image.open(out).convert("RGB")
        if got.size != want.size:
            sys.exit(f"{out}: {got.size}, expected {want.size}")
        compare(out, want.tobytes(), got.tobytes(), want.size, 0)
    elif command == "frame":
        source, ppm, index = args
        want, size, tolerance = reference_frame(source, int(index))
        got = Image.open(ppm).convert("RGB")
        if got.size != size:
            sys.exit(f"{ppm}: {got.size}, expected {size}")
        compare(ppm, want, got.tobytes(), size, tolerance)
    elif command == "gif":
        source, out = args
        want, size, tolerance = reference_frame(source, 0)
        gif = Image.open(out)
        if gif.format != "GIF":
            sys.exit(f"{out} is {gif.format}, not GIF")
        compare(out, want, gif.convert("RGB").tobytes(), size, tolerance)
        print(gif.n_frames)


main(*sys.argv[1:])
