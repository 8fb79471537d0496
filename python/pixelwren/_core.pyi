# SPDX-License-Identifier: MIT
"""Types of the compiled half of pixelwren (use the package's own functions)."""

from typing import Any, List, Mapping, Optional, Tuple

import numpy as np

class PixelwrenError(OSError):
    code: int
    reason: str

_RawFrame = Tuple[np.ndarray, Optional[np.ndarray], int, Optional[str]]
_Decoded = Tuple[dict, List[_RawFrame]]

core_version: int

def decode_path(path: bytes, strict: bool, rgb: bool, limits: Mapping[str, int]) -> _Decoded: ...
def decode_memory(data: Any, strict: bool, rgb: bool, limits: Mapping[str, int]) -> _Decoded: ...
def decode_file(file: Any, strict: bool, rgb: bool, limits: Mapping[str, int]) -> _Decoded: ...
def encode(
    format: int,
    frames: List[Tuple[np.ndarray, Optional[np.ndarray], int]],
    path: Optional[bytes],
    loops: int,
    round_colors: bool,
) -> Optional[bytes]: ...
def format_from_extension(ext: str) -> int: ...
def format_name(format: int) -> str: ...
def quantize(rgb: np.ndarray, colors: int, dither: bool) -> Tuple[np.ndarray, np.ndarray]: ...
