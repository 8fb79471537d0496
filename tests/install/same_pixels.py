# SPDX-License-Identifier: MIT
"""same_pixels.py IN OUT: exits 0 when Pillow decodes OUT (a BMP file) to exactly the
colours of IN's first frame, pixel for pixel; otherwise prints the first difference."""
import sys

from PIL import Image

expected = Image.open(sys.argv[1]).convert("RGB")
actual = Image.open(sys.argv[2]).convert("RGB")
if actual.size != expected.size:
    sys.exit(f"{sys.argv[2]}: {actual.size[0]}x{actual.size[1]}, expected {expected.size[0]}x{expected.size[1]}")
for i, (want, got) in enumerate(zip(expected.getdata(), actual.getdata())):
    if want != got:
        x, y = i % expected.size[0], i // expected.size[0]
        sys.exit(f"{sys.argv[2]}: pixel ({x},{y}) is {got}, expected {want}")
