# SPDX-License-Identifier: MIT
"""Bad input through Python: every fuzz find and every broken corpus file is refused with
the core's reason or gives a partial picture, through the module and the Pillow plugin,
and the interpreter lives on (a crash here ends the whole run)."""

import numpy as np
import pytest
from PIL import Image

import pixelwren
import pixelwren.pillow
from conftest import FUZZ_FINDS, corpus_params

FINDS = [pytest.param(p, id=str(p.relative_to(FUZZ_FINDS))) for p in sorted(FUZZ_FINDS.glob("*/*")) if p.is_file()]
BROKEN = corpus_params("bmp/b/*", "flic/malformed/*", "pcx/*", "bmp/misc/*overflow*")
LIMITS = {"max_memory": 1 << 28}


def check_frames(image):
    assert image.frames, "an Image with no frame"
    for frame in image.frames:
        assert frame.pixels.shape[:2] == (image.height, image.width)
        if frame.palette is not None:
            assert frame.palette.shape[1] == 3 and len(frame.palette) <= 256


@pytest.mark.parametrize("path", FINDS + BROKEN)
@pytest.mark.parametrize("strict", [True, False], ids=["strict", "partial"])
def test_bad_input_is_refused_with_a_reason_or_gives_whole_frames(path, strict):
    try:
        image = pixelwren.open(path.read_bytes(), strict=strict, limits=LIMITS)
    except pixelwren.PixelwrenError as refused:
        assert str(refused).strip() and refused.code < 0
        return
    check_frames(image)
    if strict:
        assert all(frame.error is None for frame in image.frames)


def taken(path):
    with open(path, "rb") as file:
        return pixelwren.pillow.taken_over(file)


# What the plugin leaves to Pillow's own plugins is theirs to refuse.
TAKEN = [p for p in FINDS + BROKEN if p.values[0] is None or taken(p.values[0])]


@pytest.mark.parametrize("path", TAKEN)
def test_the_pillow_plugin_refuses_bad_input_with_an_os_error_or_shows_it(path):
    try:
        image = Image.open(path)
    except OSError as refused:
        assert str(refused).strip()
        return
    for number in range(image.n_frames):
        image.seek(number)
        assert np.asarray(image.convert("RGB")).shape == (image.height, image.width, 3)


def zero_sided(form, width, height):
    """The headers of a picture of these sides in a form, as a file would start."""
    import struct
    import zlib
    if form == "bmp":
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0)
        return b"BM" + struct.pack("<IHHI", 54 + 4, 0, 0, 54) + info + bytes(4)
    if form == "gif":
        return b"GIF89a" + struct.pack("<HHBBB", width, height, 0, 0, 0) + b";"
    if form == "png":
        ihdr = b"IHDR" + struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + ihdr + struct.pack(">I", zlib.crc32(ihdr))
    if form in ("fli", "flc"):
        kind = 0xAF11 if form == "fli" else 0xAF12
        return struct.pack("<IHHHHHHI", 128, kind, 1, width, height, 8, 0, 5) + bytes(108)
    # PCX: a window of width x height from (0, 0); a side of 0 puts its far corner at -1.
    header = struct.pack("<BBBBhhhhHH", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    return header + bytes(48) + struct.pack("<BBHH", 0, 1, max(width, 2), 1) + bytes(58)


@pytest.mark.parametrize("form", ["bmp", "gif", "png", "fli", "flc", "pcx"])
@pytest.mark.parametrize("width, height", [(0, 5), (5, 0)], ids=["no-columns", "no-rows"])
def test_a_side_of_zero_is_refused_with_a_reason_naming_the_format(form, width, height):
    with pytest.raises(pixelwren.PixelwrenError) as refused:
        pixelwren.open(zero_sided(form, width, height))
    assert form.upper() in str(refused.value) and refused.value.code < 0
