# SPDX-License-Identifier: MIT
"""Every corpus file through pixelwren.open gives what pwtool writes for it.

pwtool writes a file's own indices and colour table; a true-colour picture it fits into
256 colours, which pixelwren.quantize does the same way, except that a picture of at
most 256 colours keeps them exactly. Its PNG reads back with Pillow, a reader of its own.
"""

import numpy as np
import pytest
from PIL import Image

import pixelwren
from conftest import corpus_params, palette_of, run_pwtool

STILLS = corpus_params("bmp/*/*", "pcx/*")
FLICS = corpus_params("flic/*.fli", "flic/*.flc", "flic/malformed/*")


def assert_same_indices_and_colours(indices, palette, written):
    assert written.mode == "P", f"pwtool wrote {written.mode}"
    np.testing.assert_array_equal(np.asarray(written), indices)
    theirs = palette_of(written)
    shared = min(len(theirs), len(palette))
    np.testing.assert_array_equal(theirs[:shared], palette[:shared])
    # pwtool's table reaches past ours only for indices the file has no colour for: black.
    assert not theirs[shared:].any(), f"entries past ours: {theirs[shared:][:4]}"


def assert_frame_is_pwtools(frame, written):
    if frame.palette is not None:
        assert_same_indices_and_colours(frame.pixels, frame.palette, written)
    elif written.mode == "RGB":
        np.testing.assert_array_equal(np.asarray(written), frame.pixels)
    elif len(np.unique(frame.pixels.reshape(-1, 3), axis=0)) <= 256:
        np.testing.assert_array_equal(np.asarray(written.convert("RGB")), frame.pixels)
    else:
        fitted = pixelwren.quantize(frame)
        assert_same_indices_and_colours(fitted.pixels, fitted.palette, written)


def assert_refusal_is_explained(path):
    with pytest.raises(pixelwren.PixelwrenError) as refused:
        pixelwren.open(path)
    reason = str(refused.value)
    assert reason and refused.value.code < 0
    # Without strict the same reason comes back on the partial frame, or as the refusal.
    try:
        partial = pixelwren.open(path, strict=False)
    except pixelwren.PixelwrenError as again:
        assert str(again) == reason
    else:
        assert partial.frames[-1].error or any(f.error == reason for f in partial.frames), reason


@pytest.mark.parametrize("path", STILLS)
def test_a_still_picture_opens_as_pwtool_converts_it(path, tmp_path):
    written_path = tmp_path / "out.png"
    tool = run_pwtool("convert", path, written_path)
    try:
        image = pixelwren.open(path)
    except pixelwren.PixelwrenError:
        # A file the core refuses has no picture of the core's to hold against pwtool's.
        assert_refusal_is_explained(path)
        return
    assert tool.returncode == 0, tool.stderr
    assert len(image.frames) == 1 and image.frames[0].size == image.size
    assert_frame_is_pwtools(image.frames[0], Image.open(written_path))


@pytest.mark.parametrize("path", FLICS)
def test_every_frame_of_a_flic_opens_as_pwtool_writes_its_frames(path, tmp_path):
    tool = run_pwtool("frames", path, tmp_path / "%04d.png")
    try:
        image = pixelwren.open(path)
    except pixelwren.PixelwrenError:
        assert_refusal_is_explained(path)
        return
    assert tool.returncode == 0, tool.stderr
    written = sorted(tmp_path.glob("*.png"))
    assert len(written) == len(image.frames) == image.header_frames
    for number, (frame, png) in enumerate(zip(image.frames, written), 1):
        with Image.open(png) as reference:
            try:
                assert_frame_is_pwtools(frame, reference)
            except AssertionError as error:
                raise AssertionError(f"frame {number}: {error}") from None
