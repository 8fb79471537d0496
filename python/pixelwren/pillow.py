# SPDX-License-Identifier: MIT
"""Pillow plugin: ``import pixelwren.pillow`` and Pillow opens and saves through the core.

What it takes over from Pillow (9.4, Debian's) and why:

- every FLI and FLC file (magic 0xAF11, 0xAF12, 0xAF44): Pillow cannot open an FLC
  with a prefix chunk (2422.flc) nor a deep-colour one, and keeps the first frame's
  palette for every frame of an FLI whose palette changes. Each frame here has its own
  palette and ``info["duration"]``; ``seek``/``tell``/``n_frames`` step through them.
- BMP files run-length encoded (RLE8, RLE4), which Pillow misreads (RLE4 files and the
  RLE8 files whose deltas and line ends leave pixels unwritten), and the BMP kinds it
  refuses: bit-field layouts it does not know, the alpha bit fields, header sizes other
  than 12, 40, 64, 108 and 124 bytes (OS/2 short forms, 52 and 56-byte headers), and a
  colour table longer than the depth holds.
- PCX files of 1 bit in 2 to 4 planes (16 colours from the header's palette), which
  Pillow reads as if the planes were one.

Every other BMP and PCX stays with Pillow's own plugins: Pillow's accept functions see
only the first 16 bytes, too few to tell these kinds, so ours takes the magic there and
its _open reads the header and declines (SyntaxError, which Pillow takes as "try the
next plugin") a file that is not one of them.

Saving: ``im.save("out.flc", save_all=True, append_images=[...], duration=...)`` writes
FLC (8-bit colours, any size) or, for ``.fli``, FLI (6-bit colours: a colour that 6 bits
cannot hold is refused unless ``round_colors=True`` takes the nearest). Frames must be
of mode "P" (or "L", written with a grey palette) and all of one size; ``duration`` is
one number of milliseconds or one a frame (by default each frame's own, else 70).
"""

from __future__ import annotations

import struct
from typing import IO, Any, List, Optional

import numpy as np
from PIL import BmpImagePlugin, FliImagePlugin, Image, ImageFile, ImagePalette, ImageSequence, PcxImagePlugin

import pixelwren

__all__ = ["PixelwrenImageFile", "taken_over", "register"]

# Pillow's plugins are loaded first, so that their registration can never come after ours.
_PILLOW_PLUGINS = (BmpImagePlugin, FliImagePlugin, PcxImagePlugin)

_FLIC_MAGICS = (0xAF11, 0xAF12, 0xAF44)
_PILLOW_BMP_HEADERS = (12, 40, 64, 108, 124)
_BMP_RLE8, _BMP_RLE4, _BMP_BITFIELDS, _BMP_ALPHABITFIELDS = 1, 2, 3, 6
_DEFAULT_DELAY_MS = 70


def _is_flic(prefix: bytes) -> bool:
    return len(prefix) >= 6 and struct.unpack_from("<H", prefix, 4)[0] in _FLIC_MAGICS


def _bmp_taken(header: bytes) -> bool:
    if len(header) < 18 or header[:2] != b"BM":
        return False
    size = struct.unpack_from("<I", header, 14)[0]
    if size not in _PILLOW_BMP_HEADERS:
        return True
    if size < 40 or len(header) < 50:
        return False
    bits, compression = struct.unpack_from("<HI", header, 28)
    used = struct.unpack_from("<I", header, 46)[0]
    if compression in (_BMP_RLE8, _BMP_RLE4, _BMP_BITFIELDS, _BMP_ALPHABITFIELDS):
        return True
    return bits <= 8 and used > (1 << bits)


def _pcx_taken(header: bytes) -> bool:
    return len(header) >= 66 and header[0] == 0x0A and header[3] == 1 and 2 <= header[65] <= 4


def taken_over(header: bytes) -> bool:
    """True when the plugin reads a file that starts with these bytes (128 are enough)."""
    return _is_flic(header) or _bmp_taken(header) or _pcx_taken(header)


def _accept_flic(prefix: bytes) -> bool:
    return _is_flic(prefix)


def _accept_bmp(prefix: bytes) -> bool:
    return prefix[:2] == b"BM"


def _accept_pcx(prefix: bytes) -> bool:
    return prefix[:1] == b"\x0a"


class PixelwrenImageFile(ImageFile.ImageFile):
    """A file that the core decodes: every frame at open, shown one at a time by seek()."""

    format = "FLI"
    format_description = "Pixelwren core (FLI/FLC, RLE and bit-field BMP, planar PCX)"
    _close_exclusive_fp_after_loading = False

    def _open(self) -> None:
        header = self.fp.read(128)
        if not taken_over(header):
            raise SyntaxError("left to Pillow's own plugin")
        self.fp.seek(0)
        limits = {}
        if Image.MAX_IMAGE_PIXELS:
            limits["max_pixels"] = 2 * Image.MAX_IMAGE_PIXELS  # Pillow's own bomb error
        self._pw = pixelwren.open(self.fp.read(), limits=limits)
        self.format = self._pw.format.upper()
        self._size = self._pw.size
        self.n_frames = len(self._pw.frames)
        self.is_animated = self.n_frames > 1
        self._shown = -1
        self._show(0)

    def _set_mode(self, mode: str) -> None:
        # Pillow 9 keeps the mode in an attribute, later ones behind a property.
        if isinstance(getattr(type(self), "mode", None), property):
            self._mode = mode
        else:
            self.mode = mode

    def _show(self, index: int) -> None:
        frame = self._pw.frames[index]
        pixels = np.ascontiguousarray(frame.pixels)
        if frame.palette is None:
            self._set_mode("RGB")
            self.im = Image.frombytes("RGB", self._pw.size, pixels.tobytes()).im
            self.palette = None
        else:
            self._set_mode("P")
            self.im = Image.frombytes("P", self._pw.size, pixels.tobytes()).im
            self.palette = ImagePalette.raw("RGB", np.ascontiguousarray(frame.palette).tobytes())
        self.info["duration"] = frame.delay_ms
        self.tile = []
        self._shown = index

    def seek(self, frame: int) -> None:
        if not self._seek_check(frame):
            return
        self._show(frame)

    def tell(self) -> int:
        return self._shown


def _frame_arrays(frame: Image.Image) -> tuple:
    if frame.mode == "L":
        grey = np.repeat(np.arange(256, dtype=np.uint8)[:, None], 3, axis=1)
        return np.asarray(frame), grey
    if frame.mode != "P":
        raise ValueError(f"FLI and FLC frames are palette pictures; this one is {frame.mode}: convert('P') first")
    palette = frame.getpalette("RGB") or []
    return np.asarray(frame), np.array(palette, dtype=np.uint8).reshape(-1, 3)


def _all_frames(im: Image.Image, save_all: bool) -> List[Image.Image]:
    images = [im] + (list(im.encoderinfo.get("append_images", [])) if save_all else [])
    frames = []
    for image in images:
        if save_all:
            frames.extend(frame.copy() for frame in ImageSequence.Iterator(image))
        else:
            frames.append(image)
    return frames


def _delays(im: Image.Image, frames: List[Image.Image]) -> List[int]:
    duration: Any = im.encoderinfo.get("duration")
    if duration is None:
        return [int(f.info.get("duration", _DEFAULT_DELAY_MS)) for f in frames]
    if isinstance(duration, (list, tuple)):
        if len(duration) != len(frames):
            raise ValueError(f"duration: {len(duration)} given for {len(frames)} frames")
        return [int(d) for d in duration]
    return [int(duration)] * len(frames)


def _saver(fmt: str, save_all: bool):
    def save(im: Image.Image, fp: IO[bytes], filename: Optional[str]) -> None:
        frames = _all_frames(im, save_all)
        arrays = [_frame_arrays(frame) for frame in frames]
        data = pixelwren.encode(
            [a[0] for a in arrays],
            fmt,
            palette=[a[1] for a in arrays],
            delays=_delays(im, frames),
            round_colors=bool(im.encoderinfo.get("round_colors", False)),
        )
        fp.write(data)

    return save


def _put_first(ids: List[str]) -> None:
    for name in reversed(ids):
        if name in Image.ID:
            Image.ID.remove(name)
        Image.ID.insert(0, name)


def register() -> None:
    """Registers the opener and the FLI/FLC savers (done once at import)."""
    # The flics take Pillow's own FLI entry; BMP and PCX get entries of their own that
    # come before Pillow's and decline what Pillow reads right.
    Image.register_open("FLI", PixelwrenImageFile, _accept_flic)
    Image.register_open("PIXELWREN-BMP", PixelwrenImageFile, _accept_bmp)
    Image.register_open("PIXELWREN-PCX", PixelwrenImageFile, _accept_pcx)
    _put_first(["FLI", "PIXELWREN-BMP", "PIXELWREN-PCX"])
    for fmt in ("fli", "flc"):
        name = fmt.upper()
        Image.register_save(name, _saver(fmt, save_all=False))
        Image.register_save_all(name, _saver(fmt, save_all=True))
        Image.register_extension(name, "." + fmt)


register()
