# SPDX-License-Identifier: MIT
"""Shared paths of the Python tests: the corpus, pwtool, the fuzz finds.

ctest runs them with PYTHONPATH at the built module, PW_CORPUS_DIR and PW_TOOL set; run
by hand from the source tree they find ../shared/corpus and build/tools/pwtool.
"""

import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE = Path(__file__).resolve().parents[2]
CORPUS = Path(os.environ.get("PW_CORPUS_DIR", SOURCE.parent / "shared" / "corpus"))
PWTOOL = Path(os.environ.get("PW_TOOL", SOURCE / "build" / "tools" / "pwtool"))
FUZZ_FINDS = SOURCE / "tests" / "fuzz_finds"


def corpus_params(*patterns):
    """The corpus files matching the patterns as parameters named by their corpus path;
    one skipped parameter when the corpus is missing."""
    if not CORPUS.is_dir():
        return [pytest.param(None, marks=pytest.mark.skip(reason=f"the corpus is missing at {CORPUS}"))]
    files = sorted(p for pattern in patterns for p in CORPUS.glob(pattern) if p.is_file() and p.suffix != ".md")
    return [pytest.param(p, id=str(p.relative_to(CORPUS))) for p in files]


def corpus_file(relative):
    path = CORPUS / relative
    if not path.is_file():
        pytest.skip(f"the corpus file {path} is missing")
    return path


def run_pwtool(*args):
    if not PWTOOL.is_file():
        pytest.skip(f"pwtool is not built at {PWTOOL}")
    result = subprocess.run([str(PWTOOL), "-q", *map(str, args)], capture_output=True, text=True)
    return result


def palette_of(pil_image):
    return np.array(pil_image.getpalette() or [], dtype=np.uint8).reshape(-1, 3)
