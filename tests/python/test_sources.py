# SPDX-License-Identifier: MIT
"""pixelwren.open from every kind of source, its arrays, and its refusals."""

import gc
import io
import os

import numpy as np
import pytest

import pixelwren

PW_ERROR_TRUNCATED, PW_ERROR_LIMIT, PW_ERROR_FORMAT, PW_ERROR_READ = -7, -10, -6, -4


def six_bit(levels):
    return (np.asarray(levels, dtype=np.int32) * 255 // 63).astype(np.uint8)


@pytest.fixture(scope="module")
def animation():
    """Three 40x30 frames, each with a palette of its own, as FLC bytes."""
    rng = np.random.default_rng(7)
    frames = [rng.integers(0, 16, size=(30, 40), dtype=np.uint8) for _ in range(3)]
    palettes = [six_bit(rng.integers(0, 64, size=(256, 3))) for _ in range(3)]
    return frames, palettes, pixelwren.encode(frames, "flc", palette=palettes, delays=40)


class ShortReads(io.RawIOBase):
    """A file that gives at most 7 bytes a read and cannot seek."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def readable(self):
        return True

    def read(self, size=-1):
        piece = self.data[self.at:self.at + min(size, 7)]
        self.at += len(piece)
        return piece


def at_an_offset(data):
    file = io.BytesIO(b"JUNK" * 5 + data)
    file.seek(20)
    return file


SOURCES = {
    "a path as str": lambda data, tmp: str(tmp),
    "a path as os.PathLike": lambda data, tmp: tmp,
    "bytes": lambda data, tmp: data,
    "a bytearray": lambda data, tmp: bytearray(data),
    "a memoryview": lambda data, tmp: memoryview(data),
    "an open file": lambda data, tmp: open(tmp, "rb"),
    "a BytesIO": lambda data, tmp: io.BytesIO(data),
    "a file of short reads that cannot seek": lambda data, tmp: ShortReads(data),
    "a file read from where it stands": lambda data, tmp: at_an_offset(data),
}


@pytest.mark.parametrize("kind", SOURCES)
def test_every_kind_of_source_gives_the_same_frames(kind, animation, tmp_path):
    frames, palettes, data = animation
    path = tmp_path / "anim.flc"
    path.write_bytes(data)
    source = SOURCES[kind](data, path)
    image = pixelwren.open(source)
    if hasattr(source, "close"):
        source.close()
    assert (image.format, image.size, len(image.frames)) == ("flc", (40, 30), 3)
    for frame, pixels, palette in zip(image.frames, frames, palettes):
        np.testing.assert_array_equal(frame.pixels, pixels)
        np.testing.assert_array_equal(frame.palette, palette)
        assert frame.delay_ms == 40


def test_pixels_are_the_cores_own_memory_and_outlive_the_image(animation):
    image = pixelwren.open(animation[2])
    pixels = image.frames[1].pixels
    assert not pixels.flags.owndata and type(pixels.base).__name__ == "PyCapsule"
    del image
    gc.collect()
    np.testing.assert_array_equal(pixels, animation[0][1])


class Failing(io.RawIOBase):
    def __init__(self, data, fail_after, answer):
        self.data, self.at, self.fail_after, self.answer = data, 0, fail_after, answer

    def readable(self):
        return True

    def read(self, size=-1):
        if self.at >= self.fail_after:
            return self.answer()
        piece = self.data[self.at:self.at + min(size, self.fail_after - self.at)]
        self.at += len(piece)
        return piece


def raise_disk_error():
    raise OSError("the disk went away")


BAD_FILES = {
    "raises at once": (0, raise_disk_error, OSError),
    "raises inside the pixels": (300, raise_disk_error, OSError),
    "gives text": (0, lambda: "text", TypeError),
    "gives None (non-blocking)": (10, lambda: None, ValueError),
    "gives more than asked": (10, lambda: b"x" * 1_000_000, ValueError),
}


@pytest.mark.parametrize("kind", BAD_FILES)
def test_a_failing_file_object_is_a_pixelwren_error_caused_by_its_own(kind, animation):
    fail_after, answer, cause = BAD_FILES[kind]
    with pytest.raises(pixelwren.PixelwrenError) as refused:
        pixelwren.open(Failing(animation[2], fail_after, answer))
    assert isinstance(refused.value.__cause__, cause), repr(refused.value.__cause__)
    assert str(refused.value.__cause__) in str(refused.value)


@pytest.mark.parametrize("cut", [0, 5, 127, 128, 200, 1500, 0.5, 0.75])
def test_data_cut_short_is_refused_with_the_cores_reason(cut, animation):
    data = animation[2][:cut if isinstance(cut, int) else int(len(animation[2]) * cut)]
    with pytest.raises(pixelwren.PixelwrenError) as refused:
        pixelwren.open(data)
    assert refused.value.code in (PW_ERROR_TRUNCATED, PW_ERROR_FORMAT), refused.value
    assert str(refused.value).strip()


def test_without_strict_a_cut_flic_keeps_its_frames_before_the_cut(animation):
    frames, _, data = animation
    image = pixelwren.open(data[: len(data) * 3 // 4], strict=False)
    assert 1 <= len(image.frames) <= 3 and image.frames[-1].error
    for frame, pixels in zip(image.frames[:-1], frames):
        np.testing.assert_array_equal(frame.pixels, pixels)


def test_a_limit_is_the_cores_refusal_and_an_unknown_one_a_key_error(animation):
    with pytest.raises(pixelwren.PixelwrenError) as refused:
        pixelwren.open(animation[2], limits={"max_width": 39})
    assert refused.value.code == PW_ERROR_LIMIT and "39" in str(refused.value)
    # The core holds three pictures of 1200 bytes; the frames handed out count too.
    six = pixelwren.encode(animation[0] * 2, "flc", palette=animation[1][0])
    assert len(pixelwren.open(six, limits={"max_memory": 6 * 1200}).frames) == 6
    with pytest.raises(pixelwren.PixelwrenError) as kept:
        pixelwren.open(six, limits={"max_memory": 4000})
    assert kept.value.code == PW_ERROR_LIMIT and "frame 4" in str(kept.value)
    with pytest.raises(KeyError):
        pixelwren.open(animation[2], limits={"max_colours": 1})


@pytest.mark.parametrize("source, error", [(12, TypeError), (os.devnull, pixelwren.PixelwrenError),
                                           ("/no/such/file.bmp", pixelwren.PixelwrenError)])
def test_what_is_no_picture_is_refused(source, error):
    with pytest.raises(error) as refused:
        pixelwren.open(source)
    assert str(refused.value)


@pytest.mark.parametrize("strict", [True, False])
def test_frames_asked_for_as_colours_are_the_indexed_frames_colours(strict, animation):
    indexed = pixelwren.open(animation[2])
    coloured = pixelwren.open(animation[2], rgb=True, strict=strict)
    assert coloured.is_rgb and len(coloured.frames) == len(indexed.frames)
    for frame, original in zip(coloured.frames, indexed.frames):
        assert frame.palette is None and frame.pixels.shape == (30, 40, 3)
        np.testing.assert_array_equal(frame.pixels, original.palette[original.pixels])
