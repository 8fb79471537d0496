# SPDX-License-Identifier: MIT
"""Writes the true-colour pictures of the shared corpus as binary PPM files, the input of
the quantizer's rows for pwbench and for the peers alike.

usage: quantize_inputs.py WORKLOAD_FOLDER     (the files go into WORKLOAD_FOLDER/truecolour)

A file is true colour when Pillow opens it as RGB or RGBA; the BMP bitfield layouts and
headers Pillow refuses are decoded by ImageMagick's convert. Alpha is dropped. Three
pictures made here from fixed seeds join them (generated-*.ppm): a smooth gradient, a
noise field and a screenshot-like picture of text on flat areas.
"""

import os
import shutil
import subprocess
import sys
import warnings

MAX_PIXELS = 1 << 22  # the corpus's giant headers are about refusal, not colour


def _pillow_rgb(path):
    from PIL import Image
    warnings.simplefilter("ignore", Image.DecompressionBombWarning)
    try:
        with Image.open(path) as im:
            if im.mode not in ("RGB", "RGBA", "RGBX") or im.width * im.height > MAX_PIXELS:
                return None
            return im.convert("RGB")
    except Exception:  # noqa: BLE001 - any refusal sends the file on to ImageMagick
        return None


def _magick():
    """ImageMagick's convert and identify: version 7's "magick", else version 6's own
    binaries (not a wrapper of the same name earlier on PATH); None when missing."""
    if shutil.which("magick"):
        return ["magick"], ["magick", "identify"]
    for suffix in ("-im6.q16", ""):
        if shutil.which("convert" + suffix) and shutil.which("identify" + suffix):
            return ["convert" + suffix], ["identify" + suffix]
    return None


def _magick_ppm(path, dest):
    """ImageMagick's decoding into dest, for a true-colour BMP Pillow refuses; False if
    ImageMagick is missing, refuses too, or the file is indexed."""
    tools = _magick()
    if not tools or not path.endswith(".bmp"):
        return False
    convert, identify = tools
    got = subprocess.run(identify + ["-format", "%w %h %r", path], capture_output=True, text=True)
    fields = got.stdout.split()
    if got.returncode != 0 or len(fields) < 3 or int(fields[0]) * int(fields[1]) > MAX_PIXELS:
        return False
    if fields[2] != "DirectClass":
        return False
    return subprocess.run(convert + [path, "-alpha", "off", "ppm:" + dest], capture_output=True).returncode == 0


# --- pictures made here, the same bytes every run ----------------------------------------------
GENERATED_SIZE = (384, 256)


def _gradient(width, height):
    """Every channel running smoothly along its own direction, with a shade of curvature."""
    import numpy as np
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    r = 255 * x / (width - 1)
    g = 255 * (0.5 + 0.5 * np.sin(np.pi * y / (height - 1) - np.pi / 2))
    b = 255 * ((x + y) / (width + height - 2)) ** 1.5
    return np.stack([r, g, b], axis=2)


def _noise(width, height):
    """Coloured noise of several scales over a slow shading: no flat area, no edge."""
    import numpy as np
    rng = np.random.default_rng(20240611)
    base = _gradient(width, height) * 0.6 + 50
    coarse = np.kron(rng.normal(0, 25, (height // 8, width // 8, 3)), np.ones((8, 8, 1)))
    return base + coarse + rng.normal(0, 12, (height, width, 3))


def _screenshot(width, height):
    """Flat panels, a title bar with a gradient, buttons and rows of text-like glyphs with
    anti-aliased edges, as a window's screenshot has."""
    import numpy as np
    rng = np.random.default_rng(7)
    rgb = np.empty((height, width, 3))
    rgb[:] = (236, 233, 216)
    rgb[:20, :] = np.linspace((10, 36, 106), (166, 202, 240), width)[None, :, :]
    rgb[24:height - 8, 8:120] = (255, 255, 255)
    rgb[24:height - 8, 128:width - 8] = (250, 250, 245)
    for top in range(30, height - 20, 14):
        for left in range(12, width - 20, 7):
            if rng.random() < 0.2 or (left < 120 <= left + 6):
                continue
            glyph = rng.random((9, 5)) < 0.45
            ink = (0, 0, 0) if left < 120 else (20, 40, 140) if top % 3 else (160, 20, 20)
            area = rgb[top:top + 9, left:left + 5]
            soft = np.where(glyph[:, :, None], 0.85, 0.0) + 0.15 * rng.random((9, 5, 1))
            area[:] = area * (1 - soft) + np.array(ink) * soft
    for left in (140, 210, 280):
        rgb[height - 30:height - 12, left:left + 60] = (212, 208, 200)
        rgb[height - 30, left:left + 60] = (255, 255, 255)
        rgb[height - 13, left:left + 60] = (64, 64, 64)
    return rgb


def _write_generated(out):
    try:
        import numpy as np
        from PIL import Image
    except ImportError:
        print("quantize_inputs: numpy or Pillow is missing: no generated pictures", file=sys.stderr)
        return
    width, height = GENERATED_SIZE
    for name, make in (("gradient", _gradient), ("noise", _noise), ("screenshot", _screenshot)):
        pixels = np.clip(np.rint(make(width, height)), 0, 255).astype(np.uint8)
        Image.fromarray(pixels, "RGB").save(os.path.join(out, "generated-%s.ppm" % name), "PPM")
# --- end of the pictures made here ---------------------------------------------------------------


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        import PIL  # noqa: F401
    except ImportError:
        print("quantize_inputs: Pillow is missing (python3-pil): no corpus rows for the quantizer", file=sys.stderr)
        return 0
    corpus = os.environ.get("PW_CORPUS_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "shared", "corpus")
    out = os.path.join(argv[1], "truecolour")
    os.makedirs(out, exist_ok=True)
    _write_generated(out)
    for sub in ("bmp", "pcx"):
        for root, _, names in sorted(os.walk(os.path.join(corpus, sub))):
            for name in sorted(names):
                path = os.path.join(root, name)
                dest = os.path.join(out, os.path.relpath(path, corpus).replace("/", "-").rsplit(".", 1)[0] + ".ppm")
                picture = _pillow_rgb(path)
                if picture is not None:
                    picture.save(dest, "PPM")
                else:
                    _magick_ppm(path, dest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
