# SPDX-License-Identifier: MIT
"""Read and write BMP, PCX, PNG, GIF and FLI/FLC files with the Pixelwren core.

>>> import pixelwren
>>> anim = pixelwren.open("2422.flc")
>>> anim.format, anim.size, len(anim.frames), anim.frames[0].delay_ms
('flc', (320, 200), 27, 100)
>>> anim.frames[3].pixels.shape, anim.frames[3].palette.shape
((200, 320), (256, 3))
>>> pixelwren.save("copy.gif", anim.frames)

Pixels are numpy arrays over the core's own picture memory (no copy is made); the
interpreter's lock is released while the core decodes or encodes, so threads convert
at once. What the core refuses raises PixelwrenError with the core's reason.
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import BinaryIO, Iterator, Mapping, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

__all__ = ["Frame", "Image", "PixelwrenError", "open", "save", "encode", "quantize", "FORMATS"]

PixelwrenError = _core.PixelwrenError
PixelwrenError.__module__ = "pixelwren"

#: The formats the core writes, by the names save() and encode() take.
FORMATS = ("bmp", "pcx", "png", "gif", "fli", "flc")
_FORMAT_CODES = {name: code for code, name in enumerate(("unknown",) + FORMATS)}

Source = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview, BinaryIO]


@dataclass
class Frame:
    """One picture: a still file's only frame or one frame of an animation.

    pixels  -- (height, width) uint8 indices into palette, or (height, width, 3) uint8
               red, green, blue for true colour
    palette -- (n, 3) uint8 colours of an indexed frame (n <= 256), else None
    delay_ms -- how long the frame is shown (0 for a still picture)
    error   -- None, or the core's reason when this is a partial picture (open with
               strict=False)
    """

    pixels: np.ndarray
    palette: Optional[np.ndarray]
    delay_ms: int = 0
    error: Optional[str] = None

    @property
    def size(self) -> Tuple[int, int]:
        """(width, height)."""
        return (int(self.pixels.shape[1]), int(self.pixels.shape[0]))

    @property
    def is_rgb(self) -> bool:
        return self.palette is None

    def to_rgb(self) -> np.ndarray:
        """The frame as (height, width, 3) colours; indices past the palette give black."""
        if self.palette is None:
            return self.pixels
        table = np.zeros((256, 3), dtype=np.uint8)
        table[: len(self.palette)] = self.palette
        return np.take(table, self.pixels, axis=0)


class Image:
    """What pixelwren.open() gives: a picture (one frame) or an animation.

    format is "bmp", "pcx", "png", "gif", "fli" or "flc"; width, height and size are of
    every frame; bits_per_pixel is as the file stores it; colors the palette entries the
    file holds (0 for true colour); delay_ms the header's speed (0 for a still). frames
    holds every frame; an Image also iterates, indexes and counts its frames.
    """

    def __init__(self, info: Mapping[str, object], frames: Sequence[Frame]) -> None:
        self.format: str = str(info["format"])
        self.width: int = int(info["width"])  # type: ignore[arg-type]
        self.height: int = int(info["height"])  # type: ignore[arg-type]
        self.bits_per_pixel: int = int(info["bits_per_pixel"])  # type: ignore[arg-type]
        self.colors: int = int(info["colors"])  # type: ignore[arg-type]
        self.delay_ms: int = int(info["delay_ms"])  # type: ignore[arg-type]
        self.header_frames: int = int(info["frames"])  # type: ignore[arg-type]
        self.frames: list[Frame] = list(frames)

    @property
    def size(self) -> Tuple[int, int]:
        """(width, height)."""
        return (self.width, self.height)

    @property
    def is_animated(self) -> bool:
        return self.format in ("fli", "flc", "gif") and len(self.frames) > 1

    @property
    def is_rgb(self) -> bool:
        """True for true-colour frames ((h, w, 3) pixels, no palette)."""
        return bool(self.frames) and self.frames[0].is_rgb

    @property
    def pixels(self) -> np.ndarray:
        """The first frame's pixels."""
        return self.frames[0].pixels

    @property
    def palette(self) -> Optional[np.ndarray]:
        """The first frame's palette (each frame has its own: see frames)."""
        return self.frames[0].palette

    def __len__(self) -> int:
        return len(self.frames)

    def __iter__(self) -> Iterator[Frame]:
        return iter(self.frames)

    def __getitem__(self, index: int) -> Frame:
        return self.frames[index]

    def __repr__(self) -> str:
        return f"<pixelwren.Image {self.format} {self.width}x{self.height}, {len(self.frames)} frame(s)>"


def _limits(limits: Optional[Mapping[str, int]]) -> dict:
    return dict(limits) if limits else {}


def open(  # noqa: A001
    source: Source, *, rgb: bool = False, strict: bool = True, limits: Optional[Mapping[str, int]] = None
) -> Image:
    """Decode every frame of a file the core reads (told by its content).

    source is a path (str or os.PathLike), the file's bytes (bytes, bytearray,
    memoryview; read in place), or a binary file object, read through its read() from
    where it stands (short reads are gathered; an exception it raises ends the decoding
    as a PixelwrenError whose __cause__ it is).

    rgb=True gives every frame as (height, width, 3) colours, an indexed file's too, which
    the core makes as it decodes (no palette then); by default an indexed file gives its
    indices and palette.

    strict=True (the default) raises PixelwrenError on any failure. strict=False keeps a
    partial picture (the frame's error says why) and, in a flic, goes on past a broken
    frame as players do; a file without one picture still raises.

    limits bound what the core allocates: max_width, max_height, max_pixels, max_frames,
    max_memory (a header over one is refused before any allocation).
    """
    if isinstance(source, (str, os.PathLike)):
        raw = _core.decode_path(os.fsencode(source), strict, rgb, _limits(limits))
    elif isinstance(source, (bytes, bytearray, memoryview)):
        raw = _core.decode_memory(source, strict, rgb, _limits(limits))
    elif hasattr(source, "read"):
        raw = _core.decode_file(source, strict, rgb, _limits(limits))
    else:
        raise TypeError(f"open() takes a path, bytes or a binary file object, not {type(source).__name__}")
    info, frames = raw
    return Image(info, [Frame(pixels, palette, delay, error) for pixels, palette, delay, error in frames])


FrameLike = Union[Frame, np.ndarray]


def _frame_items(
    frames: Union[FrameLike, Sequence[FrameLike], Image],
    palette: Optional[Union[np.ndarray, Sequence[Optional[np.ndarray]]]],
    delays: Optional[Union[int, Sequence[int]]],
) -> list:
    if isinstance(frames, Image):
        frames = frames.frames
    if isinstance(frames, (Frame, np.ndarray)):
        frames = [frames]
    frames = list(frames)
    if not frames:
        raise ValueError("no frame to write")
    palettes = _per_frame(palette, len(frames), "palette")
    delay_list = _per_frame(delays, len(frames), "delays")
    items = []
    for k, frame in enumerate(frames):
        if isinstance(frame, Frame):
            pixels, own_palette, own_delay = frame.pixels, frame.palette, frame.delay_ms
        else:
            pixels, own_palette, own_delay = np.asarray(frame), None, 0
        chosen = palettes[k] if palettes[k] is not None else own_palette
        if pixels.ndim == 2 and chosen is None:
            raise ValueError(f"frame {k + 1}: indices without a palette")
        delay = delay_list[k] if delay_list[k] is not None else own_delay
        items.append((pixels, None if pixels.ndim == 3 else np.asarray(chosen, dtype=np.uint8), int(delay)))
    return items


def _per_frame(value, count: int, name: str) -> list:
    if value is None:
        return [None] * count
    if isinstance(value, (int, np.integer)):
        return [int(value)] * count
    if isinstance(value, np.ndarray) and value.ndim == 2:
        return [value] * count  # one palette for every frame
    values = list(value)
    if len(values) != count:
        raise ValueError(f"{name}: {len(values)} given for {count} frames")
    return values


def _format_of(path: Optional[Union[str, "os.PathLike[str]"]], format: Optional[str]) -> int:
    if format is not None:
        code = _FORMAT_CODES.get(format.lower().lstrip("."), 0)
        if not code:
            raise ValueError(f"unknown format {format!r}: one of {', '.join(FORMATS)}")
        return code
    if path is None:
        raise ValueError("encode() needs format=")
    ext = os.path.splitext(os.fsdecode(path))[1]
    code = _core.format_from_extension(ext)
    if not code:
        raise ValueError(f"{os.fsdecode(path)}: no format told by the extension {ext!r}: give format=")
    return code


def save(
    path: Union[str, "os.PathLike[str]"],
    frames: Union[FrameLike, Sequence[FrameLike], Image],
    palette: Optional[Union[np.ndarray, Sequence[Optional[np.ndarray]]]] = None,
    delays: Optional[Union[int, Sequence[int]]] = None,
    format: Optional[str] = None,  # noqa: A002
    *,
    loops: int = 0,
    round_colors: bool = False,
) -> None:
    """Write frames to path as BMP, PCX, PNG (one frame), GIF, FLI or FLC (any number).

    frames: an Image, a Frame, a numpy array, or a list of them. An array is (h, w)
    indices, which need a palette, or (h, w, 3) colours (BMP, PCX and PNG only: GIF and
    the flics hold indexed frames). palette: one (n, 3) array for every frame, or one a
    frame (None keeps a Frame's own). delays: milliseconds, one for all or one a frame
    (None keeps a Frame's own). format: one of FORMATS; by default the extension's.
    loops: GIF plays, 0 for ever. round_colors: FLI stores 6-bit colours; a colour that
    6 bits cannot hold is refused unless this takes the nearest.

    The file is written beside the target and takes its place only when whole: a
    failure leaves no file and an earlier one as it was.
    """
    code = _format_of(path, format)
    items = _frame_items(frames, palette, delays)
    _core.encode(code, items, os.fsencode(path), loops, round_colors)


def encode(
    frames: Union[FrameLike, Sequence[FrameLike], Image],
    format: str,  # noqa: A002
    palette: Optional[Union[np.ndarray, Sequence[Optional[np.ndarray]]]] = None,
    delays: Optional[Union[int, Sequence[int]]] = None,
    *,
    loops: int = 0,
    round_colors: bool = False,
) -> bytes:
    """As save(), to bytes in memory."""
    code = _format_of(None, format)
    return _core.encode(code, _frame_items(frames, palette, delays), None, loops, round_colors)


def quantize(frame: FrameLike, colors: int = 256, *, dither: bool = False) -> Frame:
    """Fit a true-colour frame ((h, w, 3) colours) into at most colors (2 to 256) entries
    with the core's quantizer (Floyd-Steinberg with dither=True): an indexed Frame, as
    pwtool writes a true-colour picture into an indexed format. An indexed frame is
    given back as it is."""
    if isinstance(frame, Frame):
        if frame.palette is not None:
            return frame
        rgb, delay = frame.pixels, frame.delay_ms
    else:
        rgb, delay = np.asarray(frame), 0
    pixels, palette = _core.quantize(rgb, colors, dither)
    return Frame(pixels, palette, delay)
