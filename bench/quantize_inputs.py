# SPDX-License-Identifier: MIT
"""Writes the true-colour pictures of the shared corpus as binary PPM files, the input of
the quantizer's rows for pwbench and for the peers alike.

usage: quantize_inputs.py WORKLOAD_FOLDER     (the files go into WORKLOAD_FOLDER/truecolour)

A file is true colour when Pillow opens it as RGB or RGBA; the BMP bitfield layouts and
headers Pillow refuses are decoded by ImageMagick's convert. Alpha is dropped.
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
