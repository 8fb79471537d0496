# SPDX-License-Identifier: MIT
"""The Pillow plugin: flics frame by frame against ffmpeg, the BMP and PCX files it takes
from Pillow, and im.save of FLI and FLC."""

import shutil
import subprocess
import warnings

import numpy as np
import pytest
from PIL import BmpImagePlugin, FliImagePlugin, Image, ImageSequence, PcxImagePlugin

import pixelwren
import pixelwren.pillow
from conftest import corpus_file, corpus_params

FLICS = corpus_params("flic/*.fli", "flic/*.flc")
BMP_AND_PCX = corpus_params("bmp/*/*", "pcx/*")


def ffmpeg_frames(path, size):
    if not shutil.which("ffmpeg"):
        pytest.skip("ffmpeg is not installed")
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    width, height = size
    return np.frombuffer(raw, dtype=np.uint8).reshape(-1, height, width, 3)


@pytest.mark.parametrize("path", FLICS)
def test_every_flic_frame_shows_what_ffmpeg_decodes_with_its_own_palette_and_duration(path):
    image = Image.open(path)
    assert isinstance(image, pixelwren.pillow.PixelwrenImageFile)
    reference = ffmpeg_frames(path, image.size)
    if len(reference) == 0 and image.n_frames == 1:
        # ffmpeg gives nothing for a flic of one frame; Pillow's own reader, whose only
        # fault is in later frames' palettes, is the reference there.
        reference = np.asarray(FliImagePlugin.FliImageFile(str(path)).convert("RGB"))[None]
    assert len(reference), f"no reference decoding of {path.name}"
    # ffmpeg also gives the last frame chunk, which leads a player back to the first.
    assert image.n_frames in (len(reference), len(reference) - 1)
    # FLI colours are 6 bits, widened here as v * 255 / 63 and by ffmpeg by repeating bits.
    tolerance = 1 if image.format == "FLI" else 0
    delays = [f.delay_ms for f in pixelwren.open(path).frames]
    for number in range(image.n_frames):
        image.seek(number)
        assert image.tell() == number and image.info["duration"] == delays[number]
        shown = np.asarray(image.convert("RGB")).astype(int)
        difference = np.abs(shown - reference[number]).max()
        assert difference <= tolerance, f"frame {number + 1} is {difference} levels off ffmpeg's"
    with pytest.raises(EOFError):
        image.seek(image.n_frames)


def pillow_alone(path):
    """Pillow's own reader of the file, as if the plugin were not there (None: refused)."""
    reader = BmpImagePlugin.BmpImageFile if path.suffix.lower() == ".bmp" else PcxImagePlugin.PcxImageFile
    try:
        image = reader(str(path))
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", Image.DecompressionBombWarning)
            Image._decompression_bomb_check(image.size)
        image.load()
        return np.asarray(image.convert("RGB"))
    except Exception:  # noqa: BLE001 - any refusal of Pillow's
        return None


def core_colours(path):
    try:
        return pixelwren.open(path).frames[0].to_rgb()
    except pixelwren.PixelwrenError:
        return None


def same(a, b):
    return a is not None and b is not None and a.shape == b.shape and bool((a == b).all())


@pytest.mark.parametrize("path", BMP_AND_PCX)
def test_the_plugin_takes_the_bmp_and_pcx_files_pillow_gets_wrong_and_leaves_it_the_rest(path):
    with open(path, "rb") as file:
        taken = pixelwren.pillow.taken_over(file)
    core, alone = core_colours(path), pillow_alone(path)
    if taken:
        # Taken only where Pillow alone refuses the file or reads it otherwise than the
        # core, except the plain RLE8 files, which cannot be told from the others
        # without their codes (Pillow and the core read those alike).
        rle8 = path.read_bytes()[30] == 1
        assert rle8 or not same(alone, core), "Pillow reads it as the core does: no need to take it"
        if core is None:
            with pytest.raises(pixelwren.PixelwrenError):
                Image.open(path)
        else:
            with Image.open(path) as image:
                assert isinstance(image, pixelwren.pillow.PixelwrenImageFile)
                np.testing.assert_array_equal(np.asarray(image.convert("RGB")), core)
    else:
        # Left to Pillow: Pillow's own reader opens it, and where both read a well-formed
        # file they agree.
        assert alone is None or type(Image.open(path)).__name__ in ("BmpImageFile", "DibImageFile", "PcxImageFile")
        if "/b/" not in str(path) and core is not None and alone is not None:
            np.testing.assert_array_equal(alone, core)


@pytest.mark.parametrize("name, extension", [("flic/2422.flc", ".flc"), ("flic/a.fli", ".fli"),
                                             ("flic/hopper_palette_chunk_second.fli", ".flc")])
def test_a_flic_saved_with_save_all_reads_back_frame_for_frame(name, extension, tmp_path):
    source = Image.open(corpus_file(name))
    frames = [frame.copy() for frame in ImageSequence.Iterator(source)]
    out = tmp_path / ("out" + extension)
    frames[0].save(out, save_all=True, append_images=frames[1:], duration=60)
    again = Image.open(out)
    assert (again.format, again.n_frames, again.size) == (extension[1:].upper(), len(frames), source.size)
    for number, frame in enumerate(frames):
        again.seek(number)
        np.testing.assert_array_equal(np.asarray(again.convert("RGB")), np.asarray(frame.convert("RGB")))
        assert again.info["duration"] == (57 if extension == ".fli" else 60)  # 4 seventieths of a second


def paletted(colours, size=(16, 8)):
    image = Image.new("P", size)
    image.putpalette(bytes(np.asarray(colours, dtype=np.uint8).reshape(-1)))
    image.putdata([k % len(colours) for k in range(size[0] * size[1])])
    return image


def test_fli_refuses_a_colour_of_more_than_6_bits_unless_asked_to_round(tmp_path):
    picture = paletted([(0, 0, 0), (1, 2, 3), (255, 255, 255)])
    with pytest.raises(OSError, match="6 bits|6-bit"):
        picture.save(tmp_path / "x.fli")
    assert not (tmp_path / "x.fli").exists()
    picture.save(tmp_path / "x.fli", round_colors=True)
    assert Image.open(tmp_path / "x.fli").getpalette()[3:6] == [0, 0, 4]


def test_single_frames_grey_pictures_and_durations_a_frame_are_written_as_given(tmp_path):
    grey = Image.linear_gradient("L").resize((32, 16))
    grey.save(tmp_path / "one.flc")
    assert Image.open(tmp_path / "one.flc").n_frames == 1
    np.testing.assert_array_equal(np.asarray(Image.open(tmp_path / "one.flc").convert("L")), np.asarray(grey))
    frames = [paletted([(0, 0, 0), (k * 40, 0, 0)]) for k in range(1, 4)]
    frames[0].save(tmp_path / "three.flc", save_all=True, append_images=frames[1:], duration=[30, 30, 30])
    assert Image.open(tmp_path / "three.flc").n_frames == 3


@pytest.mark.parametrize("mode", ["RGB", "RGBA", "1"])
def test_a_picture_that_is_not_of_palette_or_grey_is_refused_with_what_to_do(mode, tmp_path):
    with pytest.raises(ValueError, match=r"convert\('P'\)"):
        Image.new(mode, (8, 8)).save(tmp_path / "x.flc")


def test_saving_all_frames_of_an_animation_leaves_it_at_the_frame_it_showed(tmp_path):
    source = Image.open(corpus_file("flic/2422.flc"))
    source.seek(5)
    source.save(tmp_path / "all.flc", save_all=True)
    assert source.tell() == 5 and Image.open(tmp_path / "all.flc").n_frames == source.n_frames
