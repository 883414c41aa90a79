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
ONE_ROWS = ("bare", "engine", "cli", "resized", "original", "blocks", "drop", "djpeg", "im", "gm", "vips")
# The aims of the performance work, as ratios to the bare round trip.
ONE_TARGET = {"2mp": 1.10, "2mp-gray": 1.6, "12mp": 1.05, "24mp": 1.05}
CLI_ONE_TARGET = {"2mp": 1.05, "12mp": 1.02, "24mp": 1.02}
# The command resizing to a 2048-pixel long edge, against the bare round trip at full size.
RESIZED_TARGET = {"24mp": 0.60}
CLI_START_TARGET_MS = 10
# The command over the folder: on every core of a 15-core machine, and on 4.
CLI_BATCH_TARGET = {15: 0.13, 4: 0.32}
MEMORY_TARGET = 1.3
# Only the blocks under the stamp: one stamp, its peak memory at 24 MP, and
# the batch on every core of a 15-core machine.
BLOCKS_ONE_TARGET = {"2mp": 0.60, "12mp": 0.40, "24mp": 0.35}
BLOCKS_MEMORY_TARGET = 0.5
BLOCKS_BATCH_TARGET = 0.08
WORKER_TARGET = {2: 0.70, 4: 0.35, 15: 0.15}
# On every core: at most this share of GNU parallel running a bare round trip per file.
PARALLEL_TARGET = 0.75
# The window, opening one photo and clicking "Start" as soon as it shows:
# start to stamped file as a ratio to the bare round trip of the same
# picture, and its peak memory over W×H×3.
WINDOW_TARGET = {"2mp": 2.0, "24mp": 1.15}
WINDOW_MEMORY_TARGET = {"24mp": 1.5}
# One colour per tool on both plots, dark enough to read on white.
COLORS = {"bare": "#000000", "engine": "#0b5cad", "cli": "#c71585", "resized": "#e67e22", "original": "#1f9bcf",
          "blocks": "#16a085",
          "drop": "#5d6d7e", "djpeg": "#7f7f7f", "im": "#d35400", "gm": "#8e44ad",
          "vips": "#c0392b", "mogrify": "#d35400", "aim": "#009e73", "pinned": "#b7950b"}


def cell(text):
    """Text for a table cell: a pipe would end the cell."""
    return text.replace("|", "\\|")


def kept(values):
    return values[1:] if len(values) > 1 else values


def ratio(runs, key):
    """Median over the kept rounds of key's time ÷ the bare time of that round."""
    return statistics.median(a / b for a, b in zip(kept(runs[key]["seconds"]), kept(runs["bare"]["seconds"])))


def spread(runs, key):
    values = round_ratios(runs, key)
    return min(values), max(values)


def seconds(runs, key):
    return statistics.median(kept(runs[key]["seconds"]))


def memory(runs, key, width, height):
    return statistics.median(kept(runs[key]["peak_kb"])) * 1024 / (width * height * 3)


def peak_mib(runs, key):
    return statistics.median(kept(runs[key]["peak_kb"])) / 1024


def cpu_seconds(runs, key):
    """Median user + system time, or None for results without it."""
    values = kept(runs[key].get("cpu_seconds", []))
    return statistics.median(values) if values else None


def megapixels(size):
    return size[0] * size[1] / 1e6


def picture_name(one, key):
    """A column's name: its megapixels, and whether it is black and white."""
    return f"{megapixels(one[key]['size']):.0f} MP" + (" black-and-white" if key.endswith("-gray") else "")


def round_ratios(runs, key):
    return [a / b for a, b in zip(kept(runs[key]["seconds"]), kept(runs["bare"]["seconds"]))]


def verdict(value, limit, rounds=None):
    """Met or missed by the median; for a time aim also how many rounds were
    on the other side of the limit."""
    above = sum(1 for r in rounds or [] if r > limit)
    if value <= limit:
        return "met" + (f" ({above} of {len(rounds)} rounds above)" if above else "")
    text = f"missed by {100 * (value / limit - 1):.0f} %"
    return text + (f" ({len(rounds) - above} of {len(rounds)} rounds within)" if rounds and above < len(rounds)
                   else "")


def one_stamp_tables(one):
    sizes = list(one)
    head = " | ".join(picture_name(one, k) for k in sizes)
    mem_head = " / ".join(picture_name(one, k) for k in sizes)
    lines = [f"| | {head} | peak memory ÷ W×H×3 ({mem_head}) |", "|---" * (len(sizes) + 2) + "|"]
    # Results of an older measure.py lack the newer rows.
    rows = [row for row in ONE_ROWS if all(row in one[k]["runs"] for k in sizes)]
    for row in rows:
        label = cell(one[sizes[0]]["runs"][row]["label"])
        times = " | ".join(f"{ratio(one[k]['runs'], row):.2f}" for k in sizes)
        mems = " / ".join(f"{memory(one[k]['runs'], row, *one[k]['size']):.2f}" for k in sizes)
        lines.append(f"| {label} | {times} | {mems} |")
    lines += ["", "Median wall time in milliseconds, and the lowest and highest ratio of the rounds:", "",
              f"| | {head} |", "|---" * (len(sizes) + 1) + "|"]
    for row in rows:
        cells = []
        for k in sizes:
            low, high = spread(one[k]["runs"], row)
            cells.append(f"{1000 * seconds(one[k]['runs'], row):.0f} ({low:.2f}–{high:.2f})")
        lines.append(f"| {cell(one[sizes[0]]['runs'][row]['label'])} | {' | '.join(cells)} |")
    return lines


def startup_lines(result):
    """The command's start alone, as an absolute time."""
    run = result.get("startup", {}).get("version")
    if not run:
        return []
    values = [1000 * v for v in kept(run["seconds"])]
    return ["", f"`vellumark-cli --version`, which maps every library the command links and reads no photo: "
                f"{statistics.median(values):.1f} ms median, {min(values):.1f}–{max(values):.1f} ms over the "
                f"rounds; peak memory {peak_mib({'x': run}, 'x'):.1f} MiB."]


def numbered(runs, prefix):
    """The keys prefix1, prefix2, ... of runs in the order of their numbers."""
    return sorted((k for k in runs if k.startswith(prefix) and k[len(prefix):].isdigit()),
                  key=lambda k: int(k[len(prefix):]))


def batch_rows(runs):
    """The bare reference, the engine by worker count and on fewer
    processors, the command over the folder and under GNU parallel, then the
    peers."""
    command = [k for k in ["cli"] + numbered(runs, "clicores") + ["parallelcli"] if k in runs]
    return (["bare"] + [k for k in ("parallel",) if k in runs] + numbered(runs, "engine") + numbered(runs, "blocks")
            + numbered(runs, "cores") + command + [k for k in BATCH_PEERS if k in runs])


def batch_table(batch):
    runs, size = batch["runs"], batch["size"]
    lines = [f"| | time ÷ {batch['files']} bare round trips | lowest–highest | median seconds | files per second | "
             "CPU seconds (user + system) | peak memory ÷ W×H×3 |", "|---|---|---|---|---|---|---|"]
    for key in batch_rows(runs):
        run = runs[key]
        low, high = spread(runs, key)
        cpu = cpu_seconds(runs, key)
        lines.append(f"| {cell(run['label'])} | {ratio(runs, key):.2f} | {low:.2f}–{high:.2f} | "
                     f"{seconds(runs, key):.2f} | {batch['files'] / seconds(runs, key):.0f} | "
                     f"{'—' if cpu is None else f'{cpu:.2f}'} | {memory(runs, key, *size):.2f} |")
    return lines


LISTING_ROWS = (("10,000 files, camera names", "ms_10k"), ("10,000 files, names in four scripts", "ms_scripts_10k"),
                ("100,000 files, camera names", "ms_100k"),
                ("100,000 files, names in four scripts", "ms_scripts_100k"))


def listing_table(listing):
    lines = ["| folder | milliseconds per listing |", "|---|---|"]
    for label, key in LISTING_ROWS:
        if key in listing:
            lines.append(f"| {label} | {listing[key]:.1f} |")
    lines += ["", f"Per file, 100,000 files cost {listing['per_file_100k_vs_1k']:.2f}× what 1,000 do; a listing takes "
              f"{listing['vs_readdir_10k']:.1f}× a bare `readdir` pass over the same 10,000 names and "
              f"{listing['vs_readdir_100k']:.1f}× over 100,000."]
    return lines


def listing_slowest(listing, count):
    keys = [k for k in (f"ms_{count}", f"ms_scripts_{count}") if k in listing]
    return max(listing[k] for k in keys) if keys else None


def behind_peers(result):
    """The peers' rows where the engine is not ahead: each size of one stamp,
    and the batch against the engine on one thread."""
    one, batch = result["one"], result["batch"]
    behind = []
    for key in one:
        engine = ratio(one[key]["runs"], "engine")
        behind += [f"{one[key]['runs'][p]['label']} at {picture_name(one, key)} "
                   f"({ratio(one[key]['runs'], p):.2f})" for p in PEERS if ratio(one[key]["runs"], p) <= engine]
    engine = ratio(batch["runs"], "engine1")
    behind += [f"{batch['runs'][p]['label']} ({ratio(batch['runs'], p):.2f})"
               for p in BATCH_PEERS if ratio(batch["runs"], p) <= engine]
    return behind


def worker_aims(result):
    """(workers, limit, key) of the batch aims; the last is for every core of
    a 15-core machine, or more."""
    cpus = result["machine"]["cpus"]
    for workers, limit in WORKER_TARGET.items():
        shown = max(cpus, workers) if workers == 15 else workers
        yield shown, limit, f"engine{shown}"


def targets(result):
    """Every aim as (name, value, limit, the rounds' ratios of a time aim);
    value None when it could not be measured here."""
    one, batch = result["one"], result["batch"]
    rows = []
    for key, limit in ONE_TARGET.items():
        if key not in one:
            continue
        runs = one[key]["runs"]
        reference = "the one-component bare round trip" if key.endswith("-gray") else "the bare round trip"
        rows.append((f"one stamp at {picture_name(one, key)} ≤ {limit:.2f}× {reference}",
                     ratio(runs, "engine"), limit, round_ratios(runs, "engine")))
    for key, limit in CLI_ONE_TARGET.items():
        runs = one[key]["runs"]
        if "cli" in runs:
            rows.append((f"`vellumark-cli`, one stamp at {megapixels(one[key]['size']):.0f} MP ≤ {limit:.2f}× the "
                         "bare round trip", ratio(runs, "cli"), limit, round_ratios(runs, "cli")))
    for key, limit in RESIZED_TARGET.items():
        runs = one[key]["runs"]
        if "resized" in runs:
            rows.append((f"`vellumark-cli` resizing {megapixels(one[key]['size']):.0f} MP to a 2048-pixel long edge, "
                         f"one stamp ≤ {limit:.2f}× the bare round trip at full size", ratio(runs, "resized"), limit,
                         round_ratios(runs, "resized")))
    startup = result.get("startup", {}).get("version")
    if startup:
        rows.append((f"`vellumark-cli --version` ≤ {CLI_START_TARGET_MS} ms", 1000 * seconds({"x": startup}, "x"),
                     CLI_START_TARGET_MS, None))
    for key in ("12mp", "24mp"):
        rows.append((f"peak memory at {megapixels(one[key]['size']):.0f} MP ≤ {MEMORY_TARGET}× W×H×3",
                     memory(one[key]["runs"], "engine", *one[key]["size"]), MEMORY_TARGET, None))
    for key, limit in BLOCKS_ONE_TARGET.items():
        runs = one[key]["runs"]
        if "blocks" in runs:
            rows.append((f"only the blocks under the stamp, one stamp at {picture_name(one, key)} ≤ {limit:.2f}× "
                         "the bare round trip", ratio(runs, "blocks"), limit, round_ratios(runs, "blocks")))
    if "blocks" in one["24mp"]["runs"]:
        rows.append((f"only the blocks under the stamp, peak memory at 24 MP ≤ {BLOCKS_MEMORY_TARGET}× W×H×3",
                     memory(one["24mp"]["runs"], "blocks", *one["24mp"]["size"]), BLOCKS_MEMORY_TARGET, None))
    blocks = numbered(batch["runs"], "blocks")
    if blocks and int(blocks[-1][len("blocks"):]) >= 15:
        rows.append((f"{batch['files']} × 2 MP, only the blocks under the stamp, with {blocks[-1][len('blocks'):]} "
                     f"workers ≤ {BLOCKS_BATCH_TARGET:.2f}× {batch['files']} one-thread bare round trips",
                     ratio(batch["runs"], blocks[-1]), BLOCKS_BATCH_TARGET, round_ratios(batch["runs"], blocks[-1])))
    for workers, limit, key in worker_aims(result):
        name = f"{batch['files']} × 2 MP with {workers} workers ≤ {limit:.2f}× {batch['files']} one-thread bare " \
               "round trips"
        measured = key in batch["runs"]
        rows.append((name, ratio(batch["runs"], key) if measured else None, limit,
                     round_ratios(batch["runs"], key) if measured else None))
    cpus = result["machine"]["cpus"]
    for processors, limit in CLI_BATCH_TARGET.items():
        key = "cli" if processors >= cpus else f"clicores{processors}"
        where = f"on {processors} cores" if key == "cli" else f"pinned to {processors} processors"
        measured = key in batch["runs"] and (key != "cli" or cpus >= processors)
        rows.append((f"{batch['files']} × 2 MP by `vellumark-cli` {where} ≤ {limit:.2f}× {batch['files']} "
                     "one-thread bare round trips", ratio(batch["runs"], key) if measured else None, limit,
                     round_ratios(batch["runs"], key) if measured else None))
    runs = batch["runs"]
    every = max(numbered(runs, "engine"), key=lambda k: int(k[len("engine"):]), default=None)
    if every and "parallel" in runs:
        shares = [a / b for a, b in zip(kept(runs[every]["seconds"]), kept(runs["parallel"]["seconds"]))]
        rows.append((f"{batch['files']} × 2 MP with {every[len('engine'):]} workers ≤ {PARALLEL_TARGET:.2f}× "
                     f"{runs['parallel']['label']}", statistics.median(shares), PARALLEL_TARGET, shares))
        fewer = [k for k in numbered(runs, "engine") if k != every]
        if fewer:
            best = min(fewer, key=lambda k: seconds(runs, k))
            rows.append((f"{every[len('engine'):]} workers no slower than the fastest fewer "
                         f"({best[len('engine'):]} workers), time ÷ that time",
                         seconds(runs, every) / seconds(runs, best), 1.0, None))
    window = result.get("window", {})
    for key, limit in WINDOW_TARGET.items():
        if key in window and key in one:
            bare_ms = 1000 * seconds(one[key]["runs"], "bare")
            rows.append((f"the window, `vellumark PHOTO` and \"Start\" at once, {picture_name(one, key)}: start to "
                         f"stamped file ≤ {limit:.2f}× the bare round trip", window[key]["start_ms"][0] / bare_ms,
                         limit, None))
    for key, limit in WINDOW_MEMORY_TARGET.items():
        if key in window:
            w, h = window[key]["size"]
            rows.append((f"the window's peak memory after stamping {megapixels((w, h)):.0f} MP ≤ {limit}× W×H×3",
                         window[key]["peak_kib"][0] * 1024 / (w * h * 3), limit, None))
    listing = result.get("listing", {})
    for count, key, limit in ((10000, "10k", 30), (100000, "100k", 200)):
        value = listing_slowest(listing, key)
        rows.append((f"listing {count:,} files ≤ {limit} ms (the slower of camera names and names in four "
                     "scripts)", value, limit, None))
    return rows


def targets_table(result):
    cpus = result["machine"]["cpus"]
    lines = ["| aim | measured | |", "|---|---|---|"]
    for name, value, limit, rounds in targets(result):
        if value is None:
            why = (f"not measured: this machine has {cpus} processors"
                   if "workers" in name or "cores" in name or "processors" in name else "not measured")
            lines.append(f"| {name} | — | {why} |")
        else:
            shown = f"{value:.1f} ms" if "listing" in name or "--version" in name else f"{value:.2f}"
            lines.append(f"| {name} | {shown} | {verdict(value, limit, rounds)} |")
    behind = behind_peers(result)
    lines.append("| ahead of every peer (ImageMagick, GraphicsMagick, libvips) in time, at every size of one stamp "
                 f"and in the batch on one thread | {'yes' if not behind else 'behind ' + ', '.join(behind)} | "
                 f"{'met' if not behind else 'missed'} |")
    return lines


def missed_notes(result):
    """Why each missed aim is missed, from the figures of this run."""
    one, batch, m = result["one"], result["batch"], result["machine"]
    notes = []
    missed = {name: (value, limit) for name, value, limit, _ in targets(result)
              if value is not None and value > limit}
    # Sizes missed by the median or by some of the rounds.
    one_missed = [k for k, limit in ONE_TARGET.items()
                  if k in one and max(round_ratios(one[k]["runs"], "engine")) > limit]
    if one_missed:
        bare = {k: 1000 * seconds(one[k]["runs"], "bare") for k in one}
        extra = {k: 1000 * seconds(one[k]["runs"], "engine") - bare[k] for k in one}
        sizes = " and ".join(picture_name(one, k) for k in one_missed)
        medians_missed = [k for k in one_missed if ratio(one[k]["runs"], "engine") > ONE_TARGET[k]]
        status = ("Missed by the median." if medians_missed else
                  "Met by the median, but not in every round: the rounds spread widely on this machine.")
        libs = result.get("libraries", {})
        lib_text = (f"the driver maps {libs['engine']} shared libraries, the bare round trip {libs['bare']}"
                    if libs else "the driver maps many more shared libraries than the bare round trip")
        differences = ", ".join(f"{abs(extra[k]):.1f} ms {'more' if extra[k] >= 0 else 'less'} at "
                                f"{picture_name(one, k)}" for k in one)
        smallest = min(one, key=lambda k: one[k]["size"][0] * one[k]["size"][1])
        fixed = all(extra[k] <= extra[smallest] + 1 for k in one)
        notes.append(
            f"**One stamp at {sizes}.** {status} By the medians the engine's process takes {differences} than "
            "the bare round trip"
            + (f": no more on larger pictures than on the smallest, so a cost of the process rather than of the "
               f"picture, which weighs most where the round trip is shortest ({100 * extra[smallest] / bare[smallest]:.0f} % "
               f"of {bare[smallest]:.0f} ms)." if fixed else ".")
            + " The codec work is the bare round trip's (the photo decodes straight into the working image, "
            f"which is encoded without a copy). What the bare program does not do: {lib_text} (ICU for the "
            "names' order, HarfBuzz, FriBidi, FreeType, fontconfig and what they bring, GLib among them), and "
            "relocating them is paid at every start; fontconfig parses its configuration files before the first "
            "name resolves (a run has that done on a thread of its own, so it overlaps the decoding); the font "
            "file is opened and the text shaped; the folder is listed in the locale's order before and after "
            "the run, as the window does; and the engine's buffers are freed at its end. Each is part of what "
            "the program does for a user.")
    cli_missed = [k for k, limit in CLI_ONE_TARGET.items()
                  if "cli" in one[k]["runs"] and max(round_ratios(one[k]["runs"], "cli")) > limit]
    if cli_missed:
        by_median = [k for k in cli_missed if ratio(one[k]["runs"], "cli") > CLI_ONE_TARGET[k]]
        by_rounds = [k for k in cli_missed if k not in by_median]
        status = " ".join(part for part in (
            ("Missed by the median at " + " and ".join(picture_name(one, k) for k in by_median) + ".")
            if by_median else "",
            ("Met by the median at " + " and ".join(picture_name(one, k) for k in by_rounds) +
             ", but not in every round.") if by_rounds else "") if part)
        sizes = [k for k in one if "cli" in one[k]["runs"]]

        def more(k, other):
            extra = 1000 * (seconds(one[k]["runs"], "cli") - seconds(one[k]["runs"], other))
            return f"{abs(extra):.1f} ms {'more' if extra >= 0 else 'less'} at {picture_name(one, k)}"

        libs = result.get("libraries", {})
        lib_text = (f"it maps {libs['cli']} shared libraries, the bare round trip {libs['bare']}; "
                    if "cli" in libs else "")
        notes.append(
            "**`vellumark-cli`, one stamp.** " + status + " By the medians the command's process takes "
            + ", ".join(more(k, "bare") for k in sizes) + " than the bare round trip, and "
            + ", ".join(more(k, "engine") for k in sizes) + " than the engine's driver, which stamps with the "
            "same engine: the command adds reading the settings file and its flags, and the typeface list's "
            "rule, to what the engine does, which is within the rounds' spread. The rest is the engine's and "
            "that of a process that draws text, most of it the same at every size: " + lib_text + "each is "
            "mapped and its symbols bound at every start; fontconfig parses its configuration files (on a "
            "thread of its own, beside the decoding, and before the first drawing); the font file is opened "
            "and the text shaped; the folder is listed again at the end, as the window's run does.")
    for processors, limit in CLI_BATCH_TARGET.items():
        key = "cli" if processors >= m["cpus"] else f"clicores{processors}"
        runs = batch["runs"]
        if key not in runs or (key == "cli" and m["cpus"] < processors) or max(round_ratios(runs, key)) <= limit:
            continue
        status = ("Missed by the median" if ratio(runs, key) > limit else
                  "Met by the median, but not in every round")
        engine_key = f"engine{m['cpus']}" if key == "cli" else f"cores{processors}"
        against = (f"; the engine's driver on as many took {ratio(runs, engine_key):.2f}" if engine_key in runs
                   else "")
        notes.append(
            f"**`vellumark-cli` over the folder, {processors} {'cores' if key == 'cli' else 'processors'}.** "
            f"{status}: {ratio(runs, key):.2f} against {limit:.2f}, the rounds from "
            f"{min(round_ratios(runs, key)):.2f} to {max(round_ratios(runs, key)):.2f}{against}. The command "
            "runs the engine's parallel run; what it adds is its start, paid once for the folder.")
    for key in ("12mp", "24mp"):
        name = f"peak memory at {megapixels(one[key]['size']):.0f} MP ≤ {MEMORY_TARGET}× W×H×3"
        if name not in missed:
            continue
        runs, size = one[key]["runs"], one[key]["size"]
        picture = size[0] * size[1] * 3 / 1048576
        fixed = peak_mib(one["2mp"]["runs"], "engine") - peak_mib(one["2mp"]["runs"], "bare")
        notes.append(
            f"**Peak memory at {megapixels(size):.0f} MP.** The bare round trip itself peaks at "
            f"{memory(runs, 'bare', *size):.2f}× W×H×3: beside the picture it holds the file as read and the "
            f"encoded output. {MEMORY_TARGET}× leaves {(MEMORY_TARGET - 1) * picture:.1f} MiB beyond the "
            f"{picture:.1f} MiB picture for both and for the process itself. The engine holds one picture, the "
            "file and the output as the bare round trip does, and a resident set that the bare program lacks: "
            f"{fixed:.1f} MiB more at 2 MP and {peak_mib(runs, 'engine') - peak_mib(runs, 'bare'):.1f} MiB more "
            f"at {megapixels(size):.0f} MP (the shared libraries' pages, ICU's data, fontconfig's configuration "
            "and caches, the font). The aim holds at 24 MP, where the picture outweighs them.")
    cpu1 = cpu_seconds(batch["runs"], "engine1")
    for workers, limit, key in worker_aims(result):
        runs = batch["runs"]
        if key not in runs or max(round_ratios(runs, key)) <= limit:
            continue
        status = ("Missed by the median" if ratio(runs, key) > limit else
                  "Met by the median, but not in every round")
        cpu = cpu_seconds(runs, key)
        ideal = ratio(runs, "engine1") / workers
        cpu_text = (f" The run used {cpu:.2f} CPU-seconds against {cpu1:.2f} on one thread: the same work "
                    f"costs {cpu / cpu1:.2f}× as much spread over {workers} cores, which share the memory "
                    "bandwidth and the kernel's page tables (each file's picture is fresh memory, faulted in and "
                    "handed back)." if cpu and cpu1 else "")
        notes.append(
            f"**{workers} workers.** {status}: {ratio(runs, key):.2f} against {limit:.2f}, the rounds from "
            f"{min(round_ratios(runs, key)):.2f} to {max(round_ratios(runs, key)):.2f}; a perfect split of the "
            f"one-thread run over {workers} workers would be {ideal:.2f}.{cpu_text} The window's thread keeps "
            "every file's steps in order (option reads, drawing, the hand-over), and the start of the process, "
            "the listing and the re-list are not split at all; the shorter the run, the more a busy spell of "
            "the shared machine shows in it.")
    if "2mp-gray" in one and "2mp" in one and any("black-and-white" in name for name in missed):
        gray, colour = one["2mp-gray"]["runs"], one["2mp"]["runs"]
        extra = 1000 * (seconds(gray, "engine") - seconds(gray, "bare"))
        fixed = 1000 * (seconds(colour, "engine") - seconds(colour, "bare"))
        notes.append(
            f"**The black-and-white photo.** {ratio(gray, 'engine'):.2f} against {ONE_TARGET['2mp-gray']:.2f}: "
            f"the engine takes {extra:.1f} ms more than the one-component round trip, of which about "
            f"{fixed:.1f} ms is what every 2 MP stamp costs beyond its round trip (the colour column). The rest "
            "is the picture as the window holds it: the samples dithered to 236 levels, then encoded in colour, "
            "three components, where the one-component round trip decodes and encodes one.")
    window = result.get("window", {})
    for key, limit in WINDOW_TARGET.items():
        if key not in window or key not in one:
            continue
        w, bare_ms = window[key], 1000 * seconds(one[key]["runs"], "bare")
        if w["start_ms"][0] / bare_ms <= limit:
            continue
        notes.append(
            f"**The window at {picture_name(one, key)}.** {w['start_ms'][0]} ms from the start to the stamped "
            f"file against {bare_ms:.0f} ms for the bare round trip: {w['shown_ms'][0]} ms pass before the "
            "window is on the screen (the program and Qt start, the X connection, the fonts, the settings and "
            f"the folder's listing), and the click to the file takes {w['click_ms'][0]} ms. The photo is decoded "
            "once, after the window shows, and the run takes that picture.")
    for key, limit in WINDOW_MEMORY_TARGET.items():
        if key not in window:
            continue
        w = window[key]
        width, height = w["size"]
        picture = width * height * 3 / 1048576
        peak = w["peak_kib"][0] / 1024
        if peak / picture <= limit:
            continue
        small = min(window, key=lambda k: window[k]["size"][0] * window[k]["size"][1])
        sw, sh = window[small]["size"]
        base = window[small]["peak_kib"][0] / 1024 - sw * sh * 3 / 1048576
        notes.append(
            f"**The window's memory at {megapixels((width, height)):.0f} MP.** {peak:.0f} MiB against a "
            f"{picture:.1f} MiB picture. The window holds one picture; beside it, while the stamped photo is "
            "encoded, the encoded output (the file's bytes go before the encode, and of the output only its "
            "markers stay once it is written), and a resident set of its own that does not grow with the photo: "
            f"at {megapixels((sw, sh)):.0f} MP its peak less the picture is {base:.0f} MiB (Qt and its "
            "platform plugin, the fonts, ICU's data).")
    runs = batch["runs"]
    every = max(numbered(runs, "engine"), key=lambda k: int(k[len("engine"):]), default=None)
    if every and "parallel" in runs and any("GNU" in name for name in missed):
        notes.append(
            f"**Against GNU parallel.** {seconds(runs, every):.2f} s with {every[len('engine'):]} workers against "
            f"{seconds(runs, 'parallel'):.2f} s for `parallel`, the rounds from "
            f"{min(round_ratios(runs, every)):.2f} to {max(round_ratios(runs, every)):.2f} of the one-thread bare "
            "time: the window's thread does every file's steps in order, and on a machine other work keeps "
            "busy the workers wait for cores as the separate processes do.")
    blocks_missed = [k for k, limit in BLOCKS_ONE_TARGET.items()
                     if k in one and "blocks" in one[k]["runs"] and ratio(one[k]["runs"], "blocks") > limit]
    if blocks_missed:
        bare = {k: 1000 * seconds(one[k]["runs"], "bare") for k in blocks_missed}
        took = {k: 1000 * seconds(one[k]["runs"], "blocks") for k in blocks_missed}
        notes.append(
            "**Only the blocks under the stamp.** Missed by the median at "
            + " and ".join(f"{picture_name(one, k)} ({took[k]:.0f} ms against {bare[k]:.0f} ms)"
                           for k in blocks_missed)
            + ". Only the MCUs under the stamp are decoded and encoded, the rest of the file is copied, and the "
            "picture is never held whole; what is left is reading past every code of the scan once (a photo "
            "without restart markers gives no other way to find where the stamp's MCU rows start and where the "
            "last one ends, which the copy needs to the bit; for one photo the read is shared among the "
            "workers, in pieces that fall into step with the one true reading), and what every process of the engine pays whatever "
            "the photo's size: its libraries, fontconfig, the font, the listing, and an output written durably "
            "(the file and its folder synced) before it takes the name.")
    behind = behind_peers(result)
    if behind:
        notes.append("**Peers.** Behind " + ", ".join(behind) + ".")
    return notes


def window_table(result):
    one, window = result["one"], result["window"]
    lines = ["| photo | window shown, ms | click to file, ms | start to file, ms | start to file ÷ bare round trip "
             "| peak MiB | peak ÷ W×H×3 |", "|---|---|---|---|---|---|---|"]
    for key, w in window.items():
        width, height = w["size"]
        bare_ms = 1000 * seconds(one[key]["runs"], "bare") if key in one else None
        share = f"{w['start_ms'][0] / bare_ms:.2f}" if bare_ms else "—"

        def ms(f):
            return f"{f[0]} ({f[1]}–{f[2]})"
        lines.append(f"| {megapixels((width, height)):.0f} MP | {ms(w['shown_ms'])} | {ms(w['click_ms'])} | "
                     f"{ms(w['start_ms'])} | {share} | {w['peak_kib'][0] / 1024:.0f} | "
                     f"{w['peak_kib'][0] * 1024 / (width * height * 3):.2f} |")
    return lines


def gnuplot(script, folder):
    subprocess.run(["gnuplot"], input=script, text=True, check=True, cwd=folder)


def plot_one_stamp(one, png, scratch):
    # Megapixels along the axis: the black-and-white photo is a column of the tables only.
    one = {k: v for k, v in one.items() if not k.endswith("-gray")}
    sizes = list(one)
    rows = [row for row in ONE_ROWS if all(row in one[k]["runs"] for k in sizes)]
    with open(scratch / "one.dat", "w") as f:
        for k in sizes:
            f.write(f"{megapixels(one[k]['size']):.2f} " +
                    " ".join(f"{ratio(one[k]['runs'], r):.4f}" for r in rows) + "\n")
    labels = [one[sizes[0]]["runs"][r]["label"].replace("`", "").replace('"', "") for r in rows]
    curves = ", ".join(f"'one.dat' using 1:{i + 2} with linespoints lw {4 if row == 'engine' else 2} pt 7 "
                       f"lc rgb \"{COLORS[row]}\" title \"{label}\"" for i, (row, label) in enumerate(zip(rows, labels)))
    with open(scratch / "aim.dat", "w") as f:
        for k, limit in ONE_TARGET.items():
            if k in one:
                f.write(f"{megapixels(one[k]['size']):.2f} {limit}\n")
    curves += f", 'aim.dat' using 1:2 with points pt 6 ps 2 lw 2 lc rgb \"{COLORS['aim']}\" title \"aim\""
    gnuplot(f"""set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output '{png}'
set title "One stamp as a whole process, against the bare libjpeg-turbo round trip"
set xlabel "megapixels"
set ylabel "time ÷ bare round trip (logarithmic)"
set xrange [0:26]
# Ratios on a logarithmic scale, so that 1.05 and 1.15 stay apart from 1.
set logscale y
set yrange [0.7:*]
set ytics (0.8, 0.9, 1, 1.1, 1.2, 1.5, 2, 3, 4, 5, 6, 8)
set key inside right top box opaque
set grid
plot {curves}
""", scratch)


def plot_workers(batch, cpus, png, scratch):
    runs = batch["runs"]
    bare = seconds(runs, "bare")

    def points(name, prefix):
        with open(scratch / name, "w") as f:
            for key in numbered(runs, prefix):
                f.write(f"{key[len(prefix):]} {bare / seconds(runs, key):.4f}\n")

    points("engine.dat", "engine")
    points("cores.dat", "cores")
    with open(scratch / "target.dat", "w") as f:
        for workers, limit in WORKER_TARGET.items():
            f.write(f"{workers} {1 / limit:.4f}\n")
    pinned = (f"'cores.dat' using 1:2 with points pt 5 ps 1.5 lc rgb \"{COLORS['pinned']}\" "
              "title \"on that many processors (taskset)\", \\\n     " if numbered(runs, "cores") else "")
    peers = ", ".join(f"{bare / seconds(runs, p):.4f} with lines dt 2 lw 2 lc rgb \"{COLORS[p]}\" "
                      f"title \"{runs[p]['label'].replace('`', '')}\"" for p in BATCH_PEERS)
    gnuplot(f"""set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set output '{png}'
set title "{batch['files']} × 2 MP through StampRun: speed against the number of workers"
set xlabel "workers (processors for the squares)"
set ylabel "speed ÷ {batch['files']} one-thread bare round trips"
set xrange [0:{max(cpus, *WORKER_TARGET) + 1}]
set yrange [0:*]
# Below the curve's right half, above the peers' lines.
set key at graph 0.99, graph 0.6 right top box opaque
set grid
plot 'engine.dat' using 1:2 with linespoints lw 4 pt 7 ps 1.5 lc rgb "{COLORS['engine']}" title "Vellumark StampRun", \\
     {pinned}'target.dat' using 1:2 with points pt 6 ps 2 lw 2 lc rgb "{COLORS['aim']}" title "aim", \\
     1 with lines lw 1 lc rgb "black" title "bare round trips, one thread", \\
     {peers}
""", scratch)


OUTSIDE_INTRO = (
    "Each photo (2560 × 1600, as Debian ships it) stamped once in each way of encoding anew, with the "
    "comparison's stamp at 48 points, by `build/bench/compare/outside_stamp`: the pixels outside the stamp's "
    "ink that differ from the source's as a viewer shows both, the largest change of a sample there, the "
    "PSNR of the whole picture (the stamp included) against the source, and the output's size against the "
    "source's. With only the blocks under the stamp, the changed pixels lie in the stamp's own 16-pixel "
    "blocks and the pixel or two beyond them that the decoder's smoothing of the colour reaches; every "
    "other block of the file is the source's, coefficient for coefficient; a sequential source keeps its "
    "Huffman tables and the untouched MCUs' entropy code too. Every other output is written with the "
    "library's standard Huffman tables, as the default mode's is, so a source written with tables fitted "
    "to it comes out a few per cent larger."
)


def document(result, one_png, workers_png, notes, outside=""):
    m = result["machine"]
    tools = ", ".join(f"{name} {version}" for name, version in m["tools"].items())
    batch, cpus = result["batch"], m["cpus"]
    workers = ", ".join(str(w) for w in result["workers"])
    lines = [
        "# Performance",
        "",
        "Vellumark against the plain libjpeg-turbo round trip (a C program: read the file into memory from "
        "`malloc` that nothing fills first, decode at full size, encode at quality 90 into the library's "
        "memory destination, write; a one-component photo stays one component) and against the tools a photographer could stamp with instead, each timed as a "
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
        "`/usr/bin/time -v`, the largest process of a pipeline) as a ratio to the decoded picture, W×H×3 bytes. "
        "The engine runs with the window's worker count, as \"Start\" does; a run of one file keeps to the "
        "calling thread, but for the reading of its scan with only the blocks under the stamp.",
        "",
    ] + one_stamp_tables(result["one"]) + startup_lines(result) + [
        "",
        f"![Time ratio against megapixels for every tool]({one_png})",
        "",
        "## A folder",
        "",
        f"{batch['files']} photos of {batch['size'][0]} × {batch['size'][1]} pixels (2 MP): the engine's "
        "\"Start\" over all files against the bare round trips one after another in one process and the "
        "peers' batch modes (each on one thread); `vellumark-cli` over the folder, and GNU parallel running "
        "a process a photo, of the bare round trip and of `vellumark-cli`, as many at once as there are "
        "processors. The engine with 1 worker keeps the whole run on the calling "
        f"thread; with more, the workers read and decode ahead and encode and write behind it ({workers}). "
        + (f"The rows on {' and '.join(str(c) for c in result.get('cores', []))} processors pin the whole "
           "process with `taskset`, as on a smaller machine, and leave the engine its own count, one worker "
           "per processor it may run on. " if result.get("cores") else "")
        + "In the first round every output of every engine row is checked byte for byte against a one-thread "
        "run made before the rounds. Peak memory over W×H×3 of one photo.",
        "",
    ] + batch_table(batch) + [
        "",
        f"![Batch speed against the number of workers]({workers_png})",
        "",
    ]
    if result.get("window"):
        lines += ["## The window", "",
                  "The program as a user starts it on one photo, `vellumark PHOTO.jpg`, on a private X server "
                  "(`bench/window_start_bench.sh`), with \"Start\" clicked as soon as the window shows: from the "
                  "program's start to its window on the screen, from the click to the stamped file, from the "
                  "start to the stamped file, and the program's peak memory (its resident set, the window closed "
                  "after the file). Medians, lowest and highest in brackets; the start to the file also as a "
                  "ratio to the bare round trip of the same photo above.", ""] + window_table(result) + [""]
    if "listing" in result:
        lines += [
            "## Listing a folder",
            "",
            "Reading a folder of empty `*.jpg` files into the list in the en_US order that the window shows "
            "(Unicode-aware: case and accents folded, then collated), inside the process, by "
            "`build/bench/listing_bench` (`BM_ListingScaling`, run by `make bench` just before this "
            "comparison): camera names (`IMG_…`) and names in four scripts (`Фото_…`, `Été_…`, `Ωραία_…`, "
            "`写真_…`), which take the slower way through folding and collation.",
            "",
        ] + listing_table(result["listing"]) + [""]
    lines += ["## Aims", ""] + targets_table(result) + [""]
    why = missed_notes(result)
    if why:
        lines += ["### Where an aim is missed or met only by the median, and why", ""]
        for paragraph in why:
            lines += [paragraph, ""]
    if outside:
        lines += ["## What changes outside the stamp", "", OUTSIDE_INTRO, "", outside.strip(), ""]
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
    for key in ("parallel", "parallelcli"):
        if key in batch["runs"]:
            lines.append(f"| {cell(batch['runs'][key]['label'])} |  | `{cell(batch['runs'][key]['command'])}` |")
    lines += [
        "",
        "The other engine rows of the batch differ only in `--workers N`, or run the command without it under "
        "`taskset -c 0-(N-1)`; `vellumark-cli` runs with a settings folder of its own that holds no file, as "
        "at a first start, so that the flags give every choice.",
        "",
        "`bare_roundtrip` and `stamp_driver` are built with the project (`bench/compare/`). The driver "
        "stamps through `StampEngine` as the \"Start\" button does, with a fixed set of choices and a desktop "
        "without a window; each run is a new process, so no engine, picture buffer or font is reused between "
        "runs. Every run is timed around `/usr/bin/time -v`, whose own start is in every contender's time "
        "alike and so pulls the ratios of the shortest runs a little towards 1. Before the first round every "
        "input is read once so that the page cache holds it for all "
        "contenders alike; outputs are removed before each run, and each run's outputs are checked (present; "
        "in the first round also quality 90 and 4:2:0, and the engine's outputs byte for byte against its "
        "one-thread run). Each round runs every contender once, each round "
        "starting with another one.",
        "",
        "## Running it again",
        "",
        "    make bench                       # the Google Benchmark suites, then this comparison",
        "    bash bench/compare/run.sh build  # this comparison alone, on an existing build",
        "",
        "The first run installs the tools and the photographs from Debian (the bench group of "
        "`scripts/install-deps.sh`). `ROUNDS=n` sets the rounds (default 11); `QUICK=1` runs 3 rounds as a "
        "smoke check and writes its page into `build/bench-compare/` instead of `docs/`. The machine is "
        "shared and noisy: compare two pages by their ratios, never by their times.",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("results", type=Path)
    parser.add_argument("--output", type=Path, required=True, help="folder for PERFORMANCE.md and the plots")
    parser.add_argument("--notes", type=Path)
    parser.add_argument("--outside", type=Path, help="the table of outside_stamp")
    args = parser.parse_args()
    result = json.loads(args.results.read_text())
    out = args.output.resolve()
    out.mkdir(parents=True, exist_ok=True)
    one_png, workers_png = "performance-one-stamp.png", "performance-workers.png"
    with tempfile.TemporaryDirectory() as scratch:
        plot_one_stamp(result["one"], out / one_png, Path(scratch))
        plot_workers(result["batch"], result["machine"]["cpus"], out / workers_png, Path(scratch))
    notes = args.notes.read_text() if args.notes and args.notes.exists() else ""
    outside = args.outside.read_text() if args.outside and args.outside.exists() else ""
    (out / "PERFORMANCE.md").write_text(document(result, one_png, workers_png, notes, outside))


if __name__ == "__main__":
    main()
