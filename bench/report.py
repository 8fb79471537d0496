# SPDX-License-Identifier: MIT
"""Prints pwbench's figures as one table, beside the peers' when they were timed.

usage: report.py OURS.json... [--peers PEERS.json]   (PEERS.json: written by peers.py)
Each figure of ours is the best repetition over all the JSON files given. Writers that
report the size of their file (file_bytes) have it set against the peers' files. The
core's rows (pw/...) get tables of their own: each beside the kit's row for the same
file, and the threads' scaling.
"""

import json
import re
import sys


PICTURE_BYTES = 1024 * 768
FRAME_BYTES = 320 * 200
PASTE_BYTES = 640 * 480

# workload name, floor bytes for ours/memcpy, target: (kind, value)
#   ("peer", r): ours at most r times the best peer's figure
#   ("below", us): ours under that many microseconds
#   ("memcpy", r): ours at most r times memcpy of the floor bytes
#   ("size", r): our file at most r times the smallest peer's file
#   ("os", r): ours at most r times what the system alone takes (floor/read, floor/save)
# A peer target and an os target are alternatives: a row meets them when it meets either.
ROWS = []
_PICTURES = ("bmp8-photo", "bmp8-flat", "bmp4-photo", "bmp1-photo", "pcx-photo", "pcx-flat", "bmp-rle8-photo",
             "bmp24-photo")
for _name in _PICTURES:
    _photo8 = _name in ("bmp8-photo", "pcx-photo")
    for _depth in (24, 8):
        ROWS.append(("open/%s/depth%d" % (_name, _depth), PICTURE_BYTES, [("peer", 1.0)] if _photo8 else []))
for _name in _PICTURES:
    _targets = [("peer", 0.5)]
    # The system's floor is measured for the files it reads plainly.
    if _name not in ("bmp-rle8-photo", "bmp24-photo"):
        _targets.append(("os", 1.2))
    # An uncompressed file's pixels are copied; run-length and true-colour ones are not.
    if _name.startswith("bmp") and _name not in ("bmp-rle8-photo", "bmp24-photo"):
        _targets.append(("memcpy", 5.0))
    ROWS.append(("display/" + _name, PICTURE_BYTES, _targets))
# The true-colour file's decode alone, before the fitting, against the peers' decode.
ROWS.append(("decode/bmp24-photo", 3 * PICTURE_BYTES, [("peer", 0.5)]))
for _name in ("bmp256-photo", "bmp256-flat", "bmp16-photo", "bmp2-photo", "pcx-photo", "pcx-flat"):
    ROWS.append(("make/" + _name, PICTURE_BYTES, [("peer", 0.5), ("os", 1.2)]))
# The PCX writer's run-length encoder alone, on the rows it writes: with the safe save of
# the same bytes (floor/safe-save), what make/pcx-photo is made of.
ROWS.append(("encode/pcx-photo", PICTURE_BYTES, []))
for _name in ("png/photo", "png/flat"):
    ROWS.append(("make/" + _name, PICTURE_BYTES, [("peer", 0.5), ("size", 1.0)]))
for _flic in ("a.fli", "2422.flc"):
    ROWS.append(("flic/%s/decode" % _flic, FRAME_BYTES, [("peer", 0.5)]))
    for _depth in (24, 8):
        ROWS.append(("flic/%s/decode+paste/depth%d" % (_flic, _depth), FRAME_BYTES, []))
# Every frame a palette step and the whole rectangle translated again: what a frame that
# changes the colours costs.
ROWS.append(("flic/palette-change/decode", FRAME_BYTES, []))
# The flic writer: a.fli's frames back as FLI and FLC, beside pwtool frames' exact PCX of
# each frame. No peer writes flics; the files' sizes are set against the original's.
ORIGINAL_FLIC_BYTES = {"a.fli": 102180}
for _row in ("frames-pcx", "fli", "flc"):
    ROWS.append(("flicw/a.fli/" + _row, FRAME_BYTES, []))
ROWS += [
    ("reduce/256-colors", PICTURE_BYTES, [("below", 500.0)]),
    ("reduce/flic-palette", 0, []),
    ("paste/640x480-to-1280x960/depth24", PASTE_BYTES, [("below", 1000.0)]),
    ("paste/640x480-to-1280x960/depth8", PASTE_BYTES, [("below", 1000.0)]),
]
# --- a flic to an animated GIF: one whole file each, and the file's size ------------------
# SIZE_ROWS: workload name, target: ours at most r times the smallest peer's file.
for _flic in ("a.fli", "2422.flc"):
    ROWS.append(("gif/" + _flic, 0, [("peer", 0.5), ("os", 1.2)]))
SIZE_ROWS = [("gif/a.fli", 1.0), ("gif/2422.flc", 1.0)]
# pwtool frames whole, start to exit, against ffmpeg writing the same BMP files.
ROWS.append(("process/frames/a.fli", 0, [("peer", 0.5), ("os", 1.2)]))
# --- the noisy flic to GIF: pwtool convert whole, on its threads and on one --------------
NOISY_GIF = "process/gif/noisy-640x480"
ROWS.append((NOISY_GIF, 0, [("peer", 0.3)]))
ROWS.append((NOISY_GIF + "/jobs1", 0, []))


def noisy_gif_note(ours):
    """The threads' speed-up of the noisy flic's GIF, or "" without both rows."""
    if NOISY_GIF not in ours or NOISY_GIF + "/jobs1" not in ours or not ours[NOISY_GIF]:
        return ""
    return "%s: %.2f x as fast as with --jobs 1 (one thread)" % (NOISY_GIF, ours[NOISY_GIF + "/jobs1"] / ours[NOISY_GIF])
# --- end of the noisy flic to GIF ---------------------------------------------------------


# --- flics written by pwtool flic: a run's time, and the file's size ----------------------
# The frames of a.fli and 2422.flc (as pwtool frames writes them) and the bench's sprite
# over a textured background, written as FLC (a.fli also as FLI). FLIC_SIZE_REFERENCE: the
# smallest FLC that another encoder makes when each frame takes its smaller delta,
# measured on the same frames for a.fli and 2422.flc; for the sprite on a sprite of its
# own (not the bench's frames), so that row is shown for orientation, not judged.
for _flic in ("a.fli/flc", "a.fli/fli", "2422.flc/flc", "sprite/flc"):
    ROWS.append(("process/flic/" + _flic, 0, []))
FLIC_SIZE_REFERENCE = {"a.fli": (96938, True), "2422.flc": (8034, True), "sprite": (115598, False)}


def flic_size_table(our_files):
    """Our flics' sizes against the other encoder's per-frame smallest."""
    lines = []
    for name in sorted(n for n in our_files if n.startswith("process/flic/")):
        reference, same_frames = FLIC_SIZE_REFERENCE.get(name.split("/")[2], (None, False))
        if reference is None:
            continue
        verdict = ("met" if our_files[name] <= reference else "MISSED") if same_frames else "other frames"
        lines.append([name, str(our_files[name]), "%d%s" % (reference, "" if same_frames else " (its own sprite)"),
                      ratio(our_files[name] / reference), "<= reference", verdict])
    if not lines:
        return ""
    header = ["flic", "ours (bytes)", "other encoder's per-frame smallest (bytes)", "ours/reference", "target",
              "verdict"]
    return "\n".join(markdown_rows(header, lines))
# --- end of the pwtool flic rows ----------------------------------------------------------


# --- pwtool frames on workers: a.fli to PNG and BMP, a worker a core and one ----------------
FRAMES_FORMATS = ("png", "bmp")
for _format in FRAMES_FORMATS:
    ROWS.append(("process/frames/a.fli/" + _format, 0, [("peer", 0.5)]))
    ROWS.append(("process/frames/a.fli/%s/jobs1" % _format, 0, []))


def frames_jobs_table(ours, theirs):
    """pwtool frames a.fli on a worker a core against --jobs 1 and against ffmpeg."""
    header = ["frames a.fli to", "ours (ms)", "ours --jobs 1 (ms)", "speed-up over --jobs 1", "ffmpeg (ms)",
              "ours/ffmpeg", "target", "verdict"]
    lines = []
    for fmt in FRAMES_FORMATS:
        name = "process/frames/a.fli/" + fmt
        us, one = ours.get(name), ours.get(name + "/jobs1")
        if us is None:
            continue
        peer = theirs.get("ffmpeg", {}).get(name)
        verdict = "no peer" if not peer else ("met" if us <= 0.5 * peer else "MISSED")
        lines.append([fmt, "%.1f" % (us / 1e3), "%.1f" % (one / 1e3) if one else "-",
                      ratio(one / us if one else None), "%.1f" % (peer / 1e3) if peer else "-",
                      ratio(us / peer if peer else None), "0.50 x ffmpeg", verdict])
    if not lines:
        return ""
    out = markdown_rows(header, lines)
    out.append("frames a.fli: pwtool frames run whole, a worker a core (the default) and --jobs 1, beside"
               " ffmpeg writing the same frames (BMP in 8 bits, PNG its default)")
    return "\n".join(out)
# --- end of pwtool frames on workers ----------------------------------------------------------


def markdown_rows(header, lines):
    """A Markdown table's lines, each column as wide as its widest cell."""
    widths = [max(len(row[i]) for row in [header] + lines) for i in range(len(header))]
    out = ["| " + " | ".join(h.ljust(w) for h, w in zip(header, widths)) + " |",
           "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
    return out + ["| " + " | ".join(c.ljust(w) for c, w in zip(row, widths)) + " |" for row in lines]


def our_gif_sizes(paths):
    """The bytes of each GIF ours wrote, from the benchmarks' "bytes" counter."""
    sizes = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("bytes") and not b.get("error_occurred"):
                    sizes[b["run_name"]] = int(b["bytes"])
    return sizes


def size_table(ours, theirs):
    """Our files' sizes beside the peers' for the same workloads."""
    peer_names = [p for p in ("Pillow", "ffmpeg") if p in theirs]
    header = ["file", "ours (bytes)"] + ["%s (bytes)" % p for p in peer_names] + \
             ["ours/smallest peer", "target", "verdict"]
    lines = []
    for name, limit in SIZE_ROWS:
        if name not in ours:
            continue
        known = [theirs[p][name] for p in peer_names if theirs[p].get(name)]
        smallest = min(known) if known else None
        verdict = "no peer" if smallest is None else ("met" if ours[name] <= limit * smallest else "MISSED")
        lines.append([name, str(ours[name])] + [str(theirs[p].get(name, "-")) for p in peer_names] +
                     [ratio(ours[name] / smallest if smallest else None), "<= %.1f x smallest peer" % limit, verdict])
    if not lines:
        return ""
    out = markdown_rows(header, lines)
    return "\n".join(out)
# --- end of the GIF rows -------------------------------------------------------------------

# --- the true-colour quantizer: time against Pillow's, PSNR against the better peer's -------
QUANTIZE_TIME_RATIO = 0.5


def our_psnr(paths):
    """PSNR in dB of each quantize row's fitted picture, from the benchmarks' "mse" counter."""
    import math
    psnr = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if "mse" in b and b.get("run_type") != "aggregate" and not b.get("error_occurred"):
                    mse = b["mse"]
                    psnr[b["run_name"]] = math.inf if mse == 0 else 10 * math.log10(255.0 * 255.0 / mse)
    return psnr


def decibels(value):
    return "-" if value is None else ("exact" if value == float("inf") else "%.2f" % value)


def quantize_table(ours, psnr, theirs):
    """One row a picture: the times of the three quantizers, ours over Pillow's, the three
    PSNRs, and whether ours is at most half of Pillow's time and at least the better PSNR."""
    names = sorted(n for n in psnr if n in ours and n.startswith("quantize/"))
    if not names:
        return ""
    peer_psnr = theirs.get("psnr", {})
    header = ["quantize 236, no dither", "ours (us)", "Pillow (us)", "ImageMagick (us)", "ours/Pillow",
              "ours (dB)", "Pillow (dB)", "ImageMagick (dB)", "target", "verdict"]
    lines = []
    for name in names:
        pillow = theirs.get("Pillow", {}).get(name)
        magick = theirs.get("ImageMagick", {}).get(name)
        peers = [v for v in (peer_psnr.get("Pillow", {}).get(name), peer_psnr.get("ImageMagick", {}).get(name))
                 if v is not None]
        verdict = "no peer"
        if pillow and peers:
            met = ours[name] <= QUANTIZE_TIME_RATIO * pillow and psnr[name] >= max(peers)
            verdict = "met" if met else "MISSED"
        lines.append([name[len("quantize/"):], figure(ours[name]), figure(pillow), figure(magick),
                      ratio(ours[name] / pillow if pillow else None), decibels(psnr[name]),
                      decibels(peer_psnr.get("Pillow", {}).get(name)),
                      decibels(peer_psnr.get("ImageMagick", {}).get(name)),
                      "<= %.1f x Pillow, dB >= best peer" % QUANTIZE_TIME_RATIO, verdict])
    out = markdown_rows(header, lines)
    out.append("dB: PSNR of the fitted picture against the original over R, G and B (exact: no error)")
    return "\n".join(out)
# --- end of the quantizer rows ---------------------------------------------------------------

# --- the quantizer at 256 colours against pngquant ------------------------------------------
# Ours: pw_quantize's fit alone on one thread (pwbench's quantize256/ rows); pngquant: its
# whole run with OMP_NUM_THREADS=1, its PNG read and write included, which counts against
# it. Targets: time at most pngquant's; PSNR at least `pngquant --nofs 256`'s undithered,
# PSNR and SSIM at least `pngquant 256`'s (its default dither) dithered.
PNGQUANT_TIME_RATIO = 1.0


def our_ssim(paths):
    """SSIM of each quantize row's fitted picture, from the benchmarks' "ssim" counter."""
    ssim = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if "ssim" in b and b.get("run_type") != "aggregate" and not b.get("error_occurred"):
                    ssim[b["run_name"]] = b["ssim"]
    return ssim


def pngquant_table(ours, psnr, ssim, theirs):
    """One row a picture and mode: the two times and their ratio, the two PSNRs and SSIMs,
    and whether ours meets the targets above."""
    peer_time = theirs.get("pngquant", {})
    peer_psnr = theirs.get("psnr", {}).get("pngquant", {})
    peer_ssim = theirs.get("ssim", {}).get("pngquant", {})
    names = sorted(n for n in psnr if n in ours and n.split("/")[0] in ("quantize256", "quantize256-dither"))
    if not names:
        return ""
    header = ["quantize 256", "ours 1 thread (us)", "pngquant (us)", "ours/pngquant", "ours (dB)", "pngquant (dB)",
              "ours SSIM", "pngquant SSIM", "target", "verdict"]
    lines = []
    for name in names:
        dithered = name.startswith("quantize256-dither/")
        t, p, s = peer_time.get(name), peer_psnr.get(name), peer_ssim.get(name)
        verdict = "no peer"
        if t and p is not None:
            met = ours[name] <= PNGQUANT_TIME_RATIO * t and psnr[name] >= p
            if dithered:
                met = met and s is not None and ssim.get(name, 0) >= s
            verdict = "met" if met else "MISSED"
        target = "time <= pngquant, dB%s >= pngquant%s" % (" and SSIM" if dithered else "",
                                                          "" if dithered else " --nofs")
        lines.append([name, figure(ours[name]), figure(t), ratio(ours[name] / t if t else None), decibels(psnr[name]),
                      decibels(p), "%.4f" % ssim[name] if name in ssim else "-", "%.4f" % s if s is not None else "-",
                      target, verdict])
    out = markdown_rows(header, lines)
    out.append("pngquant's time is its whole run (PNG read and write included); ours is the fit alone")
    return "\n".join(out)
# --- end of the pngquant rows ---------------------------------------------------------------


def workload_name(benchmark):
    """A benchmark's workload name, without the run's settings (manual time, iterations)."""
    return re.sub(r"/(manual_time|iterations:\d+)", "", benchmark["run_name"])


# --- how the cost grows: the scale rows -----------------------------------------------------
def scale_rows(paths):
    """name -> (best time in ms, peak bytes, work bytes) of the scale rows."""
    rows = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if not b["run_name"].startswith("scale/") or b.get("run_type") == "aggregate" or \
                        b.get("error_occurred"):
                    continue
                name = workload_name(b)
                ms = b["real_time"] * UNIT[b["time_unit"]] / 1000
                if name not in rows or ms < rows[name][0]:
                    rows[name] = (ms, b.get("peak_bytes", 0), b.get("work_bytes", 0))
    return rows


def scale_table(rows):
    """The scale rows, with the time per unit of work (flat down a group when the cost
    grows linearly) and an Open's peak against its picture's bytes (at most 1.3 x)."""
    header = ["scale row", "time (ms)", "ms per Mpx or 1000 frames", "peak above base (MB)", "peak/work",
              "target", "verdict"]
    lines = []
    for name, (ms, peak, work) in rows.items():
        frames = name.startswith(("scale/frames/", "scale/gif/"))
        units = int(name.rsplit("/", 1)[1]) / 1000 if frames else work / (1 << 20)
        target, verdict = "", ""
        if name.startswith("scale/open/"):
            target = "peak <= 1.3 x picture"
            verdict = "met" if peak <= 1.3 * work else "MISSED"
        lines.append([name, "%.1f" % ms, "%.2f" % (ms / units), "%.1f" % (peak / 1e6),
                      ratio(peak / work if work else None), target, verdict])
    if not lines:
        return ""
    out = markdown_rows(header, lines)
    out.append("scale rows: one process each (an Open or Make in a child pwbench, pwtool whole), best of"
               " the repetitions; peak above base: above the process's size just before the work, for"
               " pwtool above the peak of `pwtool --version`")
    return "\n".join(out)
# --- end of the scale rows -----------------------------------------------------------------

# --- the core's C interface beside the kit: the same files, decoded and written ------------
# Each core row's kit counterpart for the same file (None: the kit has no such row).
_KIT_WRITERS = {"bmp/bmp8-photo": "make/bmp256-photo", "bmp/bmp8-flat": "make/bmp256-flat",
                "bmp/bmp4-photo": "make/bmp16-photo", "bmp/bmp1-photo": "make/bmp2-photo",
                "pcx/pcx-photo": "make/pcx-photo", "pcx/pcx-flat": "make/pcx-flat",
                "png/bmp8-photo": "make/png/photo", "png/bmp8-flat": "make/png/flat",
                "gif/a.fli": "gif/a.fli", "gif/2422.flc": "gif/2422.flc", "flc/a.fli": "flicw/a.fli/flc"}
_FLICS = ("a.fli", "2422.flc")


def kit_counterpart(core):
    """The kit's row for a core row's workload, or None."""
    kind, _, rest = core[len("pw/"):].partition("/")
    if kind in ("decode", "decode-path"):
        if rest in _FLICS:
            return "flic/%s/decode" % rest
        # The kit's display fits the true-colour photo into 236 colours; its decode alone is this.
        return "decode/bmp24-photo" if rest == "bmp24-photo" else "display/" + rest
    if kind == "encode":
        return _KIT_WRITERS.get(rest)
    return None


def _core_order(name):
    """decode beside decode-path, then encode by format; the workloads in the kit's order."""
    kind, rest = name[len("pw/"):].split("/", 1)
    fmt, _, workload = rest.rpartition("/")
    known = _PICTURES + _FLICS
    where = known.index(workload) if workload in known else len(known)
    return (kind.replace("-path", ""), fmt, where, workload, kind)


def our_frames(paths):
    """The frames a pass over each flic row's file took (the benchmarks' "frames" counter)."""
    frames = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("frames") and not b.get("error_occurred"):
                    frames[workload_name(b)] = int(b["frames"])
    return frames


def our_failures(paths):
    """The reason each failed row gave (SkipWithError), by workload."""
    failures = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("error_occurred"):
                    failures[workload_name(b)] = b.get("error_message", "failed")
    return failures


def core_table(ours, sizes, frames, failures):
    """Every core row but the threads' beside the kit's row for the same file: the times
    (per frame for flics), core over kit, and the files' sizes where both give them."""
    names = sorted({n for n in list(ours) + list(failures)
                    if n.startswith("pw/") and not n.startswith("pw/threads/")}, key=_core_order)
    if not names:
        return ""
    header = ["core row", "core (us)", "kit row", "kit (us)", "core/kit", "core file (bytes)", "kit file (bytes)"]
    lines = []
    for name in names:
        kit = kit_counterpart(name)
        kit_us = ours.get(kit) if kit else None
        if kit_us is not None and kit.startswith("gif/"):
            # The kit's GIF rows time a whole file; per frame, as the core's row counts them.
            count = frames.get(name)
            kit_us = kit_us / count if count else None
        core_us = ours.get(name)
        core_cell = figure(core_us) if core_us is not None else "failed: " + failures.get(name, "")
        lines.append([name, core_cell, kit or "-", figure(kit_us),
                      ratio(core_us / kit_us if core_us is not None and kit_us else None),
                      str(sizes.get(name, "-")), str(sizes.get(kit, "-")) if kit else "-"])
    out = markdown_rows(header, lines)
    out.append("core vs kit: pw/decode reads the file's bytes from memory, pw/decode-path from the path"
               " (as the kit's display/ and decode/ do); pw/encode writes to memory, the kit's make/, gif/"
               " and flicw/ rows to a file through its safe save (floor/safe-save shows that part); flic"
               " figures are per frame, the kit's gif/ rows divided by the core row's frames")
    return "\n".join(out)


def threads_table(ours, failures):
    """pw/threads/N: the time per file with N files on N threads at once, and how far it
    scales over one thread (N x at best, while the machine has N free cores)."""
    counts = sorted({int(n.rsplit("/", 1)[1]) for n in list(ours) + list(failures) if n.startswith("pw/threads/")})
    if not counts:
        return ""
    one = ours.get("pw/threads/1")
    header = ["threads", "time per file (us)", "files per second", "speed-up over 1 thread", "speed-up / threads"]
    lines = []
    for count in counts:
        name = "pw/threads/%d" % count
        us = ours.get(name)
        if us is None:
            lines.append([str(count), "failed: " + failures.get(name, ""), "-", "-", "-"])
            continue
        speedup = one / us if one else None
        lines.append([str(count), figure(us), "%.0f" % (1e6 / us), ratio(speedup),
                      ratio(speedup / count if speedup else None)])
    out = markdown_rows(header, lines)
    out.append("pw/threads: N threads at once, each decoding its own copy of bmp8-photo from memory and"
               " writing it as PNG to memory; the wall time of the round over N")
    return "\n".join(out)
# --- end of the core rows ------------------------------------------------------------------

FLOORS = [("floor/memcpy/%d" % n, n, []) for n in (PICTURE_BYTES, PASTE_BYTES, FRAME_BYTES)] + \
         [("floor/memset/%d" % n, n, []) for n in (PICTURE_BYTES, PASTE_BYTES, FRAME_BYTES)] + \
         [(r[0].replace("display/", "floor/read/"), 0, []) for r in ROWS if r[0].startswith("display/")] + \
         [(r[0].replace("make/", "floor/save/"), 0, []) for r in ROWS if r[0].startswith("make/")] + \
         [("floor/" + r[0], 0, []) for r in ROWS if r[0].startswith("process/")] + \
         [(r[0].replace("make/", "floor/safe-save/"), 0, []) for r in ROWS
          if r[0].startswith("make/") and not r[0].startswith("make/png/")] + \
         [("floor/safe-save/" + r[0], 0, []) for r in ROWS if r[0].startswith("process/")] + \
         [(prefix + r[0], 0, []) for r in ROWS if r[0].startswith("gif/")
          for prefix in ("floor/save/", "floor/safe-save/")]


def os_floor(name):
    """The benchmark of what the system alone takes for a workload's file: reading it
    whole for a display, saving the same bytes plainly for a writer."""
    for ours, floor in (("display/", "floor/read/"), ("make/", "floor/save/"), ("process/", "floor/process/"),
                        ("gif/", "floor/save/gif/")):
        if name.startswith(ours):
            return floor + name[len(ours):]
    return None

NOTES = {
    "make/bmp16-photo": "Pillow has no 4-bit BMP writer: its figure is the 8-bit file of the same picture",
    "display/bmp24-photo": "decode and fit into 236 colours; Pillow: load and quantize(236), no dither; "
                           "ffmpeg has no one call for it",
    "decode/bmp24-photo": "the full-colour decode alone, before the fitting; the peers' load and decode",
}

UNIT = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def our_times(paths):
    """Microseconds per workload (per frame for the flics): the best single repetition
    over all the runs."""
    runs = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                continue
            name = workload_name(b)
            us = b["real_time"] * UNIT[b["time_unit"]]
            if b.get("frames"):
                us /= b["frames"]
            runs[name] = min(us, runs.get(name, us))
    return runs


def our_sizes(paths):
    """Bytes of the file each writer gave (the benchmark's file_bytes), by workload."""
    sizes = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("file_bytes") and not b.get("error_occurred"):
                sizes[workload_name(b)] = int(b["file_bytes"])
    return sizes


def figure(us):
    if us is None:
        return "-"
    if us >= 100:
        return "%.0f" % us
    if us >= 10:
        return "%.1f" % us
    return "%.2f" % us


def ratio(r):
    return "-" if r is None else "%.2f" % r


def judge(targets, ours, best, floor_ratio, size_ratio=None, os_ratio=None):
    """The targets in words and the verdict. A row with both a peer and an os target
    meets that pair when it meets either; every other target must be met."""
    alternatives = {"peer", "os"} <= {kind for kind, _ in targets}
    words, met, either = [], [], []
    for kind, value in targets:
        if kind == "peer":
            word = "<= %.1f x peer" % value if value != 1.0 else "< peer"
            ok = None if best is None else (ours <= value * best if value != 1.0 else ours < best)
        elif kind == "os":
            word = "<= %.1f x OS" % value
            ok = None if os_ratio is None else os_ratio <= value
        elif kind == "below":
            word = "< %.1f ms" % (value / 1000)
            ok = ours < value
        elif kind == "memcpy":
            word = "<= %.0f x memcpy" % value
            ok = None if floor_ratio is None else floor_ratio <= value
        elif kind == "size":
            word = "file <= peer's" if value == 1.0 else "file <= %.1f x peer's" % value
            ok = None if size_ratio is None else size_ratio <= value
        else:
            continue
        if alternatives and kind in ("peer", "os"):
            either.append((word, ok))
        else:
            words.append(word)
            met.append(ok)
    if either:
        known = [ok for _, ok in either if ok is not None]
        words.insert(0, " or ".join(word for word, _ in either))
        met.insert(0, True if any(known) else (False if known else None))
    if not words:
        return "", ""
    if any(m is False for m in met):
        verdict = "MISSED"
    elif any(m is None for m in met):
        verdict = "no peer"
    else:
        verdict = "met"
    return ", ".join(words), verdict


def smallest_peer_file(theirs, name):
    known = [sizes[name] for sizes in theirs.get("sizes", {}).values() if sizes.get(name)]
    return min(known) if known else None


def table(ours, theirs, our_files=None):
    our_files = our_files or {}
    peer_names = [p for p in ("Pillow", "ffmpeg") if p in theirs]
    header = ["workload", "ours (us)"] + ["%s (us)" % p for p in peer_names] + \
             (["ours/best peer"] if peer_names else []) + ["ours/memcpy", "ours/OS", "target", "verdict"]
    lines = []
    for name, floor_bytes, targets in ROWS + FLOORS:
        if name not in ours:
            continue
        us = ours[name]
        peer_figures = [theirs[p].get(name) for p in peer_names]
        known = [f for f in peer_figures if f]
        best = min(known) if known else None
        floor = ours.get("floor/memcpy/%d" % floor_bytes)
        floor_ratio = us / floor if floor and not name.startswith("floor/memcpy") else None
        system = ours.get(os_floor(name) or "")
        smallest = smallest_peer_file(theirs, name)
        size_ratio = our_files[name] / smallest if smallest and name in our_files else None
        wanted, verdict = judge(targets, us, best, floor_ratio, size_ratio, us / system if system else None)
        note = " *" if name in NOTES and peer_names else ""
        lines.append([name + note, figure(us)] + [figure(f) for f in peer_figures] +
                     ([ratio(us / best if best else None)] if peer_names else []) +
                     [ratio(floor_ratio), ratio(us / system if system else None), wanted, verdict])
    out = markdown_rows(header, lines)
    if peer_names:
        for name, note in NOTES.items():
            if name in ours:
                out.append("* %s: %s" % (name, note))
    for name, _, targets in ROWS:
        if name in our_files and any(kind == "size" for kind, _ in targets):
            smallest = smallest_peer_file(theirs, name)
            peer = "" if not smallest else ", the smaller peer's %d (%.2f)" % (smallest, our_files[name] / smallest)
            out.append("%s: our file %d bytes%s" % (name, our_files[name], peer))
    for name in sorted(n for n in our_files if n.startswith("flicw/")):
        original = ORIGINAL_FLIC_BYTES.get(name.split("/")[1])
        out.append("%s: our file %d bytes, the original %s" % (name, our_files[name], original or "-"))
    if any(n.startswith("flicw/") for n in ours):
        out.append("flicw figures are per frame of a whole file written: the flic writer, and frames-pcx"
                   " (decoded exact and saved as PCX, as pwtool frames does)")
    flics = [n for n in ours if n.startswith("flic/")]
    if flics:
        out.append("flic figures are per frame; ours/memcpy of a frame is against memcpy of 64,000 bytes")
    if any(n.startswith("gif/") for n in ours):
        out.append("gif figures are one whole flic to a GIF file, written beside the target and renamed over it")
    if noisy_gif_note(ours):
        out.append(noisy_gif_note(ours))
    if any(n.startswith("process/") for n in ours):
        out.append("process figures are pwtool run whole, from its start to its exit; their ours/OS is against"
                   " saving the same files plainly (floor/process)")
    if any(n.startswith("floor/safe-save/") for n in ours):
        out.append("floor/safe-save: the same bytes through the kit's own save (the target looked at, an"
                   " unnamed file, one large write, linked and renamed over the target), without the work"
                   " that makes them: the part of a writer's or of pwtool's time that is the save")
    if any(n.startswith(("floor/read/", "floor/save/")) for n in ours):
        out.append("ours/OS: against what the system alone takes to read the same file whole (floor/read)"
                   " or to save the same bytes beside the target and rename them over it (floor/save)")
    return "\n".join(out)


# --- the PNG writer's sizes: png/NAME/default and /optimize against Pillow and optipng -------
PNG_TIME_RATIO = 0.5


def png_table(ours, our_files, theirs):
    """One row a picture: our default file against Pillow's save(optimize=True) in size and
    against Pillow's default save in time (at most PNG_TIME_RATIO of it); our --optimize file
    against optipng -o2 (run on Pillow's default file) in size and, at most PNG_TIME_RATIO,
    in time. Never larger is the size target."""
    peers = theirs.get("png", {})
    names = sorted({n.split("/")[1] for n in ours if n.startswith("png/") and n.count("/") == 2})
    header = ["picture", "default (bytes)", "Pillow opt (bytes)", "default (us)", "Pillow (us)", "ratio",
              "optimize (bytes)", "optipng (bytes)", "optimize (us)", "optipng (us)", "ratio", "verdict"]
    lines = []
    for name in names:
        d, o = "png/%s/default" % name, "png/%s/optimize" % name
        peer = peers.get(name, {})
        checks = []

        def cell(value):
            return "-" if value is None else str(int(value))

        def versus(mine, theirs_value, limit, what):
            if mine is None or theirs_value is None:
                return "-"
            checks.append((what, mine <= limit * theirs_value))
            return ratio(mine / theirs_value)

        sizes = [(our_files.get(d), peer.get("pillow_optimize_bytes"), "default size"),
                 (our_files.get(o), peer.get("optipng_bytes"), "optimize size")]
        for mine, other, what in sizes:
            if mine is not None and other is not None:
                checks.append((what, mine <= other))
        t_default = versus(ours.get(d), peer.get("pillow_us"), PNG_TIME_RATIO, "default time")
        t_optimize = versus(ours.get(o), peer.get("optipng_us"), PNG_TIME_RATIO, "optimize time")
        missed = [what for what, ok in checks if not ok]
        verdict = "no peer" if not checks else ("met" if not missed else "MISSED: " + ", ".join(missed))
        lines.append([name, cell(our_files.get(d)), cell(peer.get("pillow_optimize_bytes")), figure(ours.get(d)),
                      figure(peer.get("pillow_us")), t_default, cell(our_files.get(o)), cell(peer.get("optipng_bytes")),
                      figure(ours.get(o)), figure(peer.get("optipng_us")), t_optimize, verdict])
    if not lines:
        return ""
    out = markdown_rows(header, lines)
    out.append("png targets: default file <= Pillow's optimize=True and time <= %.1f x Pillow's default save;"
               " --optimize file <= optipng -o2's and time <= %.1f x optipng's (a whole run)"
               % (PNG_TIME_RATIO, PNG_TIME_RATIO))
    return "\n".join(out)
# --- end of the PNG writer's rows -----------------------------------------------------------


def main(argv):
    args = argv[1:]
    theirs = {}
    if "--peers" in args:
        at = args.index("--peers")
        if at + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        with open(args[at + 1]) as f:
            theirs = json.load(f)
        del args[at:at + 2]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    ours = our_times(args)
    if any(name in ours for name, _, _ in ROWS + FLOORS):
        print(table(ours, theirs, our_sizes(args)))
    scale = scale_table(scale_rows(args))
    if scale:
        print()
        print(scale)
    flic_sizes = flic_size_table(our_sizes(args))
    if flic_sizes:
        print()
        print(flic_sizes)
    sizes = size_table(our_gif_sizes(args), theirs.get("sizes", {}))
    if sizes:
        print()
        print(sizes)
    pngs = png_table(ours, our_sizes(args), theirs)
    if pngs:
        print()
        print(pngs)
    quantizers = quantize_table(our_times(args), our_psnr(args), theirs)
    if quantizers:
        print()
        print(quantizers)
    against_pngquant = pngquant_table(our_times(args), our_psnr(args), our_ssim(args), theirs)
    if against_pngquant:
        print()
        print(against_pngquant)


    frames_jobs = frames_jobs_table(ours, theirs)
    if frames_jobs:
        print()
        print(frames_jobs)
    failures = our_failures(args)
    for core in (core_table(ours, our_sizes(args), our_frames(args), failures), threads_table(ours, failures)):
        if core:
            print()
            print(core)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
