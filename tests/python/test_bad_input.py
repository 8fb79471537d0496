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
