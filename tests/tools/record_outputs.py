# SPDX-License-Identifier: MIT
"""Records what pwtool gives for every corpus file under every command and option, so
that a rewrite of pwtool can show that it gives the same bytes.

    record_outputs.py PWTOOL [--corpus DIR] [--jobs N] [--output FILE]
    record_outputs.py PWTOOL --check MANIFEST [--corpus DIR] [--jobs N]

Each case is one line: its name, pwtool's exit status, the SHA-256 of its standard
output and of its standard error, and the SHA-256 of every file left in the case's
folder, by sorted name. A case of several steps (a GIF made, then converted back)
records only its last step: the steps before it are cases of their own.

What would differ between machines is kept out of the record:
  - each case runs in a folder of its own, with the corpus reached through a link named
    "corpus" there, so every name that pwtool prints or writes is relative;
  - TMPDIR is the case's own folder; in messages, that folder's path is written
    <case>, the corpus folder's <corpus>, a temporary folder pwtool.XXXXXX and a
    descriptor's name /proc/self/fd/N (none of them is printed today);
  - LC_ALL=C, so that the system's reasons read the same;
  - --version, which changes with every release, is not run.
With --check, the cases that differ from MANIFEST are printed, expected then actual, and
the status is 1; without the corpus the status is 77 (skipped). A run that leaves any
corpus file changed fails, naming it.
"""
import argparse
import concurrent.futures
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

STEP_TIMEOUT_SECONDS = 120
SKIP = 77

# Each still (BMP, PCX) goes through these; "S" stands for the input.
STILL_CASES = [
    ("info", [["info", "S"]]),
    ("info-json", [["info", "--json", "S"]]),
    ("info-depth8", [["info", "--depth", "8", "S"]]),
    ("info-stdin", [["info", "-", "<S"]]),
    ("convert-bmp", [["convert", "S", "out.bmp"]]),
    ("convert-pcx", [["convert", "S", "out.pcx"]]),
    ("convert-png", [["convert", "S", "out.png"]]),
    ("convert-gif", [["convert", "S", "out.gif"]]),
    ("convert-png-dither", [["convert", "--dither", "S", "out.png"]]),
    ("convert-bmp-fit", [["convert", "--fit", "S", "out.bmp"]]),
    ("convert-pcx-fit", [["convert", "--fit", "S", "out.pcx"]]),
    ("convert-pcx-fit-dither", [["convert", "--fit", "--dither", "S", "out.pcx"]]),
    ("convert-bmp-colors16", [["convert", "--colors", "16", "S", "out.bmp"]]),
    ("convert-pcx-colors16", [["convert", "--colors", "16", "S", "out.pcx"]]),
    ("convert-bmp-colors2", [["convert", "--colors", "2", "S", "out.bmp"]]),
    ("convert-pcx-colors256", [["convert", "--colors", "256", "S", "out.pcx"]]),
    ("convert-png-depth8", [["convert", "--depth", "8", "S", "out.png"]]),
    ("convert-bmp-fit-depth8", [["convert", "--depth", "8", "--fit", "S", "out.bmp"]]),
    ("convert-png-depth4", [["convert", "--depth", "4", "S", "out.png"]]),
    ("convert-pcx-fit-depth4", [["convert", "--depth", "4", "--fit", "S", "out.pcx"]]),
    ("convert-png-frame2", [["convert", "--frame", "2", "S", "out.png"]]),
    ("convert-png-stdin", [["convert", "-", "out.png", "<S"]]),
    ("convert-pcx-stdout", [["convert", "--format", "pcx", "S", "-"]]),
    ("convert-format-bmp", [["convert", "--format", "bmp", "S", "out.data"]]),
    ("thumbnail-64", [["thumbnail", "-s", "64", "S", "thumb.png"]]),
    ("thumbnail", [["thumbnail", "S", "thumb.png"]]),
    ("png-back-to-bmp", [["convert", "S", "mid.png"], ["convert", "mid.png", "out.bmp"]]),
    ("png-back-info", [["convert", "S", "mid.png"], ["info", "--json", "mid.png"]]),
    ("flic-flc-delay", [["flic", "--delay", "100", "out.flc", "S"]]),
    ("flic-fli", [["flic", "out.fli", "S"]]),
    ("flic-fli-round", [["flic", "--round-colors", "out.fli", "S"]]),
    ("gif-back-to-flc", [["convert", "S", "mid.gif"], ["convert", "mid.gif", "out.flc"]]),
]

# Each flic (FLI, FLC, the malformed ones too) goes through these. "@f*.png" stands for
# the files of that pattern that the earlier steps left, in sorted order.
FLIC_CASES = [
    ("info", [["info", "S"]]),
    ("info-json", [["info", "--json", "S"]]),
    ("info-depth8", [["info", "--depth", "8", "S"]]),
    ("info-stdin", [["info", "-", "<S"]]),
    ("convert-bmp", [["convert", "S", "out.bmp"]]),
    ("convert-pcx", [["convert", "S", "out.pcx"]]),
    ("convert-png", [["convert", "S", "out.png"]]),
    ("convert-gif", [["convert", "S", "out.gif"]]),
    ("convert-png-frame2", [["convert", "--frame", "2", "S", "out.png"]]),
    ("convert-pcx-frame10", [["convert", "--frame", "10", "S", "out.pcx"]]),
    ("convert-bmp-frame384", [["convert", "--frame", "384", "S", "out.bmp"]]),
    ("convert-png-frame385", [["convert", "--frame", "385", "S", "out.png"]]),
    ("convert-gif-frame2", [["convert", "--frame", "2", "S", "out.gif"]]),
    ("convert-png-dither", [["convert", "--dither", "S", "out.png"]]),
    ("convert-bmp-fit", [["convert", "--fit", "S", "out.bmp"]]),
    ("convert-pcx-fit-frame2", [["convert", "--fit", "--frame", "2", "S", "out.pcx"]]),
    ("convert-pcx-colors16", [["convert", "--colors", "16", "S", "out.pcx"]]),
    ("convert-bmp-colors2", [["convert", "--colors", "2", "S", "out.bmp"]]),
    ("convert-png-depth8", [["convert", "--depth", "8", "S", "out.png"]]),
    ("convert-bmp-fit-depth8", [["convert", "--depth", "8", "--fit", "S", "out.bmp"]]),
    ("convert-png-depth4", [["convert", "--depth", "4", "S", "out.png"]]),
    ("convert-png-stdin", [["convert", "-", "out.png", "<S"]]),
    ("convert-bmp-stdout", [["convert", "--format", "bmp", "S", "-"]]),
    ("convert-gif-stdout", [["convert", "--format", "gif", "S", "-"]]),
    ("frames-png", [["frames", "S", "f%04d.png"]]),
    ("frames-pcx", [["frames", "S", "f%03d.pcx"]]),
    ("frames-bmp-count3", [["frames", "--count", "3", "S", "f%d.bmp"]]),
    ("frames-pcx-fit-count5", [["frames", "--fit", "--count", "5", "S", "f%d.pcx"]]),
    ("frames-gif-count2", [["frames", "--count", "2", "S", "f%02d.gif"]]),
    ("thumbnail-64", [["thumbnail", "-s", "64", "S", "thumb.png"]]),
    ("thumbnail", [["thumbnail", "S", "thumb.png"]]),
    ("flic-flc-delay-from-png", [["frames", "S", "f%04d.png"], ["flic", "--delay", "50", "out.flc", "@f*.png"]]),
    ("flic-fli-delay-from-png", [["frames", "S", "f%04d.png"], ["flic", "--delay", "50", "out.fli", "@f*.png"]]),
    ("flic-fli-round-from-png", [["frames", "S", "f%04d.png"], ["flic", "--round-colors", "out.fli", "@f*.png"]]),
    ("flic-flc-from-pcx", [["frames", "S", "f%04d.pcx"], ["flic", "out.flc", "@f*.pcx"]]),
    ("gif-back-to-flc", [["convert", "S", "mid.gif"], ["convert", "mid.gif", "out.flc"]]),
    ("gif-back-to-fli", [["convert", "S", "mid.gif"], ["convert", "mid.gif", "out.fli"]]),
    ("gif-back-to-fli-round", [["convert", "S", "mid.gif"], ["convert", "--round-colors", "mid.gif", "out.fli"]]),
    ("gif-back-to-flc-delay", [["convert", "S", "mid.gif"], ["convert", "--delay", "40", "mid.gif", "out.flc"]]),
    ("gif-back-to-png", [["convert", "S", "mid.gif"], ["convert", "mid.gif", "out.png"]]),
]

# Good, true-colour and broken files of every format, for convert -o DIR, which tells
# each input's messages whole and in the inputs' order, whatever the workers' order.
BATCH_INPUTS = ["corpus/" + rel for rel in (
    "bmp/g/pal8.bmp", "bmp/g/rgb24.bmp", "flic/a.fli", "bmp/b/badrle.bmp", "bmp/b/shortfile.bmp",
    "bmp/b/badwidth.bmp", "bmp/b/reallybig.bmp", "pcx/pil184.pcx", "flic/malformed/03r00.fli",
    "bmp/q/rgb24jpeg.bmp", "pcx/ossfuzz-4836216264589312.pcx")]

# The command line itself, with no corpus file or with a few named ones.
COMMAND_LINE_CASES = [
    ("help", [["--help"]]),
    ("no-command", [[]]),
    ("unknown-command", [["show", "x.bmp"]]),
    ("unknown-option", [["convert", "--fast", "a.bmp", "b.bmp"]]),
    ("info-no-files", [["info"]]),
    ("info-several", [["info", "corpus/bmp/g/pal8.bmp", "corpus/flic/a.fli", "corpus/pcx/pil184.pcx"]]),
    ("info-json-several", [["info", "--json", "corpus/bmp/b/badrle.bmp", "corpus/flic/2422.flc", "nothing.bmp"]]),
    ("info-missing", [["info", "nothing.bmp"]]),
    ("info-not-a-picture", [["info", "corpus/README.md"]]),
    ("convert-one-file", [["convert", "corpus/bmp/g/pal8.bmp"]]),
    ("convert-unknown-extension", [["convert", "corpus/bmp/g/pal8.bmp", "out.jpg"]]),
    ("convert-stdout-no-format", [["convert", "corpus/bmp/g/pal8.bmp", "-"]]),
    ("convert-bad-colors", [["convert", "--colors", "3", "corpus/bmp/g/pal8.bmp", "out.bmp"]]),
    ("convert-bad-frame", [["convert", "--frame", "0", "corpus/flic/a.fli", "out.png"]]),
    ("convert-bad-depth", [["convert", "--depth", "16", "corpus/bmp/g/pal8.bmp", "out.png"]]),
    ("convert-bad-format", [["convert", "--format", "tga", "corpus/bmp/g/pal8.bmp", "out.png"]]),
    ("convert-fit-png", [["convert", "--fit", "corpus/bmp/g/pal8.bmp", "out.png"]]),
    ("convert-jobs-without-dir", [["convert", "--jobs", "2", "corpus/bmp/g/pal8.bmp", "out.png"]]),
    ("convert-into-missing-folder", [["convert", "corpus/bmp/g/pal8.bmp", "no/such/out.png"]]),
    ("convert-still-to-flc", [["convert", "corpus/bmp/g/pal8.bmp", "out.flc"]]),
    ("frames-bad-pattern", [["frames", "corpus/flic/a.fli", "f.png"]]),
    ("frames-two-conversions", [["frames", "corpus/flic/a.fli", "f%d%d.png"]]),
    ("frames-of-a-still", [["frames", "corpus/bmp/g/pal8.bmp", "f%d.png"]]),
    ("frames-to-stdout", [["frames", "corpus/flic/a.fli", "-"]]),
    ("frames-fit-png", [["frames", "--fit", "corpus/flic/a.fli", "f%d.png"]]),
    ("thumbnail-bad-size", [["thumbnail", "-s", "0", "corpus/bmp/g/pal8.bmp", "thumb.png"]]),
    ("thumbnail-to-stdout", [["thumbnail", "corpus/bmp/g/pal8.bmp", "-"]]),
    ("thumbnail-takes-no-json", [["thumbnail", "--json", "corpus/bmp/g/pal8.bmp", "thumb.png"]]),
    ("flic-no-frames", [["flic", "out.flc"]]),
    ("flic-bad-name", [["flic", "out.gif", "corpus/bmp/g/pal8.bmp"]]),
    ("flic-bad-delay", [["flic", "--delay", "-1", "out.flc", "corpus/bmp/g/pal8.bmp"]]),
    ("flic-sizes-differ", [["flic", "out.flc", "corpus/bmp/g/pal8.bmp", "corpus/pcx/pil184.pcx"]]),
    ("flic-of-stills", [["flic", "--delay", "200", "out.flc", "corpus/bmp/g/pal8.bmp", "corpus/bmp/g/pal8topdown.bmp",
                         "corpus/bmp/g/pal8rle.bmp", "corpus/bmp/g/pal4.bmp"]]),
    ("flic-fli-of-stills-round", [["flic", "--round-colors", "out.fli", "corpus/bmp/g/pal8.bmp",
                                   "corpus/bmp/g/pal1.bmp", "corpus/bmp/g/rgb24.bmp"]]),
    ("flic-of-a-flic", [["flic", "out.flc", "corpus/flic/a.fli"]]),
    ("gif-of-a-flic-to-stdout-quiet", [["-q", "convert", "--format", "gif", "corpus/flic/2422.flc", "-"]]),
    ("options-after-double-dash", [["convert", "--", "corpus/bmp/g/pal8.bmp", "out.png"]]),
    ("batch-into-missing-folder", [["convert", "corpus/bmp/g/pal8.bmp", "-o", "out"]]),
    ("batch-png-jobs1", [["!mkdir", "out"], ["convert", "--jobs", "1", "-o", "out"] + BATCH_INPUTS]),
    ("batch-pcx-fit-jobs4", [["!mkdir", "out"], ["convert", "--format", "pcx", "--fit", "--jobs", "4", "-o", "out"]
                             + BATCH_INPUTS]),
    ("batch-gif-dither", [["!mkdir", "out"], ["convert", "--format", "gif", "--dither", "-o", "out"] + BATCH_INPUTS]),
]

NORMALISED = [
    (re.compile(rb"pwtool\.[A-Za-z0-9]{6}"), b"pwtool.XXXXXX"),
    (re.compile(rb"/proc/self/fd/[0-9]+"), b"/proc/self/fd/N"),
]


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def corpus_inputs(corpus):
    """The corpus files, stills and flics apart, as names relative to the corpus."""
    stills, flics = [], []
    for root, _, files in os.walk(corpus):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), corpus)
            top = rel.split(os.sep)[0]
            if top in ("bmp", "pcx"):
                stills.append(rel)
            elif top == "flic":
                flics.append(rel)
    return sorted(stills), sorted(flics)


def all_cases(corpus):
    stills, flics = corpus_inputs(corpus)
    cases = [("cmdline:" + name, steps) for name, steps in COMMAND_LINE_CASES]
    for inputs, table in ((stills, STILL_CASES), (flics, FLIC_CASES)):
        for rel in inputs:
            for name, steps in table:
                cases.append((rel + ":" + name, bind(steps, "corpus/" + rel)))
    return cases


def bind(steps, path):
    return [[path if a == "S" else "<" + path if a == "<S" else a for a in step] for step in steps]


def without_random_names(data):
    for pattern, replacement in NORMALISED:
        data = pattern.sub(replacement, data)
    return data


def normalise(data, folder, corpus):
    data = data.replace(os.fsencode(folder), b"<case>").replace(os.fsencode(corpus), b"<corpus>")
    return without_random_names(data)


def run_step(pwtool, step, folder, env):
    stdin_path = None
    args = []
    for a in step:
        if a.startswith("<"):
            stdin_path = os.path.join(folder, a[1:])
        elif a.startswith("@"):
            args += sorted(os.path.relpath(p, folder) for p in glob.glob(os.path.join(folder, a[1:])))
        else:
            args.append(a)
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    try:
        done = subprocess.run([pwtool] + args, cwd=folder, env=env, stdin=stdin, capture_output=True,
                              timeout=STEP_TIMEOUT_SECONDS)
        status = str(done.returncode) if done.returncode >= 0 else "signal" + str(-done.returncode)
        return status, done.stdout, done.stderr
    except subprocess.TimeoutExpired as e:
        return "timeout", e.stdout or b"", e.stderr or b""
    finally:
        if stdin_path:
            stdin.close()


def files_left(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(root, d))]
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                continue
            rel = os.path.relpath(path, folder)
            with open(path, "rb") as f:
                found.append((without_random_names(os.fsencode(rel)).decode(), sha256(f.read())))
    return sorted(found)


def run_case(pwtool, corpus, scratch, case):
    name, steps = case
    folder = tempfile.mkdtemp(prefix="case.", dir=scratch)
    try:
        os.symlink(corpus, os.path.join(folder, "corpus"))
        env = {"PATH": "/usr/bin:/bin", "LC_ALL": "C", "TMPDIR": folder}
        for step in steps[:-1]:
            if step[0] == "!mkdir":
                os.makedirs(os.path.join(folder, step[1]))
            else:
                run_step(pwtool, step, folder, env)
        before = set(files_left(folder))
        status, out, err = run_step(pwtool, steps[-1], folder, env)
        out, err = normalise(out, folder, corpus), normalise(err, folder, corpus)
        fields = [name, "exit=" + status, "stdout=" + sha256(out), "stderr=" + sha256(err)]
        fields += [rel + "=" + digest for rel, digest in files_left(folder) if (rel, digest) not in before]
        return " ".join(fields)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def corpus_digests(corpus):
    digests = {}
    for root, _, files in os.walk(corpus):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                digests[os.path.relpath(path, corpus)] = sha256(f.read())
    return digests


def record(pwtool, corpus, jobs):
    cases = all_cases(corpus)
    scratch = tempfile.mkdtemp(prefix="pwtool-record.")
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            return list(pool.map(lambda c: run_case(pwtool, corpus, scratch, c), cases))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def case_lines(lines):
    return {line.split(" ", 1)[0]: line for line in lines if line and not line.startswith("#")}


def check(recorded, manifest_path):
    with open(manifest_path, encoding="utf-8") as f:
        expected = case_lines(f.read().splitlines())
    actual = case_lines(recorded)
    differing = 0
    for name in list(expected) + [n for n in actual if n not in expected]:
        want, got = expected.get(name), actual.get(name)
        if want == got:
            continue
        differing += 1
        print("differs: " + name)
        print("  expected: " + (want or "(no such case recorded)"))
        print("  actual:   " + (got or "(no such case run)"))
    print("%d of %d cases differ from %s" % (differing, len(expected), manifest_path))
    return 1 if differing else 0


HEADER = """\
# pwtool's outputs over the corpus: tests/tools/record_outputs.py writes this file and
# checks pwtool against it (see that script for how cases are run and what is normalised).
# CASE exit=STATUS stdout=SHA256 stderr=SHA256 FILE=SHA256...
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("pwtool")
    parser.add_argument("--corpus", default=os.environ.get("PW_CORPUS_DIR") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "shared", "corpus"))
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--output", help="write the record here (default: standard output)")
    parser.add_argument("--check", metavar="MANIFEST", help="compare with MANIFEST instead")
    o = parser.parse_args()
    corpus = os.path.realpath(o.corpus)
    if not all(os.path.isdir(os.path.join(corpus, d)) for d in ("bmp", "pcx", "flic")):
        print("SKIP: no corpus at %s (set PW_CORPUS_DIR)" % corpus)
        return SKIP
    pwtool = os.path.realpath(o.pwtool)
    if not os.access(pwtool, os.X_OK):
        print("no pwtool at %s" % o.pwtool, file=sys.stderr)
        return 2
    # The corpus is shared and reached through a link in each case's folder: a pwtool
    # that wrote into its input would change it for everyone, which is told here.
    digests = corpus_digests(corpus)
    lines = record(pwtool, corpus, o.jobs)
    changed = sorted(n for n, d in corpus_digests(corpus).items() if digests.get(n) != d)
    if changed:
        print("the corpus changed while pwtool ran: " + " ".join(changed), file=sys.stderr)
        return 1
    if o.check:
        return check(lines, o.check)
    text = HEADER + "".join(line + "\n" for line in lines)
    if o.output:
        with open(o.output, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
