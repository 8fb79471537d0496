# SPDX-License-Identifier: MIT
"""The established decoders timed on the benchmark's own files, as users call them.

usage: peers.py WORKLOAD_FOLDER OUT.json

Pillow runs in this process: each figure is the best over rounds of the mean time of
one call. ffmpeg runs as a program: the cost of one picture or frame is the difference
between the best of long runs and the best of short runs, divided by the pictures or
frames between them, so that the program's start is not counted; ImageMagick's quantizer
is timed the same way, its runs with the fit against the same runs without. Best figures, as for
pwbench's own: on a shared machine the least disturbed round is the truest. The size of
each file Pillow's writers give goes beside the times, under "sizes".
"""

import json
import os
import shutil
import subprocess
import sys
import time

ROUNDS = 5


def _per_call(fn, min_seconds=0.2):
    fn()  # warm: the file in the page cache, the plug-in imported
    calls = 1
    while True:
        start = time.perf_counter()
        for _ in range(calls):
            fn()
        spent = time.perf_counter() - start
        if spent >= min_seconds / ROUNDS or calls >= 1 << 20:
            break
        calls *= 2
    rounds = []
    for _ in range(ROUNDS):
        start = time.perf_counter()
        for _ in range(calls):
            fn()
        rounds.append((time.perf_counter() - start) / calls)
    return min(rounds)


def pillow_times(files, scratch, sizes):
    """Microseconds per call, keyed by the workload names of pwbench; {} without Pillow.
    The size of each file its writers give goes into sizes, by the same names."""
    try:
        from PIL import Image
    except ImportError:
        print("peers: Pillow is missing (python3-pil): its column stays empty", file=sys.stderr)
        return {}
    out = {}

    def load(path):
        with Image.open(path) as im:
            im.load()

    def to_rgb(path):
        with Image.open(path) as im:
            im.convert("RGB")

    def load_fitted(path):
        with Image.open(path) as im:
            im.quantize(236, dither=Image.Dither.NONE)

    for name, path in files["pictures"].items():
        out["display/" + name] = _per_call(lambda p=path: load(p)) * 1e6
        for depth in (24, 8):
            out["open/%s/depth%d" % (name, depth)] = _per_call(lambda p=path: to_rgb(p)) * 1e6
    # A true-colour display fits the picture into the palette's 236 colours: Pillow's
    # load and quantize(236) do the same work. Its load alone is the decode's peer.
    for name, path in files["true colour"].items():
        out["decode/" + name] = out["display/" + name]
        out["display/" + name] = _per_call(lambda p=path: load_fitted(p)) * 1e6

    for name, (source, fmt, target) in files["writers"].items():
        with Image.open(source) as im:
            im.load()
            picture = im.copy()
        dest = os.path.join(scratch, "pillow-" + target)
        out["make/" + name] = _per_call(lambda: picture.save(dest, fmt)) * 1e6
        sizes["make/" + name] = os.path.getsize(dest)

    for name, path in files["flics"].items():
        def play(p=path):
            frames = 0
            with Image.open(p) as im:
                try:
                    while True:
                        im.load()
                        frames += 1
                        im.seek(im.tell() + 1)
                except EOFError:
                    pass
            return frames

        try:
            frames = play()
        except OSError as error:
            print("peers: Pillow cannot decode %s (%s): no figure for it" % (name, error), file=sys.stderr)
            continue
        out["flic/%s/decode" % name] = _per_call(play) * 1e6 / frames
    return out


def _run_seconds(args):
    start = time.perf_counter()
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def _per_item(make_args, short, long, min_extra_seconds=0.4):
    """Seconds per item from runs of short and long items, best of three rounds. The
    long run is lengthened until its extra items take long enough to stand out of the
    noise of starting the program."""
    while True:
        extra = _run_seconds(make_args(long)) - _run_seconds(make_args(short))
        if extra >= min_extra_seconds or long - short >= 1 << 16:
            break
        long = short + (long - short) * max(2, min(16, int(min_extra_seconds / max(extra, 1e-3)) + 1))
    shorts, longs = [], []
    for _ in range(3):
        shorts.append(_run_seconds(make_args(short)))
        longs.append(_run_seconds(make_args(long)))
    return max((min(longs) - min(shorts)) / (long - short), 0.0)


def _ffmpeg_frames(path):
    got = subprocess.run(["ffmpeg", "-v", "error", "-progress", "pipe:1", "-i", path, "-f", "null", "-"],
                         check=True, capture_output=True, text=True)
    frames = [line.split("=", 1)[1] for line in got.stdout.splitlines() if line.startswith("frame=")]
    return int(frames[-1]) if frames else 0


def ffmpeg_times(files, scratch):
    """Microseconds per picture or frame, keyed by pwbench's workload names."""
    if not shutil.which("ffmpeg"):
        print("peers: ffmpeg is missing: its column stays empty", file=sys.stderr)
        return {}
    out = {}
    base = ["ffmpeg", "-v", "error", "-nostdin", "-y"]

    def decode_args(path):
        return lambda n: base + ["-f", "image2", "-loop", "1", "-i", path, "-frames:v", str(n), "-f", "null", "-"]

    decode = {}
    for name, path in files["pictures"].items():
        decode[path] = _per_item(decode_args(path), 20, 420)
        # ffmpeg has no one call that fits a true-colour picture into 236 colours: its
        # figure is the decode's peer alone.
        kind = "decode/" if name in files["true colour"] else "display/"
        out[kind + name] = decode[path] * 1e6

    for name, (source, _, target) in files["writers"].items():
        if target.endswith(".png"):
            continue  # Pillow is the PNG writer's peer
        codec = {"bmp": ["-c:v", "bmp"], "pcx": ["-c:v", "pcx"]}[target.rsplit(".", 1)[1]]
        if name.startswith("bmp16"):
            continue  # ffmpeg writes no 4-bit BMP
        if name.startswith("bmp2"):
            codec += ["-pix_fmt", "monob"]
        elif codec[1] == "bmp":
            codec += ["-pix_fmt", "pal8"]
        dest = os.path.join(scratch, "ffmpeg-" + target)
        encode = _per_item(lambda n: base + ["-f", "image2", "-loop", "1", "-i", source, "-frames:v", str(n)]
                           + codec + ["-f", "image2", "-update", "1", dest], 20, 420)
        if source not in decode:
            decode[source] = _per_item(decode_args(source), 20, 420)
        out["make/" + name] = max(encode - decode[source], 0.0) * 1e6

    for name, path in files["flics"].items():
        frames = _ffmpeg_frames(path)
        if frames == 0:
            continue
        per_frame = _per_item(lambda n: base + ["-stream_loop", str(n - 1), "-i", path, "-f", "null", "-"],
                              1, 11) / frames
        out["flic/%s/decode" % name] = per_frame * 1e6
    return out


# --- a flic to an animated GIF: the time of one whole file, and the file's size ----------
def pillow_gif(files, scratch):
    """Pillow's save(..., save_all=True) of each flic's frames, as it reads them; its times
    and sizes by workload name."""
    try:
        from PIL import Image
    except ImportError:
        return {}, {}
    times, sizes = {}, {}
    for name, path in files["flics"].items():
        dest = os.path.join(scratch, "pillow-%s.gif" % name)

        def convert(p=path, d=dest):
            with Image.open(p) as im:
                im.save(d, "GIF", save_all=True, loop=0)

        try:
            convert()
        except (OSError, ValueError) as error:
            print("peers: Pillow cannot convert %s to GIF (%s): no figure for it" % (name, error), file=sys.stderr)
            continue
        times["gif/" + name] = _per_call(convert) * 1e6
        sizes["gif/" + name] = os.path.getsize(dest)
    return times, sizes


def ffmpeg_gif(files, scratch):
    """`ffmpeg -i IN OUT.gif`: the size of that file, and the cost of one more pass of the
    flic in a run (-stream_loop), so that the program's start is not counted. A pass
    after the first begins with a frame little changed from the one before, so this
    counts the first frame's full encoding once in all: if anything it favours ffmpeg."""
    if not shutil.which("ffmpeg"):
        return {}, {}
    base = ["ffmpeg", "-v", "error", "-nostdin", "-y"]
    times, sizes = {}, {}
    for name, path in files["flics"].items():
        dest = os.path.join(scratch, "ffmpeg-%s.gif" % name)
        subprocess.run(base + ["-i", path, dest], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sizes["gif/" + name] = os.path.getsize(dest)
        times["gif/" + name] = _per_item(lambda n: base + ["-stream_loop", str(n - 1), "-i", path, dest], 1, 11) * 1e6
    return times, sizes


def add_gif_figures(files, scratch, figures):
    """The GIF times join each peer's; the sizes go under "sizes", by peer."""
    figures.setdefault("sizes", {})
    for peer, measure in (("Pillow", pillow_gif), ("ffmpeg", ffmpeg_gif)):
        times, sizes = measure(files, scratch)
        figures[peer].update(times)
        figures["sizes"].setdefault(peer, {}).update(sizes)
# --- end of the GIF figures ---------------------------------------------------------------


# --- the true-colour quantizer: time and PSNR, without dithering ----------------------------
QUANTIZE_COLORS = 236


def quantizer_inputs(folder):
    """The PPM files that pwbench's quantize rows read, by workload name: the photo as
    RGB (its own 256 colours, and at full colour) and the corpus's true-colour pictures
    that quantize_inputs.py wrote."""
    inputs = {}
    for name in ("photo-rgb", "photo-fullcolour"):
        photo = os.path.join(folder, name + ".ppm")
        if os.path.exists(photo):
            inputs["quantize/" + name] = photo
    extra = os.path.join(folder, "truecolour")
    if os.path.isdir(extra):
        for name in sorted(os.listdir(extra)):
            if name.endswith(".ppm"):
                inputs["quantize/" + name[:-4]] = os.path.join(extra, name)
    return inputs


def _psnr(original, fitted):
    """PSNR in dB of two RGB pictures of one size over all three channels; inf when equal."""
    import math
    from PIL import ImageChops, ImageStat
    squares = sum(ImageStat.Stat(ImageChops.difference(original, fitted)).sum2)
    mse = squares / (3.0 * original.width * original.height)
    return math.inf if mse == 0 else 10 * math.log10(255.0 * 255.0 / mse)


def _imagemagick():
    """ImageMagick's own program: "magick" (version 7) or the version 6 binary, not a
    wrapper of the same name earlier on PATH."""
    for name in ("magick", "convert-im6.q16", "convert"):
        path = shutil.which(name)
        if path:
            return path
    return None


def quantizer_figures(folder, scratch):
    """Pillow's quantize(236) (its default for RGB, median cut) and ImageMagick's
    `+dither -colors 236`, both without dithering: microseconds of the fit alone, and the
    PSNR of the fitted picture against the original."""
    try:
        from PIL import Image
    except ImportError:
        return {}, {}
    inputs = quantizer_inputs(folder)
    times = {"Pillow": {}, "ImageMagick": {}}
    psnr = {"Pillow": {}, "ImageMagick": {}}
    magick = _imagemagick()
    if not magick:
        print("peers: ImageMagick is missing (imagemagick): its quantizer column stays empty", file=sys.stderr)
    for name, path in inputs.items():
        with Image.open(path) as im:
            original = im.convert("RGB")
        def pillow_fit(picture=original):
            return picture.quantize(QUANTIZE_COLORS, dither=Image.Dither.NONE)

        times["Pillow"][name] = _per_call(pillow_fit) * 1e6
        psnr["Pillow"][name] = _psnr(original, pillow_fit().convert("RGB"))
        if not magick:
            continue
        # The fit alone: the same run of n reads with and without -colors, one against the other.
        fit = ["+dither", "-colors", str(QUANTIZE_COLORS)]
        with_fit = _per_item(lambda n: [magick] + [path] * n + fit + ["null:"], 1, 9, 0.25)
        without = _per_item(lambda n: [magick] + [path] * n + ["null:"], 1, 9, 0.25)
        times["ImageMagick"][name] = max(with_fit - without, 0.0) * 1e6
        dest = os.path.join(scratch, "magick-fit.ppm")
        subprocess.run([magick, path] + fit + ["ppm:" + dest], check=True)
        with Image.open(dest) as fitted:
            psnr["ImageMagick"][name] = _psnr(original, fitted.convert("RGB"))
    return times, psnr
# --- end of the quantizer figures -------------------------------------------------------------

# --- pngquant at 256 colours: its whole run on one thread, PSNR and SSIM ---------------------
PNGQUANT_RUNS = 5


def _ssim(original, fitted):
    """SSIM as scikit-image gives it for uint8 RGB, channel_axis=2, data_range=255; None
    without scikit-image."""
    try:
        import numpy as np
        from skimage.metrics import structural_similarity
    except ImportError:
        return None
    return float(structural_similarity(np.asarray(original), np.asarray(fitted), channel_axis=2, data_range=255))


def pngquant_figures(folder, scratch):
    """`pngquant --nofs 256` and `pngquant 256` (its default dither) on each quantizer
    input saved as PNG, with OMP_NUM_THREADS=1: microseconds of the whole run (reading
    and writing its PNG files included, the best of a few), and the PSNR and SSIM of what
    it wrote, under the names of pwbench's quantize256/ and quantize256-dither/ rows."""
    try:
        from PIL import Image
    except ImportError:
        return {}, {}, {}
    if not shutil.which("pngquant"):
        print("peers: pngquant is missing: its quantizer column stays empty", file=sys.stderr)
        return {}, {}, {}
    env = dict(os.environ, OMP_NUM_THREADS="1")
    times, psnr, ssim = {}, {}, {}
    for name, path in quantizer_inputs(folder).items():
        picture = name[len("quantize/"):]
        with Image.open(path) as im:
            original = im.convert("RGB")
        source = os.path.join(scratch, "pngquant-in.png")
        original.save(source)
        for prefix, dither in (("quantize256/", ["--nofs"]), ("quantize256-dither/", [])):
            dest = os.path.join(scratch, "pngquant-out.png")
            args = ["pngquant", "--force", "--output", dest] + dither + ["256", source]
            best = None
            for _ in range(PNGQUANT_RUNS):
                start = time.perf_counter()
                done = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                spent = time.perf_counter() - start
                if done.returncode != 0:
                    best = None
                    break
                best = spent if best is None else min(best, spent)
            if best is None:
                continue
            with Image.open(dest) as out:
                fitted = out.convert("RGB")
            times[prefix + picture] = best * 1e6
            psnr[prefix + picture] = _psnr(original, fitted)
            ssim[prefix + picture] = _ssim(original, fitted)
    return times, psnr, ssim
# --- end of the pngquant figures --------------------------------------------------------------
# --- a flic's frames as BMP files, one whole process each ---------------------------------
def ffmpeg_process_frames(files, scratch, figures):
    """`ffmpeg -i a.fli OUT/f%04d.bmp` in 8 bits, start to exit: the best of 10 runs, the
    files of the run before replaced, as with `pwtool frames`."""
    path = files["flics"].get("a.fli")
    if not path or not shutil.which("ffmpeg"):
        return
    folder = os.path.join(scratch, "ffmpeg-frames")
    os.makedirs(folder, exist_ok=True)
    args = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", path, "-c:v", "bmp", "-pix_fmt", "pal8",
            os.path.join(folder, "f%04d.bmp")]
    figures["ffmpeg"]["process/frames/a.fli"] = min(_run_seconds(args) for _ in range(10)) * 1e6
    # --- a.fli's frames to PNG (ffmpeg's default PNG) and BMP, beside pwtool's workers ---
    figures["ffmpeg"]["process/frames/a.fli/bmp"] = figures["ffmpeg"]["process/frames/a.fli"]
    png = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", path, os.path.join(folder, "f%04d.png")]
    figures["ffmpeg"]["process/frames/a.fli/png"] = min(_run_seconds(png) for _ in range(10)) * 1e6
    # --- end of the frames to PNG ---
# --- end of the frames figures -------------------------------------------------------------

# --- the PNG writer's sizes: Pillow's saves and optipng -o2 on the same pictures -----------
PNG_CORPUS = ("bmp/g/pal1.bmp", "bmp/g/pal4.bmp", "bmp/g/pal8.bmp", "bmp/g/rgb24.bmp", "bmp/misc/hopper.bmp",
              "bmp/misc/hopper_rle8.bmp", "pcx/odd_stride.pcx", "pcx/pil184.pcx")


def png_pictures(folder, corpus):
    """The pictures of pwbench's png/NAME rows, by NAME: the benchmark's BMPs and the corpus's."""
    pictures = {name: os.path.join(folder, base) for name, base in
                (("bmp8-photo", "photo8.bmp"), ("bmp8-flat", "flat8.bmp"), ("bmp4-photo", "photo4.bmp"),
                 ("bmp1-photo", "photo1.bmp"), ("bmp24-photo", "photo24.bmp"))}
    for relative in PNG_CORPUS:
        path = os.path.join(corpus, relative)
        if os.path.exists(path):
            pictures[os.path.splitext(os.path.basename(relative))[0]] = path
    return pictures


def add_png_figures(folder, corpus, scratch, figures):
    """Pillow's default save (its time, in this process), the size of its save(optimize=True),
    and optipng -o2 on Pillow's default file (its size, and the best of five whole runs),
    under "png": {NAME: {...}}."""
    try:
        from PIL import Image
    except ImportError:
        return
    optipng = shutil.which("optipng")
    out = figures.setdefault("png", {})
    for name, path in png_pictures(folder, corpus).items():
        with Image.open(path) as im:
            im.load()
            picture = im.copy()
        plain, small = os.path.join(scratch, "png-%s.png" % name), os.path.join(scratch, "png-%s-opt.png" % name)
        row = {"pillow_us": _per_call(lambda: picture.save(plain, "PNG")) * 1e6}
        picture.save(small, "PNG", optimize=True)
        row["pillow_optimize_bytes"] = os.path.getsize(small)
        if optipng:
            dest = os.path.join(scratch, "png-%s-optipng.png" % name)
            args = [optipng, "-o2", "-quiet", "-clobber", "-out", dest, plain]
            row["optipng_us"] = min(_run_seconds(args) for _ in range(5)) * 1e6
            row["optipng_bytes"] = os.path.getsize(dest)
        out[name] = row
# --- end of the PNG writer's figures --------------------------------------------------------


def peer_times(folder):
    scratch = os.path.join(folder, "peers-out")
    os.makedirs(scratch, exist_ok=True)
    files = {
        "pictures": {
            "bmp8-photo": os.path.join(folder, "photo8.bmp"),
            "bmp8-flat": os.path.join(folder, "flat8.bmp"),
            "bmp4-photo": os.path.join(folder, "photo4.bmp"),
            "bmp1-photo": os.path.join(folder, "photo1.bmp"),
            "pcx-photo": os.path.join(folder, "photo.pcx"),
            "pcx-flat": os.path.join(folder, "flat.pcx"),
            "bmp-rle8-photo": os.path.join(folder, "photo8rle.bmp"),
            "bmp24-photo": os.path.join(folder, "photo24.bmp"),
        },
        "true colour": {"bmp24-photo": os.path.join(folder, "photo24.bmp")},
        # What each of pwbench's writers is set against: the peer saves the picture it
        # read from the same source file, in the same format.
        "writers": {
            "bmp256-photo": (os.path.join(folder, "photo8.bmp"), "BMP", "out256.bmp"),
            "bmp256-flat": (os.path.join(folder, "flat8.bmp"), "BMP", "outflat256.bmp"),
            "bmp16-photo": (os.path.join(folder, "photo4.bmp"), "BMP", "out16.bmp"),
            "bmp2-photo": (os.path.join(folder, "photo1.bmp"), "BMP", "out2.bmp"),
            "pcx-photo": (os.path.join(folder, "photo8.bmp"), "PCX", "out.pcx"),
            "pcx-flat": (os.path.join(folder, "flat8.bmp"), "PCX", "outflat.pcx"),
            # Pillow's default PNG save of the same indexed pictures.
            "png/photo": (os.path.join(folder, "photo8.bmp"), "PNG", "out.png"),
            "png/flat": (os.path.join(folder, "flat8.bmp"), "PNG", "outflat.png"),
        },
        "flics": {},
    }
    corpus = os.environ.get("PW_CORPUS_DIR") or os.path.join(os.path.dirname(__file__), "..", "..", "shared", "corpus")
    for name in ("a.fli", "2422.flc"):
        path = os.path.join(corpus, "flic", name)
        if os.path.exists(path):
            files["flics"][name] = path
    pillow_sizes = {}
    figures = {"Pillow": pillow_times(files, scratch, pillow_sizes), "ffmpeg": ffmpeg_times(files, scratch),
               "sizes": {"Pillow": pillow_sizes}}
    add_gif_figures(files, scratch, figures)
    times, psnr = quantizer_figures(folder, scratch)
    figures["Pillow"].update(times.get("Pillow", {}))
    if times.get("ImageMagick"):
        figures["ImageMagick"] = times["ImageMagick"]
    figures["psnr"] = psnr
    pq_times, pq_psnr, pq_ssim = pngquant_figures(folder, scratch)  # pngquant's columns
    if pq_times:
        figures["pngquant"] = pq_times
        figures["psnr"]["pngquant"] = pq_psnr
        figures["ssim"] = {"pngquant": pq_ssim}
    ffmpeg_process_frames(files, scratch, figures)
    ffmpeg_noisy_gif(folder, scratch, figures)
    add_png_figures(folder, corpus, scratch, figures)
    return figures


# --- the noisy flic to GIF: ffmpeg run whole on the file pwbench made ----------------------
NOISY_FLIC = "noisy-640x480.flc"


def ffmpeg_noisy_gif(folder, scratch, figures):
    """`ffmpeg -i noisy-640x480.flc out.gif`, start to exit, best of three; the figure of
    both of pwbench's rows (default threads and --jobs 1). Nothing when pwbench's rows did
    not run (the file is theirs) or ffmpeg is missing."""
    path = os.path.join(folder, NOISY_FLIC)
    if not shutil.which("ffmpeg") or not os.path.exists(path):
        return
    args = ["ffmpeg", "-v", "error", "-nostdin", "-y", "-i", path, os.path.join(scratch, "ffmpeg-noisy.gif")]
    best = min(_run_seconds(args) for _ in range(3)) * 1e6
    for row in ("process/gif/noisy-640x480", "process/gif/noisy-640x480/jobs1"):
        figures["ffmpeg"][row] = best
# --- end of the noisy flic to GIF ---------------------------------------------------------


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    with open(sys.argv[2], "w") as out:
        json.dump(peer_times(sys.argv[1]), out)
