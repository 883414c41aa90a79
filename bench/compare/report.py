#!/usr/bin/env python3
"""Turns the runs that measure.py recorded into docs/PERFORMANCE.md and its two
plots. The first round is dropped (it warms the caches and checks the
outputs); every time figure is the median over the other rounds of the ratio
to the bare round trip of the same round, and peak memory is the median peak
over W x H x 3 bytes."""

import argparse
import json
import statistics
import subprocess
import tempfile
from pathlib import Path

PEERS = ("im", "gm", "vips")
BATCH_PEERS = ("mogrify", "gm", "vips")
ONE_ROWS = ("bare", "engine", "djpeg", "im", "gm", "vips")
# The aims of the performance work, as ratios to the bare round trip.
ONE_TARGET = {"2mp": 1.15, "12mp": 1.05, "24mp": 1.05}
MEMORY_TARGET = 1.3
WORKER_TARGET = {2: 0.70, 4: 0.35, 15: 0.15}


def cell(text):
    """Text for a table cell: a pipe would end the cell."""
    return text.replace("|", "\\|")


def kept(values):
    return values[1:] if len(values) > 1 else values


def ratio(runs, key):
    """Median over the kept rounds of key's time ÷ the bare time of that round."""
    return statistics.median(a / b for a, b in zip(kept(runs[key]["seconds"]), kept(runs["bare"]["seconds"])))


def spread(runs, key):
    values = [a / b for a, b in zip(kept(runs[key]["seconds"]), kept(runs["bare"]["seconds"]))]
    return min(values), max(values)


def seconds(runs, key):
    return statistics.median(kept(runs[key]["seconds"]))


def memory(runs, key, width, height):
    return statistics.median(kept(runs[key]["peak_kb"])) * 1024 / (width * height * 3)


def megapixels(size):
    return size[0] * size[1] / 1e6


def verdict(value, limit):
    if value <= limit:
        return "met"
    return f"missed by {100 * (value / limit - 1):.0f} %"


def one_stamp_tables(one):
    sizes = list(one)
    head = " | ".join(f"{megapixels(one[k]['size']):.0f} MP" for k in sizes)
    mem_head = " / ".join(f"{megapixels(one[k]['size']):.0f}" for k in sizes)
    lines = [f"| | {head} | peak memory ÷ W×H×3 ({mem_head} MP) |", "|---" * (len(sizes) + 2) + "|"]
    for row in ONE_ROWS:
        label = cell(one[sizes[0]]["runs"][row]["label"])
        times = " | ".join(f"{ratio(one[k]['runs'], row):.2f}" for k in sizes)
        mems = " / ".join(f"{memory(one[k]['runs'], row, *one[k]['size']):.2f}" for k in sizes)
        lines.append(f"| {label} | {times} | {mems} |")
    lines += ["", "Median wall time in milliseconds, and the lowest and highest ratio of the rounds:", "",
              f"| | {head} |", "|---" * (len(sizes) + 1) + "|"]
    for row in ONE_ROWS:
        cells = []
        for k in sizes:
            low, high = spread(one[k]["runs"], row)
            cells.append(f"{1000 * seconds(one[k]['runs'], row):.0f} ({low:.2f}–{high:.2f})")
        lines.append(f"| {cell(one[sizes[0]]['runs'][row]['label'])} | {' | '.join(cells)} |")
    return lines


def batch_rows(runs):
    """The bare reference, the engine by worker count, then the peers."""
    engines = sorted((k for k in runs if k.startswith("engine")), key=lambda k: int(k[len("engine"):]))
    return ["bare"] + engines + [k for k in BATCH_PEERS if k in runs]


def batch_table(batch):
    runs, size = batch["runs"], batch["size"]
    lines = [f"| | time ÷ {batch['files']} bare round trips | median seconds | files per second | "
             "peak memory ÷ W×H×3 |", "|---|---|---|---|---|"]
    for key in batch_rows(runs):
        run = runs[key]
        lines.append(f"| {cell(run['label'])} | {ratio(runs, key):.2f} | {seconds(runs, key):.2f} | "
                     f"{batch['files'] / seconds(runs, key):.0f} | {memory(runs, key, *size):.2f} |")
    return lines


def targets_table(result):
    one, batch = result["one"], result["batch"]
    lines = ["| target | measured | |", "|---|---|---|"]
    for key, limit in ONE_TARGET.items():
        value = ratio(one[key]["runs"], "engine")
        lines.append(f"| one stamp at {megapixels(one[key]['size']):.0f} MP ≤ {limit:.2f}× the bare round trip "
                     f"| {value:.2f} | {verdict(value, limit)} |")
    for key in ("12mp", "24mp"):
        value = memory(one[key]["runs"], "engine", *one[key]["size"])
        lines.append(f"| peak memory at {megapixels(one[key]['size']):.0f} MP ≤ {MEMORY_TARGET}× W×H×3 "
                     f"| {value:.2f} | {verdict(value, MEMORY_TARGET)} |")
    cpus = result["machine"]["cpus"]
    for workers, limit in WORKER_TARGET.items():
        # The last aim is for every core of a 15-core machine, or more.
        shown = max(cpus, workers) if workers == 15 else workers
        label = f"{batch['files']} × 2 MP with {shown} workers ≤ {limit:.2f}× {batch['files']} one-thread " \
                "bare round trips"
        key = f"engine{shown}"
        if key in batch["runs"]:
            value = ratio(batch["runs"], key)
            lines.append(f"| {label} | {value:.2f} | {verdict(value, limit)} |")
        elif shown > cpus:
            lines.append(f"| {label} | — | not measured: this machine has {cpus} processors |")
        else:
            lines.append(f"| {label} | — | not measured: the engine's driver does not take {shown} workers |")
    behind = []
    for key in one:
        engine = ratio(one[key]["runs"], "engine")
        behind += [f"{one[key]['runs'][p]['label']} at {megapixels(one[key]['size']):.0f} MP "
                   f"({ratio(one[key]['runs'], p):.2f})" for p in PEERS if ratio(one[key]["runs"], p) <= engine]
    fastest = min(ratio(batch["runs"], k) for k in batch["runs"] if k.startswith("engine"))
    behind += [f"{batch['runs'][p]['label']} ({ratio(batch['runs'], p):.2f})"
               for p in BATCH_PEERS if ratio(batch["runs"], p) <= fastest]
    lines.append("| ahead of every peer (ImageMagick, GraphicsMagick, libvips) in time, in every column and in "
                 f"the batch | {'yes' if not behind else 'behind ' + ', '.join(behind)} | "
                 f"{'met' if not behind else 'missed'} |")
    return lines


def gnuplot(script, folder):
    subprocess.run(["gnuplot"], input=script, text=True, check=True, cwd=folder)


def plot_one_stamp(one, png, scratch):
    sizes = list(one)
    rows = list(ONE_ROWS)
    with open(scratch / "one.dat", "w") as f:
        for k in sizes:
            f.write(f"{megapixels(one[k]['size']):.2f} " +
                    " ".join(f"{ratio(one[k]['runs'], r):.4f}" for r in rows) + "\n")
    labels = [one[sizes[0]]["runs"][r]["label"].replace("`", "").replace('"', "") for r in rows]
    curves = ", ".join(f"'one.dat' using 1:{i + 2} with linespoints lw {4 if row == 'engine' else 2} pt 7 "
                       f"title \"{label}\"" for i, (row, label) in enumerate(zip(rows, labels)))
    gnuplot(f"""set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output '{png}'
set title "One stamp as a whole process, against the bare libjpeg-turbo round trip"
set xlabel "megapixels"
set ylabel "time ÷ bare round trip"
set xrange [0:26]
set yrange [0:*]
set key inside right top box opaque
set grid
plot {curves}
""", scratch)


def plot_workers(batch, cpus, png, scratch):
    runs = batch["runs"]
    bare = seconds(runs, "bare")
    with open(scratch / "engine.dat", "w") as f:
        for key in batch_rows(runs):
            if key.startswith("engine"):
                f.write(f"{key[len('engine'):]} {bare / seconds(runs, key):.4f}\n")
    with open(scratch / "target.dat", "w") as f:
        for workers, limit in WORKER_TARGET.items():
            f.write(f"{workers} {1 / limit:.4f}\n")
    peers = ", ".join(f"{bare / seconds(runs, p):.4f} with lines dt 2 lw 2 "
                      f"title \"{runs[p]['label'].replace('`', '')}\"" for p in BATCH_PEERS)
    gnuplot(f"""set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output '{png}'
set title "{batch['files']} × 2 MP through StampRun: speed against the number of workers"
set xlabel "workers"
set ylabel "speed ÷ {batch['files']} one-thread bare round trips"
set xrange [0:{max(cpus, *WORKER_TARGET) + 1}]
set yrange [0:*]
set key inside left top box opaque
set grid
plot 'engine.dat' using 1:2 with linespoints lw 4 pt 7 ps 1.5 title "Vellumark StampRun", \\
     'target.dat' using 1:2 with points pt 6 ps 2 lw 2 title "aim", \\
     1 with lines lw 1 lc rgb "black" title "bare round trips, one thread", \\
     {peers}
""", scratch)


def document(result, one_png, workers_png, notes):
    m = result["machine"]
    tools = ", ".join(f"{name} {version}" for name, version in m["tools"].items())
    batch, cpus = result["batch"], m["cpus"]
    workers = ", ".join(str(w) for w in result["workers"])
    lines = [
        "# Performance",
        "",
        "Vellumark against a bare libjpeg-turbo round trip (read the file, decode at full size, encode at "
        "quality 90, write) and against the tools a photographer could stamp with instead, each timed as a "
        "whole process, as a user sees it. Written by `bench/compare/run.sh`; every figure on this page "
        "comes from the same run.",
        "",
        f"Measured {m['date']} on a shared machine, whose other load was not under control: {cpus} "
        f"processors ({m['cpu_model']}), {m['memory_gib']} GiB of memory; {tools}. "
        f"{result['rounds']} rounds, the first dropped; {result['minutes']} minutes.",
        "",
        "## One stamp",
        "",
        f"One photo in, one stamped photo out: the text \"{result['text']}\", {result['pixels']} pixels high "
        "(36 points at 96 dpi), DejaVu Sans, black, at the window's default place (5 % from the left edge, "
        "its top 5 % above the bottom edge), quality 90 with 4:2:0 chroma forced on every tool (ImageMagick, "
        "GraphicsMagick and libvips switch to 4:4:4 at quality 90 otherwise). Time as a ratio to the bare "
        "round trip of the same round, median over the rounds; peak memory (\"Maximum resident set size\" of "
        "`/usr/bin/time -v`, the largest process of a pipeline) as a ratio to the decoded picture, W×H×3 bytes.",
        "",
    ] + one_stamp_tables(result["one"]) + [
        "",
        f"![Time ratio against megapixels for every tool]({one_png})",
        "",
        "## A folder",
        "",
        f"{batch['files']} photos of {batch['size'][0]} × {batch['size'][1]} pixels (2 MP): the engine's "
        "\"Start\" over all files against the bare round trips one after another in one process and the "
        "peers' batch modes. Peak memory over W×H×3 of one photo.",
        "",
    ] + batch_table(batch) + [
        "",
        f"Worker counts the engine's driver accepts today: {workers}. The plot has a point for each; the "
        "open circles are the aims below.",
        "",
        f"![Batch speed against the number of workers]({workers_png})",
        "",
        "## Aims",
        "",
    ] + targets_table(result) + [
        "",
        "The listing aims (10,000 files within 30 ms, 100,000 within 200 ms) are measured by "
        "`build/bench/listing_bench`, which `make bench` runs before this comparison; they are not on this page.",
        "",
    ]
    if notes:
        lines += ["## Notes on the figures", "", notes.strip(), ""]
    lines += [
        "## What each contender runs",
        "",
        "Pictures (`bench/compare/make_pictures.sh`): the photographs of Debian's plasma-workspace-wallpapers, "
        "cut and scaled to 2 MP (1728 × 1152, one photo), tiled 2 × 2 from four photos for 12 MP "
        "(4248 × 2832) and 24 MP (6000 × 4000), and 200 files of 2 MP taking the eleven photos in turn; all "
        "encoded by `cjpeg -quality 90 -sample 2x2`. `$WORK` is the work folder (`build/bench-compare`), "
        "`$BUILD` the build folder; the batch commands run in `$WORK/batch`.",
        "",
        "| | one stamp (24 MP shown) | batch |",
        "|---|---|---|",
    ]
    one24 = result["one"][list(result["one"])[-1]]["runs"]
    for key in ONE_ROWS:
        match = {"engine": "engine1", "im": "mogrify"}.get(key, key)
        batch_cmd = batch["runs"][match]["command"] if match in batch["runs"] else ""
        lines.append(f"| {cell(one24[key]['label'])} | `{cell(one24[key]['command'])}` | "
                     + (f"`{cell(batch_cmd)}`" if batch_cmd else "") + " |")
    lines += [
        "",
        "`bare_roundtrip` and `stamp_driver` are built with the project (`bench/compare/`). The driver "
        "stamps through `StampEngine` as the \"Start\" button does, with a fixed set of choices and a desktop "
        "without a window; each run is a new process, so no engine, picture buffer or font is reused between "
        "runs. Before the first round every input is read once so that the page cache holds it for all "
        "contenders alike; outputs are removed before each run, and each run's outputs are checked (present; "
        "in the first round also quality 90 and 4:2:0). Each round runs every contender once, each round "
        "starting with another one.",
        "",
        "## Running it again",
        "",
        "    make bench                       # the Google Benchmark suites, then this comparison",
        "    bash bench/compare/run.sh build  # this comparison alone, on an existing build",
        "",
        "The first run installs the tools and the photographs from Debian (the bench group of "
        "`scripts/install-deps.sh`). `ROUNDS=n` sets the rounds (default 11); `QUICK=1` runs 3 rounds as a "
        "smoke check and writes its page into `build/bench-compare/` instead of `docs/`. Once the engine "
        "runs a folder on several workers, the driver's `UseWorkers` hands it the count; the comparison "
        "then measures every count the driver accepts and the worker plot fills in.",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("results", type=Path)
    parser.add_argument("--output", type=Path, required=True, help="folder for PERFORMANCE.md and the plots")
    parser.add_argument("--notes", type=Path)
    args = parser.parse_args()
    result = json.loads(args.results.read_text())
    out = args.output.resolve()
    out.mkdir(parents=True, exist_ok=True)
    one_png, workers_png = "performance-one-stamp.png", "performance-workers.png"
    with tempfile.TemporaryDirectory() as scratch:
        plot_one_stamp(result["one"], out / one_png, Path(scratch))
        plot_workers(result["batch"], result["machine"]["cpus"], out / workers_png, Path(scratch))
    notes = args.notes.read_text() if args.notes and args.notes.exists() else ""
    (out / "PERFORMANCE.md").write_text(document(result, one_png, workers_png, notes))


if __name__ == "__main__":
    main()
