# SPDX-License-Identifier: MIT
"""Pillow plugin: ``import pixelwren.pillow`` and Pillow opens and saves through the core.

What it takes over from Pillow (9.4, Debian's) and why:

- every FLI and FLC file (magic 0xAF11, 0xAF12, 0xAF44): Pillow cannot open an FLC
  with a prefix chunk (2422.flc) nor a deep-colour one, and keeps the first frame's
  palette for every frame of an FLI whose palette changes. Each frame here has its own
  palette and ``info["duration"]``; ``seek``/``tell``/``n_frames`` step through them.
- BMP files run-length encoded (RLE8, RLE4): Pillow misreads RLE4 files and the RLE8
  files whose deltas and early line ends leave pixels unwritten, which only the codes
  themselves show, so every RLE file comes here (the core reads the plain ones as Pillow
  does). And the BMP files whose header Pillow refuses (bit-field layouts it does not
  know, the alpha bit fields, 16, 52, 56 and 66-byte headers, a colour table longer than
  the depth holds), which the core reads.
- PCX files of 1 bit in 2 to 4 planes, which Pillow misreads (the corpus's 4-plane file
  gives the wrong colours), and the PCX files whose header Pillow refuses.

Every other BMP and PCX stays with Pillow's own plugins. Pillow's accept functions see
only the first 16 bytes, too few to tell these kinds, so ours takes the magic there and
its _open reads the headers (taken_over()) and declines a file that is not one of them
with SyntaxError, which Pillow takes as "try the next plugin".

Saving: ``im.save("out.flc", save_all=True, append_images=[...], duration=...)`` writes
FLC (8-bit colours, any size) or, for ``.fli``, FLI (6-bit colours: a colour that 6 bits
cannot hold is refused unless ``round_colors=True`` takes the nearest). Frames must be
of mode "P" (or "L", written with a grey palette) and all of one size; ``duration`` is
one number of milliseconds or one a frame (by default each frame's own, else 70); a
flic has one speed, so durations that differ are refused.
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
_BMP_RLE8, _BMP_RLE4 = 1, 2
_DEFAULT_DELAY_MS = 70


def _is_flic(prefix: bytes) -> bool:
    return len(prefix) >= 6 and struct.unpack_from("<H", prefix, 4)[0] in _FLIC_MAGICS


def _pillow_refuses(plugin: type, file: IO[bytes]) -> bool:
    # Pillow's readers check the whole header and palette at open, before any pixel.
    file.seek(0)
    try:
        plugin(file)
    except Exception:  # noqa: BLE001 - any refusal of Pillow's is one
        return True
    return False


def _bmp_taken(header: bytes, file: IO[bytes]) -> bool:
    if header[:2] != b"BM":
        return False
    if len(header) >= 50 and struct.unpack_from("<I", header, 14)[0] >= 40:
        bits, compression = struct.unpack_from("<HI", header, 28)
        if compression in (_BMP_RLE8, _BMP_RLE4):
            return True
        # Pillow opens such a file and fails at load, on the palette's length.
        if bits <= 8 and struct.unpack_from("<I", header, 46)[0] > (1 << bits):
            return True
    return _pillow_refuses(BmpImagePlugin.BmpImageFile, file)


def _pcx_taken(header: bytes, file: IO[bytes]) -> bool:
    if len(header) < 66 or header[0] != 0x0A:
        return False
    if header[3] == 1 and 2 <= header[65] <= 4:
        return True
    return _pillow_refuses(PcxImagePlugin.PcxImageFile, file)


def taken_over(file: IO[bytes]) -> bool:
    """True when the plugin, not Pillow, reads this file (a seekable binary file object,
    read from its start; where it is left is undefined)."""
    file.seek(0)
    header = file.read(128)
    return _is_flic(header) or _bmp_taken(header, file) or _pcx_taken(header, file)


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
        if not taken_over(self.fp):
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
    if not save_all:
        return [im]
    frames = []
    for image in [im] + list(im.encoderinfo.get("append_images", [])):
        shown = image.tell()
        frames.extend(frame.copy() for frame in ImageSequence.Iterator(image))
        image.seek(shown)  # an animation is left at the frame it showed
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
