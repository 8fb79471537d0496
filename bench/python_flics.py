# SPDX-License-Identifier: MIT
"""Every frame of a.fli and 2422.flc to numpy from Python: the pixelwren module against
Pillow's FLI plugin and PyAV (python3-av), in the same run.

usage: PYTHONPATH=build/python python_flics.py FLIC_FOLDER [REPETITIONS]

Two rows a file: the frames' indices with each frame's palette (pixelwren's arrays over
the core's images; Pillow's np.asarray of each P frame and its getpalette(); PyAV's pal8
planes), and the frames as RGB (open(rgb=True), which the core makes as it decodes;
convert("RGB"); to_ndarray(format="rgb24")).
Each figure is the best of REPETITIONS (default 5) whole decodes, in milliseconds; "-"
where a reader cannot open the file (Pillow 9.4 and 2422.flc).
"""

import os
import sys
import time

import numpy as np

import pixelwren

try:
    from PIL import FliImagePlugin, ImageSequence
except ImportError:
    FliImagePlugin = None
try:
    import av
except ImportError:
    av = None


def ours(path, rgb):
    image = pixelwren.open(path, rgb=rgb)
    return [f.pixels for f in image.frames] if rgb else [(f.pixels, f.palette) for f in image.frames]


def pillow(path, rgb):
    # Pillow's own FLI reader, by its class: pixelwren.pillow, if loaded, would take flics.
    image = FliImagePlugin.FliImageFile(path)
    frames = []
    for frame in ImageSequence.Iterator(image):
        if rgb:
            frames.append(np.asarray(frame.convert("RGB")))
        else:
            frames.append((np.asarray(frame), np.array(frame.getpalette(), dtype=np.uint8).reshape(-1, 3)))
    return frames


def pyav(path, rgb):
    frames = []
    with av.open(path) as container:
        for frame in container.decode(video=0):
            if rgb:
                frames.append(frame.to_ndarray(format="rgb24"))
            else:
                planes = frame.planes
                indices = np.frombuffer(planes[0], dtype=np.uint8).reshape(frame.height, -1)[:, : frame.width]
                palette = np.frombuffer(planes[1], dtype=np.uint8).reshape(256, 4)[:, 2::-1]
                frames.append((indices.copy(), palette.copy()))
    return frames


def best_ms(decode, path, rgb, repetitions):
    try:
        count = len(decode(path, rgb))
    except Exception as error:  # noqa: BLE001 - a reader that cannot open the file
        return None, str(error)
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        decode(path, rgb)
        times.append(time.perf_counter() - start)
    return min(times) * 1000, count


def main():
    folder = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    readers = [("pixelwren", ours), ("Pillow", pillow if FliImagePlugin else None), ("PyAV", pyav if av else None)]
    print("| python: every frame to numpy | pixelwren (ms) | Pillow (ms) | PyAV (ms) | frames (ours, Pillow, PyAV) | pixelwren/best peer |")
    print("|---|---|---|---|---|---|")
    for name in ("a.fli", "2422.flc"):
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            print(f"python_flics: {path} is missing; its rows are left out", file=sys.stderr)
            continue
        for rgb in (False, True):
            results = [best_ms(decode, path, rgb, repetitions) if decode else (None, "not installed")
                       for _, decode in readers]
            cells = [f"{ms:.1f}" if ms is not None else "-" for ms, _ in results]
            counts = ", ".join(str(n) if ms is not None else "-" for ms, n in results)
            peers = [ms for ms, _ in results[1:] if ms is not None]
            ratio = f"{results[0][0] / min(peers):.2f}" if peers and results[0][0] is not None else "-"
            kind = "RGB" if rgb else "indices + palette"
            print(f"| {name} {kind} | {' | '.join(cells)} | {counts} | {ratio} |")


if __name__ == "__main__":
    main()
