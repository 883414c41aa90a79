#!/usr/bin/env python3
"""Times every contender as a whole process, interleaved round by round, and
writes every run's wall time and peak memory to a JSON file for report.py.

Each run is a new process under /usr/bin/time -v (peak memory: its "Maximum
resident set size"); the wall time is taken around it here, as /usr/bin/time
gives only hundredths of a second. Outputs are removed before each run, so
every contender writes new files, and each run's outputs are checked: present,
quality 90 and 4:2:0 (the first round, dropped from the figures, also checks
the JPEG tables of one output per contender, and that every output of the
engine is byte for byte that of a one-thread run made before the rounds).
"""

import argparse
import datetime
import hashlib
import json
import os
import platform
import re
import shlex
import shutil
import struct
import subprocess
import sys
import time
from pathlib import Path

QUALITY = 90
TEXT = "Vellumark"
POINTS = 36          # the engine's FontSize: 48 pixels at 96 dpi
PIXELS = POINTS * 96 // 72
FONT = "DejaVu Sans"
OFFSET_PERCENT = 5   # the window's default offsets from the left and bottom edges
RESIZED_EDGE = 2048  # the long edge of the resized contender's outputs
PICTURES = ("2mp", "2mp-gray", "12mp", "24mp")  # as make_pictures.sh names them
WINDOW_PICTURES = ("2mp", "24mp")  # opened in the window by bench/window_start_bench.sh


def font_file():
    """The file fontconfig gives the engine for FONT, so that every tool draws
    with the same face."""
    family = subprocess.run(["fc-match", "-f", "%{family}", FONT], capture_output=True, text=True).stdout
    path = subprocess.run(["fc-match", "-f", "%{file}", FONT], capture_output=True, text=True).stdout
    if FONT not in family.split(",") or not os.path.isfile(path):
        sys.exit(f"fontconfig has no {FONT} (it offers {family!r}); install fonts-dejavu-core")
    return path


def font_ascent(path):
    """The face's ascent in pixels at PIXELS per em, rounded up as FreeType
    rounds a scaled font's ascender: the distance from the top of the text
    cell, where the engine anchors the text, down to the baseline, where the
    other tools anchor it."""
    data = Path(path).read_bytes()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    units_per_em = struct.unpack(">H", data[tables[b"head"] + 18:tables[b"head"] + 20])[0]
    ascender = struct.unpack(">h", data[tables[b"hhea"] + 4:tables[b"hhea"] + 6])[0]
    return -(-ascender * PIXELS // units_per_em)


def anchor(width, height):
    """The engine's text anchor for the default percent offsets (ties to even,
    as Python's round does)."""
    return round(OFFSET_PERCENT * (width / 100)), round(height - OFFSET_PERCENT * (height / 100))


def jpeg_header(path):
    """Width, height, the first quantization table's DC entry (3 at quality
    90) and the components' sampling factors of a baseline JPEG file."""
    data = Path(path).read_bytes()
    pos, dc, frame = 2, None, None
    while pos + 4 <= len(data) and data[pos] == 0xFF and (dc is None or frame is None):
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        body = data[pos + 4:pos + 2 + length]
        if marker == 0xDB and dc is None:
            dc = body[1]
        elif marker == 0xC0:
            height, width = struct.unpack(">HH", body[1:5])
            frame = width, height, [body[7 + 3 * c] for c in range(body[5])]
        elif marker in (0xC1, 0xC2, 0xC3, 0xDA):
            break
        pos += 2 + length
    if frame is None:
        raise RuntimeError(f"{path}: not a baseline JPEG file")
    return frame[0], frame[1], dc, frame[2]


def check_jpeg(path):
    """Fails unless path is a baseline JPEG of quality 90 with 4:2:0 chroma,
    or of one component (a black-and-white source that a tool keeps so)."""
    _, _, dc, sampling = jpeg_header(path)
    if dc != 3 or (sampling != [0x22, 0x11, 0x11] and len(sampling) != 1):
        raise RuntimeError(f"{path}: not quality 90, 4:2:0 baseline (DC quantizer {dc}, sampling {sampling})")


class Contender:
    """One tool, how it is started on a picture or a batch, and where its
    outputs land."""

    def __init__(self, key, label, command, outputs, cwd=None, env=None, expected=None):
        self.key, self.label = key, label
        self.command, self.outputs, self.cwd, self.env = command, outputs, cwd, env
        # The outputs' digests that the first round must match (the engine's
        # one-thread run), or None.
        self.expected = expected


def digests(paths):
    return [hashlib.sha256(Path(p).read_bytes()).hexdigest() for p in paths]


def check_identical(contender):
    if contender.expected is None:
        return
    differing = [str(p) for p, a, b in zip(contender.outputs, digests(contender.outputs), contender.expected)
                 if a != b]
    if differing:
        raise RuntimeError(f"{contender.label}: {len(differing)} outputs differ from the one-thread run's, "
                           f"first {differing[0]}")


def run_once(contender, scratch):
    remove_outputs(contender)
    report = scratch / "time.txt"
    argv = ["/usr/bin/time", "-v", "-o", str(report)] + contender.command
    env = dict(os.environ, **(contender.env or {}))
    start = time.perf_counter()
    done = subprocess.run(argv, cwd=contender.cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{contender.label} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    peak_kb, cpu = None, 0.0
    for line in report.read_text().splitlines():
        if "Maximum resident set size" in line:
            peak_kb = int(line.split(":")[1])
        elif "User time (seconds)" in line or "System time (seconds)" in line:
            cpu += float(line.split(":")[1])
    missing = [str(p) for p in contender.outputs if not p.exists() or p.stat().st_size == 0]
    if missing or peak_kb is None:
        raise RuntimeError(f"{contender.label} reported success but wrote no {missing[:3]}")
    return seconds, peak_kb, cpu


def remove_outputs(contender):
    # The engine writes beside its sources, where the next listing would see them.
    for path in contender.outputs:
        if path.exists():
            path.unlink()


def worker_counts():
    """The worker counts of the batch: one thread, then up to every processor."""
    cpus = os.cpu_count()
    return [1] + sorted({n for n in (2, 3, 4, 6, 8, 12, cpus) if 1 < n <= cpus})


def pinned_cores():
    """Smaller machines, as processor sets the batch is pinned to: the engine
    then takes one worker per processor it may run on, as on such a machine."""
    cpus = len(os.sched_getaffinity(0))
    return [n for n in (2, 4) if n < cpus] if shutil.which("taskset") else []


def reference_digests(command, outputs, cwd=None):
    """Runs the engine once on one thread, outside the rounds, and returns its
    outputs' digests; the outputs are removed again."""
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    found = digests(outputs)
    for path in outputs:
        Path(path).unlink()
    return found


class Tools:
    def __init__(self, build, scratch):
        self.bare = str(build / "bench/compare/bare_roundtrip")
        self.driver = str(build / "bench/compare/stamp_driver")
        self.cli = str(build / "cli/vellumark-cli")
        # The command reads the user's settings file: an empty folder of its
        # own stands for a first start, whose choices the flags then set.
        self.cli_env = {"XDG_CONFIG_HOME": str(scratch / "config")}
        (scratch / "config").mkdir(exist_ok=True)
        # GNU parallel keeps its files under the home folder, and asks to be
        # cited once unless told it will be.
        self.parallel_env = dict(self.cli_env, HOME=str(scratch))
        # -q keeps each word a word, as a shell would not.
        self.parallel = ["parallel", "--will-cite", "-q", "-j", str(len(os.sched_getaffinity(0)))]
        self.font = font_file()
        self.ascent = font_ascent(self.font)
        self.convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
        # libvips crops its text to the ink; where the ink starts inside the
        # text cell tells where to put it.
        probe = scratch / "probe.v"
        subprocess.run(self.vips_text(probe), check=True, stdout=subprocess.DEVNULL)
        self.vips_ink = [int(subprocess.run(["vipsheader", "-f", f, str(probe)], capture_output=True,
                                            text=True, check=True).stdout) for f in ("xoffset", "yoffset")]
        self.ink_size = [int(subprocess.run(["vipsheader", "-f", f, str(probe)], capture_output=True,
                                            text=True, check=True).stdout) for f in ("width", "height")]

    def driver_args(self):
        return [self.driver, "--text", TEXT, "--points", str(POINTS), "--font", FONT, "--quality", str(QUALITY)]

    def cli_args(self):
        """vellumark-cli with the driver's choices; an output left by an
        earlier round is replaced, as the driver replaces it."""
        return [self.cli, "--text", TEXT, "--size", str(POINTS), "--font", FONT, "--quality", str(QUALITY),
                "--if-exists=overwrite", "-q"]

    def vips_text(self, path):
        return ["vips", "text", str(path), TEXT, "--font", f"{FONT} {PIXELS}", "--fontfile", self.font, "--rgba"]

    def im_args(self, x, y):
        return ["-font", self.font, "-pointsize", str(PIXELS), "-fill", "black",
                "-annotate", f"+{x}+{y + self.ascent}", TEXT,
                "-quality", str(QUALITY), "-sampling-factor", "2x2"]

    def gm_args(self, x, y):
        return ["-font", self.font, "-pointsize", str(PIXELS), "-fill", "black",
                "-draw", f"text {x},{y + self.ascent} '{TEXT}'",
                "-quality", str(QUALITY), "-sampling-factor", "2x2"]

    def vips_composite(self, x, y):
        return (f"over --x {x + self.vips_ink[0]} --y {y + self.vips_ink[1]}",
                f"[Q={QUALITY},subsample-mode=on]")


def drop_pipeline(tools, picture, x, y, out, name):
    """The lossless peer: `jpegtran -crop` cuts the MCUs under the text's ink
    (16 x 16 pixels each at 4:2:0), ImageMagick stamps that cut at the
    source's quality and sampling, and `jpegtran -drop` puts it back, every
    other block keeping its coefficients."""
    left = (x + tools.vips_ink[0]) // 16 * 16
    top = (y + tools.vips_ink[1]) // 16 * 16
    right = -(-(x + tools.vips_ink[0] + tools.ink_size[0]) // 16) * 16
    bottom = -(-(y + tools.vips_ink[1] + tools.ink_size[1]) // 16) * 16
    cut, stamped = out / "drop" / f"{name}-cut.jpg", out / "drop" / f"{name}-stamped.jpg"
    result = out / "drop" / f"{name}.jpg"
    steps = [
        ["jpegtran", "-copy", "none", "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "-outfile", str(cut),
         str(picture)],
        [tools.convert, str(cut)] + tools.im_args(x - left, y - top) + [str(stamped)],
        ["jpegtran", "-copy", "all", "-drop", f"+{left}+{top}", str(stamped), "-outfile", str(result), str(picture)],
    ]
    return ["sh", "-c", " && ".join(shlex.join(step) for step in steps)], [result]


def one_stamp_contenders(tools, picture, width, height, out):
    """The contenders on one picture, keyed "<picture>/<tool>". The engine
    takes the window's worker count, as "Start" does."""
    x, y = anchor(width, height)
    name = picture.stem
    text = out / f"{name}-text.v"
    place, save = tools.vips_composite(x, y)
    engine_outputs = [picture.with_name(f"{name}_New.jpg")]
    one_thread = reference_digests(tools.driver_args() + ["--workers", "1", "--one", str(picture)], engine_outputs)
    modes = {mode: tools.driver_args() + ["--reencode", mode, "--one", str(picture)]
             for mode in ("original-quality", "stamped-blocks")}
    expected = {mode: reference_digests(command[:-2] + ["--workers", "1"] + command[-2:], engine_outputs)
                for mode, command in modes.items()}
    drop_command, drop_outputs = drop_pipeline(tools, picture, x, y, out, name)
    return [
        Contender(f"{name}/bare", "bare round trip", [tools.bare, str(out / "bare"), str(picture)],
                  [out / "bare" / f"{name}_New.jpg"]),
        Contender(f"{name}/engine", "Vellumark engine, one stamp", tools.driver_args() + ["--one", str(picture)],
                  engine_outputs, expected=one_thread),
        Contender(f"{name}/cli", "`vellumark-cli`, one stamp", tools.cli_args() + [str(picture)], engine_outputs,
                  env=tools.cli_env, expected=one_thread),
        # Made smaller before the stamp, as for the web: against the bare round trip at full size.
        Contender(f"{name}/resized", f"`vellumark-cli`, one stamp, resized to a {RESIZED_EDGE}-pixel long edge",
                  tools.cli_args() + ["--resize", "long-edge", "--resize-limit", str(RESIZED_EDGE), str(picture)],
                  engine_outputs, env=tools.cli_env),
        Contender(f"{name}/original", "Vellumark engine, the whole photo at its own quality",
                  modes["original-quality"], engine_outputs, expected=expected["original-quality"]),
        Contender(f"{name}/blocks", "Vellumark engine, only the blocks under the stamp",
                  modes["stamped-blocks"], engine_outputs, expected=expected["stamped-blocks"]),
        Contender(f"{name}/drop", "`jpegtran -crop`, ImageMagick, `jpegtran -drop`", drop_command, drop_outputs),
        Contender(f"{name}/djpeg", "`djpeg | cjpeg` (no text)",
                  ["sh", "-c", f"djpeg {shlex.quote(str(picture))} | cjpeg -quality {QUALITY} "
                   f"> {shlex.quote(f'{out}/djpeg/{name}.jpg')}"],
                  [out / "djpeg" / f"{name}.jpg"]),
        Contender(f"{name}/im", "ImageMagick `convert … -annotate`",
                  [tools.convert, str(picture)] + tools.im_args(x, y) + [str(out / "im" / f"{name}.jpg")],
                  [out / "im" / f"{name}.jpg"]),
        Contender(f"{name}/gm", "GraphicsMagick `-draw text`",
                  ["gm", "convert", str(picture)] + tools.gm_args(x, y) + [str(out / "gm" / f"{name}.jpg")],
                  [out / "gm" / f"{name}.jpg"]),
        Contender(f"{name}/vips", "libvips text + composite2",
                  ["sh", "-c", shlex.join(tools.vips_text(text)) + " && " +
                   shlex.join(["vips", "composite2", str(picture), str(text), f"{out}/vips/{name}.jpg{save}"]) +
                   f" {place}"],
                  [out / "vips" / f"{name}.jpg"], env={"VIPS_WARNING": "1"}),
    ]


def startup_contenders(tools):
    """The command's start: --version, which loads every library the command
    links and reads nothing else."""
    return [Contender("version", "`vellumark-cli --version`", [tools.cli, "--version"], [], env=tools.cli_env)]


def batch_contenders(tools, folder, names, out, workers, cores):
    width, height = jpeg_header(folder / names[0])[:2]
    x, y = anchor(width, height)
    text = out / "batch-text.v"
    place, save = tools.vips_composite(x, y)
    stems = [n[:-4] for n in names]
    outputs = [folder / f"{s}_New.jpg" for s in stems]
    all_files = tools.driver_args() + ["--all", str(folder)]
    one_thread = reference_digests(tools.driver_args() + ["--workers", "1", "--all", str(folder)], outputs)
    engine = []
    for n in workers:
        engine.append(Contender(f"engine{n}", "Vellumark `StampRun`, one thread" if n == 1 else
                                f"Vellumark `StampRun`, {n} workers",
                                tools.driver_args() + ["--workers", str(n), "--all", str(folder)],
                                outputs, expected=one_thread))
    # Only the blocks under the stamp, on every core: against its own one-thread run.
    every = max(workers)
    blocks = tools.driver_args() + ["--reencode", "stamped-blocks"]
    engine.append(Contender(f"blocks{every}", f"Vellumark `StampRun`, only the blocks under the stamp, {every} workers",
                            blocks + ["--workers", str(every), "--all", str(folder)], outputs,
                            expected=reference_digests(blocks + ["--workers", "1", "--all", str(folder)], outputs)))
    for n in cores:
        engine.append(Contender(f"cores{n}", f"Vellumark `StampRun` on {n} processors (`taskset`), "
                                "its own worker count", ["taskset", "-c", f"0-{n - 1}"] + all_files,
                                outputs, expected=one_thread))
    # The command over the folder, on every core and pinned as above; then
    # GNU parallel handing out one process per photo of the command.
    engine.append(Contender("cli", "`vellumark-cli` over the folder, every core", tools.cli_args() + [str(folder)],
                            outputs, env=tools.cli_env, expected=one_thread))
    for n in cores:
        engine.append(Contender(f"clicores{n}", f"`vellumark-cli` over the folder on {n} processors (`taskset`)",
                                ["taskset", "-c", f"0-{n - 1}"] + tools.cli_args() + [str(folder)], outputs,
                                env=tools.cli_env, expected=one_thread))
    engine.append(Contender("parallelcli", "`parallel` + `vellumark-cli`, a process a photo",
                            tools.parallel + tools.cli_args() + ["{}", ":::"] + names, outputs, folder,
                            tools.parallel_env, expected=one_thread))
    loop = (shlex.join(tools.vips_text(text)) + " && for f in " + " ".join(names) + "; do vips composite2 \"$f\" " +
            shlex.quote(str(text)) + f" {shlex.quote(str(out))}/vips/\"$f\"'{save}' {place} || exit 1; done")
    cpus = os.cpu_count() or 1
    return [
        Contender("bare", f"{len(names)} bare round trips in one process",
                  [tools.bare, str(out / "bare")] + names, [out / "bare" / f"{s}_New.jpg" for s in stems], folder),
        Contender("parallel", f"GNU `parallel` over {cpus} processors, a bare round trip per file",
                  ["parallel", "--will-cite", "-j", str(cpus), tools.bare, str(out / "parallel"), "{}", ":::"]
                  + names, [out / "parallel" / f"{s}_New.jpg" for s in stems], folder),
    ] + engine + [
        Contender("mogrify", "ImageMagick `mogrify`",
                  ["mogrify", "-path", str(out / "im")] + tools.im_args(x, y) + names,
                  [out / "im" / n for n in names], folder),
        Contender("gm", "GraphicsMagick `gm mogrify`",
                  ["gm", "mogrify", "-output-directory", str(out / "gm")] + tools.gm_args(x, y) + names,
                  [out / "gm" / n for n in names], folder),
        Contender("vips", "libvips, a loop of `vips composite2`", ["sh", "-c", loop],
                  [out / "vips" / n for n in names], folder, {"VIPS_WARNING": "1"}),
    ]


def window_figures(build, picture, runs):
    """bench/window_start_bench.sh on the built program: the medians and
    ranges of its four figures for this picture."""
    script = Path(__file__).resolve().parent.parent / "window_start_bench.sh"
    printed = subprocess.run(["bash", str(script), str(picture), str(runs), str(build / "ui/vellumark")],
                             capture_output=True, text=True, check=True).stdout.strip().splitlines()[-1]
    found = re.search(r"window shown (\d+) ms \((\d+)–(\d+)\), click to file (\d+) ms \((\d+)–(\d+)\), "
                      r"start to file (\d+) ms \((\d+)–(\d+)\), peak (\d+) KiB \((\d+)–(\d+)\)", printed)
    if not found:
        raise RuntimeError(f"window_start_bench.sh printed: {printed}")
    v = [int(g) for g in found.groups()]
    return {"shown_ms": v[0:3], "click_ms": v[3:6], "start_ms": v[6:9], "peak_kib": v[9:12],
            "size": list(jpeg_header(picture)[:2])}


def warm(paths):
    """Reads every input once, so the page cache holds them alike for all."""
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass


def quote(word):
    """Shell quoting that reads well in a table: single quotes where they do,
    double quotes around a word that holds single quotes."""
    if word and all(ch.isalnum() or ch in "@%+=:,./_-…" for ch in word):
        return word
    if "'" not in word:
        return f"'{word}'"
    return '"' + "".join("\\" + ch if ch in '\\"$`' else ch for ch in word) + '"'


def show(contenders, paths, names):
    """The command lines as the report prints them: the folders as $WORK and
    $BUILD, a batch's file names as a range, the script of sh -c as it is."""
    listed = f"{names[0]} … {names[-1]}"

    def words(command):
        out, i = [], 0
        while i < len(command):
            if command[i:i + len(names)] == names:
                out.append(listed)
                i += len(names)
            else:
                out.append(command[i].replace(" ".join(names), listed))
                i += 1
        return out

    for c in contenders:
        w = words(c.command)
        text = w[2] if w[:2] == ["sh", "-c"] else " ".join(x if x == listed else quote(x) for x in w)
        for path, name in paths.items():
            text = text.replace(str(path), name)
        c.shown = text


def rounds_of(contenders, rounds, scratch, results, log):
    for r in range(rounds):
        # Each round starts with another contender, so none always runs first.
        order = contenders[r % len(contenders):] + contenders[:r % len(contenders)]
        for c in order:
            seconds, peak, cpu = run_once(c, scratch)
            if r == 0 and c.outputs:
                check_jpeg(c.outputs[0])
                check_identical(c)
            remove_outputs(c)
            results.setdefault(c.key, {"label": c.label, "command": c.shown, "seconds": [], "peak_kb": [],
                                       "cpu_seconds": []})
            results[c.key]["seconds"].append(seconds)
            results[c.key]["peak_kb"].append(peak)
            results[c.key]["cpu_seconds"].append(cpu)
        log(f"round {r + 1}/{rounds} done")


def machine(convert):
    model = next((line.split(":", 1)[1].strip() for line in Path("/proc/cpuinfo").read_text().splitlines()
                  if line.startswith("model name")), platform.processor())
    mem_kb = next(int(line.split()[1]) for line in Path("/proc/meminfo").read_text().splitlines()
                  if line.startswith("MemTotal"))

    def version(cmd):
        try:
            return subprocess.run(cmd, capture_output=True, text=True).stdout.splitlines()[0].strip()
        except (OSError, IndexError):
            return "?"

    def number(line):
        found = re.search(r"\d+\.\d+[\w.-]*", line)
        return found.group(0) if found else line

    def package(name):
        return version(["dpkg-query", "-W", "-f", "${Version}\n", name])

    return {
        "cpus": os.cpu_count(), "cpu_model": model, "memory_gib": round(mem_kb / 1048576, 1),
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "tools": {
            "libjpeg-turbo": package("libjpeg62-turbo"),
            "ImageMagick": number(version([convert, "-version"])),
            "GraphicsMagick": number(version(["gm", "version"])),
            "libvips": number(version(["vips", "--version"])),
        },
    }


def shared_libraries(program):
    """How many shared libraries the dynamic loader maps for program, itself
    not counted."""
    listed = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    return sum(1 for line in listed.splitlines() if "=>" in line and "linux-vdso" not in line)


def listing_figures(path):
    """The listing benchmark's figures: milliseconds per listing of 10,000 and
    100,000 files, camera names and names in four scripts."""
    run = next(b for b in json.loads(path.read_text())["benchmarks"] if b["name"].startswith("BM_ListingScaling"))
    return {key: run[key] for key in ("ms_10k", "ms_100k", "ms_scripts_10k", "ms_scripts_100k",
                                       "per_file_100k_vs_1k", "vs_readdir_10k", "vs_readdir_100k")}


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--work", type=Path, required=True)
    parser.add_argument("--rounds", type=int, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--listing", type=Path, help="listing_bench's JSON output, whose figures go on the page")
    args = parser.parse_args()
    work = args.work.resolve()
    pictures, folder = work / "pictures", work / "batch"
    out, scratch = work / "out", work / "scratch"
    shutil.rmtree(out, ignore_errors=True)
    shutil.rmtree(scratch, ignore_errors=True)
    for sub in ("bare", "parallel", "djpeg", "drop", "im", "gm", "vips"):
        (out / sub).mkdir(parents=True)
    scratch.mkdir()
    # Outputs a stopped run left are no pictures to stamp.
    for stale in folder.glob("*_New.jpg"):
        stale.unlink()
    names = sorted(p.name for p in folder.glob("p*.jpg"))

    def log(message):
        print(f"  {message}", flush=True)

    tools = Tools(args.build.resolve(), scratch)
    workers, cores = worker_counts(), pinned_cores()
    libraries = {name: shared_libraries(path)
                 for name, path in (("bare", tools.bare), ("engine", tools.driver), ("cli", tools.cli))}
    result = {"machine": machine(tools.convert), "rounds": args.rounds, "text": TEXT, "pixels": PIXELS,
              "font": tools.font, "workers": workers, "cores": cores,
              "libraries": libraries, "one": {},
              "batch": {"files": len(names), "size": jpeg_header(folder / names[0])[:2], "runs": {}}}

    warm([pictures / f"{key}.jpg" for key in PICTURES] + [folder / n for n in names])
    start = time.monotonic()
    print(f"One stamp, {args.rounds} rounds:", flush=True)
    # One round covers every size, so a slow spell of the machine falls on all.
    contenders = []
    for key in PICTURES:
        width, height = jpeg_header(pictures / f"{key}.jpg")[:2]
        result["one"][key] = {"size": [width, height], "runs": {}}
        contenders += one_stamp_contenders(tools, pictures / f"{key}.jpg", width, height, out)
    shown_paths = {work: "$WORK", args.build.resolve(): "$BUILD"}
    show(contenders, shown_paths, names)
    flat = {}
    rounds_of(contenders, args.rounds, scratch, flat, log)
    for full, runs in flat.items():
        key, contender = full.split("/")
        result["one"][key]["runs"][contender] = runs

    print(f"Start-up, {args.rounds} rounds:", flush=True)
    startup = startup_contenders(tools)
    show(startup, shown_paths, names)
    result["startup"] = {}
    rounds_of(startup, args.rounds, scratch, result["startup"], log)

    print(f"Batch of {len(names)} files, {args.rounds} rounds:", flush=True)
    batch = batch_contenders(tools, folder, names, out, workers, cores)
    show(batch, shown_paths, names)
    rounds_of(batch, args.rounds, scratch, result["batch"]["runs"], log)
    for stale in folder.glob("*_New.jpg"):
        stale.unlink()

    print(f"The window, {args.rounds} runs of each photo:", flush=True)
    result["window"] = {}
    for key in WINDOW_PICTURES:
        result["window"][key] = window_figures(args.build.resolve(), pictures / f"{key}.jpg", args.rounds)
        log(f"{key}: {result['window'][key]}")
    result["minutes"] = round((time.monotonic() - start) / 60, 1)
    if args.listing:
        result["listing"] = listing_figures(args.listing)
    args.output.write_text(json.dumps(result, indent=1))


if __name__ == "__main__":
    try:
        main()
    except (RuntimeError, subprocess.CalledProcessError) as e:
        sys.exit(f"measure.py: {e}")
