# SPDX-License-Identifier: MIT
"""Eight Python threads converting at once give what one thread gives: the core works
with the interpreter's lock released, and file objects take it back to be read."""

import io
import threading

import pytest

import pixelwren
from conftest import CORPUS

THREADS = 8
NAMES = ["flic/2422.flc", "flic/a.fli", "bmp/g/pal8rle.bmp", "bmp/g/rgb24.bmp", "bmp/q/pal4rletrns.bmp",
         "pcx/p_4_planes.pcx", "pcx/pil184.pcx", "bmp/misc/hopper.bmp"]


def convert(data, as_file):
    """A file's frames as GIF (true colour as PNG) bytes."""
    image = pixelwren.open(io.BytesIO(data) if as_file else data)
    return pixelwren.encode(image, "png" if image.is_rgb else "gif")


def test_eight_threads_converting_at_once_give_what_one_thread_gives():
    if not CORPUS.is_dir():
        pytest.skip(f"the corpus is missing at {CORPUS}")
    inputs = [(CORPUS / name).read_bytes() for name in NAMES]
    expected = [convert(data, False) for data in inputs]
    start = threading.Barrier(THREADS)
    results = [None] * THREADS

    def work(k):
        start.wait()
        # Every thread takes every file, from its own place in the list, half of them
        # through file objects.
        order = [(k + j) % len(inputs) for j in range(len(inputs))]
        results[k] = {i: convert(inputs[i], as_file=(k % 2 == 1)) for i in order for _ in range(2)}

    threads = [threading.Thread(target=work, args=(k,)) for k in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for k, result in enumerate(results):
        assert result is not None, f"thread {k} did not finish"
        for i, data in result.items():
            assert data == expected[i], f"thread {k}: {NAMES[i]} differs from one thread's"
