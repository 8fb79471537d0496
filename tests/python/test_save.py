# SPDX-License-Identifier: MIT
"""pixelwren.save and encode: every format back through open, and the refusals."""

import numpy as np
import pytest

import pixelwren

PW_ERROR_ARGUMENT, PW_ERROR_OPEN, PW_ERROR_COLORS, PW_ERROR_SIZE = -1, -3, -13, -14


def six_bit(levels):
    return (np.asarray(levels, dtype=np.int32) * 255 // 63).astype(np.uint8)


RNG = np.random.default_rng(11)
INDICES = [RNG.integers(0, 200, size=(21, 34), dtype=np.uint8) for _ in range(3)]
PALETTES = [six_bit(RNG.integers(0, 64, size=(256, 3))) for _ in range(3)]
COLOURS = RNG.integers(0, 256, size=(17, 23, 3), dtype=np.uint8)

# (format, frames written, delay written, delay read back): GIF counts hundredths of a
# second, FLI seventieths (100 ms is 7 of them), FLC milliseconds.
INDEXED = [("bmp", 1, 0, 0), ("pcx", 1, 0, 0), ("png", 1, 0, 0),
           ("gif", 3, 120, 120), ("fli", 3, 100, 100), ("flc", 3, 35, 35)]


@pytest.mark.parametrize("fmt, count, delay, read_delay", INDEXED, ids=[c[0] for c in INDEXED])
def test_indexed_frames_come_back_with_their_indices_palettes_and_delays(fmt, count, delay, read_delay, tmp_path):
    path = tmp_path / f"out.{fmt}"
    pixelwren.save(path, INDICES[:count], palette=PALETTES[:count], delays=delay)
    image = pixelwren.open(path)
    assert (image.format, image.size, len(image.frames)) == (fmt, (34, 21), count)
    for frame, indices, palette in zip(image.frames, INDICES, PALETTES):
        # Formats that keep fewer entries keep those the indices use: compare the colours.
        np.testing.assert_array_equal(frame.to_rgb(), palette[indices])
        assert frame.delay_ms == read_delay


@pytest.mark.parametrize("fmt", ["bmp", "pcx", "png"])
def test_true_colour_comes_back_exactly_where_the_format_holds_it(fmt):
    image = pixelwren.open(pixelwren.encode(COLOURS, fmt))
    assert image.is_rgb
    np.testing.assert_array_equal(image.pixels, COLOURS)


def test_an_opened_animation_saves_whole_with_its_own_palettes(tmp_path):
    source = pixelwren.open(pixelwren.encode(INDICES, "flc", palette=PALETTES, delays=50))
    pixelwren.save(tmp_path / "copy.gif", source)
    again = pixelwren.open(tmp_path / "copy.gif")
    for frame, original in zip(again.frames, source.frames):
        np.testing.assert_array_equal(frame.to_rgb(), original.to_rgb())
        assert frame.delay_ms == 50


def off_six_bits():
    palette = PALETTES[0].copy()
    palette[INDICES[0][0, 0]] = (1, 2, 3)
    return palette


REFUSALS = {
    "true colour as GIF": (lambda p: pixelwren.save(p / "x.gif", COLOURS), PW_ERROR_COLORS),
    "true colour as FLC": (lambda p: pixelwren.save(p / "x.flc", COLOURS), PW_ERROR_COLORS),
    "a colour 6 bits cannot hold as FLI": (
        lambda p: pixelwren.save(p / "x.fli", INDICES[0], palette=off_six_bits()), PW_ERROR_COLORS),
    "frames of two sizes": (
        lambda p: pixelwren.save(p / "x.flc", [INDICES[0], INDICES[1][:10]], palette=PALETTES[0]), PW_ERROR_SIZE),
    "frames of different delays in a flic, which has one speed": (
        lambda p: pixelwren.save(p / "x.flc", INDICES, palette=PALETTES, delays=[30, 60, 90]), PW_ERROR_ARGUMENT),
    "a folder that is not there": (
        lambda p: pixelwren.save(p / "none" / "x.png", INDICES[0], palette=PALETTES[0]), PW_ERROR_OPEN),
}


@pytest.mark.parametrize("case", REFUSALS)
def test_what_a_format_cannot_hold_is_refused_with_the_cores_reason_and_no_file(case, tmp_path):
    write, code = REFUSALS[case]
    with pytest.raises(pixelwren.PixelwrenError) as refused:
        write(tmp_path)
    assert refused.value.code == code, str(refused.value)
    assert str(refused.value).strip()
    assert list(tmp_path.rglob("x.*")) == []


def test_a_failed_save_leaves_the_earlier_file_as_it_was(tmp_path):
    path = tmp_path / "x.gif"
    path.write_bytes(b"earlier")
    with pytest.raises(pixelwren.PixelwrenError):
        pixelwren.save(path, COLOURS)
    assert path.read_bytes() == b"earlier"


def test_fli_takes_the_nearest_6_bit_colours_when_asked_to_round():
    image = pixelwren.open(pixelwren.encode(INDICES[0], "fli", palette=off_six_bits(), round_colors=True))
    levels = np.arange(64) * 255 // 63
    nearest = [levels[np.argmin(np.abs(levels - v))] for v in (1, 2, 3)]
    assert image.palette[INDICES[0][0, 0]].tolist() == nearest


@pytest.mark.parametrize("call, message", [
    (lambda p: pixelwren.save(p / "x.png", INDICES[0]), "without a palette"),
    (lambda p: pixelwren.save(p / "x.tga", COLOURS), "extension"),
    (lambda p: pixelwren.save(p / "x", COLOURS, format="jpeg"), "unknown format"),
    (lambda p: pixelwren.save(p / "x.gif", INDICES, palette=PALETTES[0], delays=[10, 20]), "2 given for 3"),
    (lambda p: pixelwren.save(p / "x.gif", []), "no frame"),
])
def test_a_wrong_call_is_a_value_error_that_says_what_is_wrong(call, message, tmp_path):
    with pytest.raises(ValueError, match=message):
        call(tmp_path)
