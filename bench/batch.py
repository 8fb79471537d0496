# SPDX-License-Identifier: MIT
"""A batch of 1,000 pictures converted to PNG, whole processes timed: pwtool's
`convert IN... -o DIR` on 15 workers and on one, ImageMagick's mogrify, and a Pillow loop.

usage: batch.py PWTOOL CORPUS_FOLDER SCRATCH_FOLDER [COUNT]

The inputs are the corpus's BMP and PCX pictures that every one of them reads (mogrify
stops at the first file it cannot), copied round until there are COUNT (default 1000)
files of different names. Each figure is the best of three runs,
in seconds for the whole batch; every run writes into an empty folder of its own.
"""

import os
import shutil
import subprocess
import sys
import time

RUNS = 3


def read_by_all(pwtool, path):
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if subprocess.run([pwtool, "info", path], **quiet).returncode != 0:
        return False
    if shutil.which("identify") and subprocess.run(["identify", path], **quiet).returncode != 0:
        return False
    return subprocess.run(["/usr/bin/python3", "-c", "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).load()",
                           path], **quiet).returncode == 0


def make_inputs(pwtool, corpus, folder, count):
    pictures = []
    for sub in ("bmp/g", "pcx"):
        base = os.path.join(corpus, sub)
        for name in sorted(os.listdir(base)):
            path = os.path.join(base, name)
            if name.lower().endswith((".bmp", ".pcx")) and read_by_all(pwtool, path):
                pictures.append(path)
    os.makedirs(folder, exist_ok=True)
    inputs = []
    for k in range(count):
        source = pictures[k % len(pictures)]
        stem, ext = os.path.splitext(os.path.basename(source))
        dest = os.path.join(folder, "%04d-%s%s" % (k, stem, ext))
        shutil.copyfile(source, dest)
        inputs.append(dest)
    return inputs


def best_seconds(run, out):
    """The best time of the runs, and the files the last one wrote."""
    times = []
    for _ in range(RUNS):
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        start = time.perf_counter()
        run(out)
        times.append(time.perf_counter() - start)
    return min(times), len(os.listdir(out))


def pillow_loop(inputs):
    def run(out):
        subprocess.run(["/usr/bin/python3", "-c", """
import os, sys
from PIL import Image
out = sys.argv[1]
for path in sys.argv[2:]:
    try:
        with Image.open(path) as im:
            im.save(os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".png"))
    except Exception:
        pass
""", out] + inputs, check=True, stderr=subprocess.DEVNULL)
    return run


def main():
    pwtool, corpus, scratch = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    inputs = make_inputs(pwtool, corpus, os.path.join(scratch, "in"), count)
    out = os.path.join(scratch, "out")
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    rows = []
    for jobs in (15, 1):
        rows.append(("pwtool convert -o DIR --jobs %d" % jobs, best_seconds(
            lambda o, j=jobs: subprocess.run([pwtool, "convert"] + inputs + ["-o", o, "--format", "png",
                                                                            "--jobs", str(j), "-q"], **quiet), out)))
    if shutil.which("mogrify"):
        rows.append(("ImageMagick mogrify -format png", best_seconds(
            lambda o: subprocess.run(["mogrify", "-path", o, "-format", "png"] + inputs, **quiet), out)))
    rows.append(("Pillow open/save loop (one process)", best_seconds(pillow_loop(inputs), out)))
    print("\n%d files (%d cores here), best of %d runs, whole process:" % (count, os.cpu_count(), RUNS))
    print("| batch | seconds | files a second | files written |")
    print("|---|---|---|---|")
    for name, (seconds, written) in rows:
        print("| %s | %.2f | %.0f | %d |" % (name, seconds, count / seconds, written))


if __name__ == "__main__":
    main()
