# SPDX-License-Identifier: MIT
"""Draws the scale rows of pwbench's JSON output as one chart (SVG or PNG, by the name).

usage: plot.py OURS.json... OUT.svg
Needs matplotlib (Debian's python3-matplotlib, through /usr/bin/python3).
"""

import sys

from report import scale_rows


def series(rows, prefix):
    """{curve name: [(x, ms, peak bytes)]} of the rows under prefix, x the row's last part."""
    curves = {}
    for name, (ms, peak, _) in rows.items():
        if not name.startswith(prefix):
            continue
        curve, last = name[len(prefix):].rsplit("/", 1)
        x = int(last.rstrip("mp"))
        curves.setdefault(curve, []).append((x, ms, peak))
    return {c: sorted(points) for c, points in sorted(curves.items())}


def draw(rows, out):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (times, memory, flics) = plt.subplots(1, 3, figsize=(15, 4.8))
    for op in ("open", "make"):
        for curve, points in series(rows, "scale/%s/" % op).items():
            xs = [p[0] for p in points]
            times.plot(xs, [p[1] for p in points], marker="o", linestyle="-" if op == "open" else "--",
                       label="%s %s" % (op, curve))
    for curve, points in series(rows, "scale/open/").items():
        memory.plot([p[0] for p in points], [p[2] / (1 << 20) for p in points], marker="o", label="open " + curve)
    sides = [1, 4, 16, 64]
    memory.plot(sides, [1.3 * s for s in sides], color="gray", linestyle=":", label="1.3 x picture bytes")
    for job in ("frames", "gif"):
        points = series(rows, "scale/").get(job, [])
        if points:
            flics.plot([p[0] for p in points], [p[1] for p in points], marker="o", label="pwtool " + job)
    for axes, title, xlabel, ylabel in (
            (times, "Open and Make", "megapixels", "ms"),
            (memory, "peak memory of an Open, above base", "megapixels", "MiB"),
            (flics, "a flic's frames (BMP files) and its GIF", "frames", "ms")):
        axes.set_xscale("log")
        axes.set_yscale("log")
        axes.set_title(title)
        axes.set_xlabel(xlabel)
        axes.set_ylabel(ylabel)
        axes.grid(True, which="both", alpha=0.3)
        axes.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(out)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    rows = scale_rows(argv[1:-1])
    if not rows:
        print("plot: no scale rows in %s" % " ".join(argv[1:-1]), file=sys.stderr)
        return 1
    draw(rows, argv[-1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
