#!/usr/bin/env python3
"""Times whole runs of quelix on a generated catchment project.

First a scan over project sizes (--sizes, default 10, 100 and 400
catchments of --hydrotopes hydrotopes, binary main results of every
catchment): each size is run --repetitions times (default 5), the sizes
interleaved, and the median time per hydrotope-step and the largest peak
memory are reported; the rise from the small to the large projects is the
cost of the hydrotope records leaving the cache.

The project (scripts/make_catchment_project.py) has 100 catchments with 20
hydrotopes of three soil layers each and runs one year hourly, 8760 steps,
which is 17.52 million hydrotope-steps. It is run twice: once with binary
main results for every catchment and once with text main results, the
projects interleaved over --repetitions rounds. Each reports the median
total time, the time per hydrotope-step and the largest peak resident
memory (from /usr/bin/time -v when present, else from getrusage of the
child). A third run, with binary results, has a channel reach below every
catchment (--reaches of the generator): it reports the time per
element-step (catchments and reaches) and what the reaches added per
reach-step over the binary run without them. Two further runs, with
binary results and no reaches, time a project of --reservoir-catchments
catchments (500) of one hydrotope each, without and with a reservoir below
every catchment (--reservoirs of the generator: 1,000 elements): they report
the time per element-step and what the reservoirs added per
reservoir-step. A third project takes that network with 3 substances
carried by an inflow element (--substances 3): it reports the time per
element-step and what the water quality added per element-step and per
substance. The three projects are run --repetitions times, interleaved,
and their medians compared.

The set-up of --setup-catchments catchments (999) with a reservoir each is
timed on runs of two steps (median of --repetitions runs). With valgrind at
hand, callgrind counts the instructions of those runs at a quarter, a half
and all of the catchments: the instructions added per catchment in the
second step over those in the first show whether the set-up grows linearly
(1.0). It also counts the instructions of whole runs of 10 catchments x 20
hydrotopes over 48 and 96 hourly steps, alone, with a 5-section channel
below every catchment, with a reservoir below every catchment and with
those reservoirs and 3 substances: the difference of the two lengths is
the work per step, which gives the instructions per hydrotope-step, per
reach-step, per reservoir-step and per substance and element-step, counts
that the machine's load does not move.

With --json the figures are also written to a file, for bench/bench_table.py.

Usage:
    catchment_run_bench.py [--quelix build/release/quelix] [--work build/bench/catchments]
                           [--catchments 100] [--hydrotopes 20] [--steps 8760]
                           [--reservoir-catchments 500] [--sizes 10,100,400]
                           [--repetitions 5] [--scan-only] [--setup-catchments 999]
                           [--no-callgrind] [--json FILE]
"""

import argparse
import json
import re
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_timed(quelix, cwd):
    """(exit code, seconds, peak resident memory in KiB) of one run."""
    gnu_time = shutil.which("time", path="/usr/bin")
    log = os.path.join(cwd, "console.out")
    with open(log, "wb") as out:
        if gnu_time:
            cmd = [gnu_time, "-v", quelix]
        else:
            cmd = [quelix]
        t0 = time.perf_counter()
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        p = subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
        seconds = time.perf_counter() - t0
        after = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    peak = after if after > before else before
    if gnu_time:
        with open(log, "rb") as f:
            for line in f.read().decode("utf-8", "replace").splitlines():
                if "Maximum resident set size" in line:
                    peak = int(line.split(":")[1])
    return p.returncode, seconds, peak


def interleaved_runs(a, cases, works):
    """--repetitions rounds over the cases' projects, one run of each a round: the seconds of every run, the
    largest peak memory and the first stop code other than 0 of each case."""
    runs = {label: [] for label, _ in cases}
    peaks = {label: 0 for label, _ in cases}
    codes = {label: 0 for label, _ in cases}
    for _ in range(a.repetitions):
        for label, _ in cases:
            rc, seconds, peak = run_timed(os.path.abspath(a.quelix), works[label])
            runs[label].append(seconds)
            peaks[label] = max(peaks[label], peak)
            codes[label] = codes[label] or rc
    return runs, peaks, codes


def generate(work, args):
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_catchment_project.py"), work] + args,
                   check=True, stdout=subprocess.DEVNULL)


def setup_time(a, fig):
    """Median seconds of a run of two steps of --setup-catchments catchments with a reservoir each."""
    n = a.setup_catchments
    work = os.path.join(a.work, "setup-%d" % n)
    generate(work, ["--catchments", str(n), "--hydrotopes", "1", "--steps", "2", "--reservoirs", "--binary",
                    "--no-soil", "--no-storage", "--no-reaches", "--no-blz"])
    seconds = []
    status = 0
    for _ in range(a.repetitions):
        rc, t, _ = run_timed(os.path.abspath(a.quelix), work)
        seconds.append(t)
        status = status or (1 if rc != 0 else 0)
    med = statistics.median(seconds)
    print("set-up: %d catchments with a reservoir each, two steps   median %6.3f s   (runs %s)%s"
          % (n, med, ", ".join("%.3f" % t for t in seconds), "   FAILED" if status else ""))
    fig["setup_%d_reservoirs_s" % n] = med
    fig["setup_%d_reservoirs_s_note" % n] = "median of %d runs" % len(seconds)
    return status


def callgrind_ir(quelix, work):
    """Instructions of a whole run under callgrind, or None."""
    out = os.path.join(work, "callgrind.out")
    p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, quelix], cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    m = re.search(r"Collected\s*:\s*(\d+)", p.stderr.decode("utf-8", "replace"))
    return int(m.group(1)) if m and p.returncode == 0 else None


def setup_growth(a, fig):
    """Instructions of the set-up runs at a quarter, a half and all of --setup-catchments catchments with a
    reservoir each: the instructions added per catchment from the half to the whole over those from the quarter
    to the half, 1.0 when the set-up grows linearly, more when a part of it grows with the square."""
    n = a.setup_catchments
    sizes = (n // 4, n // 2, n)
    ir = {}
    for m in sizes:
        work = os.path.join(a.work, "setup-ir-%d" % m)
        generate(work, ["--catchments", str(m), "--hydrotopes", "1", "--steps", "2", "--reservoirs", "--binary",
                        "--no-soil", "--no-storage", "--no-reaches", "--no-blz"])
        ir[m] = callgrind_ir(os.path.abspath(a.quelix), work)
    if None in ir.values() or sizes[0] == sizes[1] or sizes[1] == sizes[2]:
        print("set-up growth: callgrind gave no count")
        return 1
    first = (ir[sizes[1]] - ir[sizes[0]]) / (sizes[1] - sizes[0])
    second = (ir[sizes[2]] - ir[sizes[1]]) / (sizes[2] - sizes[1])
    growth = second / first if first > 0 else float("inf")
    print("set-up growth (callgrind): %s catchments %s instructions; per catchment %.0f then %.0f: %.3f"
          % ("/".join(str(m) for m in sizes), "/".join("%.1f M" % (ir[m] / 1e6) for m in sizes), first, second,
             growth))
    fig["setup_instruction_growth"] = growth
    fig["setup_instruction_growth_note"] = "callgrind, %s catchments" % "/".join(str(m) for m in sizes)
    return 0


def callgrind_counts(a, fig):
    """Instructions per hydrotope-, reach- and reservoir-step from runs of two lengths."""
    catchments, hydrotopes, short, long_ = 10, 20, 48, 96
    base = ["--catchments", str(catchments), "--hydrotopes", str(hydrotopes), "--binary", "--no-soil",
            "--no-storage", "--no-blz"]
    ir = {}
    for label, flags in (("alone", ["--no-reaches", "--no-reservoir"]), ("channels", ["--reaches", "--channel-sections", "5", "--no-reservoir"]),
                         ("reservoirs", ["--no-reaches", "--reservoirs"]),
                         ("substances", ["--no-reaches", "--reservoirs", "--substances", "3"])):
        for steps in (short, long_):
            work = os.path.join(a.work, "callgrind-%s-%d" % (label, steps))
            generate(work, base + flags + ["--steps", str(steps)])
            ir[(label, steps)] = callgrind_ir(os.path.abspath(a.quelix), work)
    if any(v is None for v in ir.values()):
        print("callgrind: a run failed, no instruction counts")
        return 1
    steps = long_ - short
    per_step = {k: (ir[(k, long_)] - ir[(k, short)]) / steps
                for k in ("alone", "channels", "reservoirs", "substances")}
    hs = per_step["alone"] / (catchments * hydrotopes)
    reach = (per_step["channels"] - per_step["alone"]) / catchments
    res = (per_step["reservoirs"] - per_step["alone"]) / catchments
    # The substances' network: the reservoirs' one and the inflow element.
    subst = (per_step["substances"] - per_step["reservoirs"]) / (2 * catchments + 1) / 3
    note = "callgrind, steps %d to %d" % (short, long_)
    print("callgrind: %d catchments x %d hydrotopes, steps %d to %d: %8.0f instructions per hydrotope-step, "
          "%8.0f per reach-step (5 sections), %8.0f per reservoir-step" % (catchments, hydrotopes, short, long_,
                                                                        hs, reach, res))
    print("callgrind: %8.0f instructions added per substance and element-step (3 substances, reservoirs)" % subst)
    fig.update({"callgrind_ir_per_hydrotope_step": hs, "callgrind_ir_per_reach_step": reach,
                "callgrind_ir_per_reservoir_step": res, "callgrind_ir_per_substance_element_step": subst,
                "callgrind_ir_per_substance_element_step_note": note, "callgrind_ir_per_hydrotope_step_note": note,
                "callgrind_ir_per_reach_step_note": note, "callgrind_ir_per_reservoir_step_note": note})
    return 0


def scan_sizes(a, fig):
    """The size scan: median us per hydrotope-step of each size, runs interleaved."""
    sizes = [int(x) for x in a.sizes.split(",") if x.strip()]
    works = {}
    for n in sizes:
        work = os.path.join(a.work, "scan-%d" % n)
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_catchment_project.py"), work,
                        "--catchments", str(n), "--hydrotopes", str(a.hydrotopes), "--steps", str(a.steps),
                        "--no-soil", "--no-storage", "--binary", "--no-reaches", "--no-reservoir"], check=True)
        works[n] = work
    seconds = {n: [] for n in sizes}
    peaks = {n: 0 for n in sizes}
    failed = {n: 0 for n in sizes}
    status = 0
    for _ in range(a.repetitions):
        for n in sizes:
            rc, t, peak = run_timed(os.path.abspath(a.quelix), works[n])
            seconds[n].append(t)
            peaks[n] = max(peaks[n], peak)
            if rc != 0:
                failed[n] += 1
                status = 1
    print("size scan: %d hydrotopes x 3 layers per catchment, %d hourly steps, binary main results, "
          "median of %d interleaved runs" % (a.hydrotopes, a.steps, a.repetitions))
    for n in sizes:
        hs = n * a.hydrotopes * a.steps
        med = statistics.median(seconds[n])
        print("%5d catchments   median %8.2f s   %8.3f us per hydrotope-step   (runs %s)   peak memory %8.1f MiB"
              % (n, med, med * 1e6 / hs, ", ".join("%.3f" % (t * 1e6 / hs) for t in seconds[n]), peaks[n] / 1024.0)
              + ("   FAILED: %d of %d runs ended with a stop code, see %s" % (failed[n], a.repetitions, works[n])
                 if failed[n] else ""))
        fig["scan_us_per_hydrotope_step_%d" % n] = statistics.median(seconds[n]) * 1e6 / hs
    if len(sizes) >= 2:
        small, large = min(sizes), max(sizes)
        ratio = fig["scan_us_per_hydrotope_step_%d" % large] / fig["scan_us_per_hydrotope_step_%d" % small]
        print("size scan: %d over %d catchments, time per hydrotope-step %.2f" % (large, small, ratio))
        fig["scan_ratio_largest_to_smallest"] = ratio
        fig["scan_ratio_largest_to_smallest_note"] = "%d over %d catchments, medians of %d" % (large, small,
                                                                                              a.repetitions)
    return status


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--quelix", default=os.path.join(ROOT, "build", "release", "quelix"))
    ap.add_argument("--work", default=os.path.join(ROOT, "build", "bench", "catchments"))
    ap.add_argument("--catchments", type=int, default=100)
    ap.add_argument("--hydrotopes", type=int, default=20)
    ap.add_argument("--steps", type=int, default=8760)
    ap.add_argument("--reservoir-catchments", type=int, default=500)
    ap.add_argument("--sizes", default="10,100,400", help="catchment counts of the size scan")
    ap.add_argument("--repetitions", type=int, default=5, help="runs of each size in the scan")
    ap.add_argument("--scan-only", action="store_true", help="only the size scan")
    ap.add_argument("--setup-catchments", type=int, default=999, help="catchments of the set-up timing")
    ap.add_argument("--no-callgrind", action="store_true", help="no instruction counts")
    ap.add_argument("--json", help="write the figures to this file")
    a = ap.parse_args()
    if not os.access(a.quelix, os.X_OK):
        sys.exit("%s is missing: run make build" % a.quelix)
    fig = {}

    def done(code):
        if a.json:
            with open(a.json, "w", encoding="utf-8") as f:
                json.dump(fig, f, indent=1, sort_keys=True)
        sys.exit(code)

    status = scan_sizes(a, fig)
    if a.scan_only:
        done(status)
    status = setup_time(a, fig) or status
    if not a.no_callgrind and shutil.which("valgrind"):
        status = setup_growth(a, fig) or status
        status = callgrind_counts(a, fig) or status
    hydrotope_steps = a.catchments * a.hydrotopes * a.steps
    print("catchment run: %d catchments x %d hydrotopes x 3 layers, %d hourly steps = %.2f M hydrotope-steps"
          % (a.catchments, a.hydrotopes, a.steps, hydrotope_steps / 1e6))
    times = {}
    cases = (("binary main results", ["--binary", "--no-reaches", "--no-reservoir"]),
             ("text main results", ["--no-reaches", "--no-reservoir"]),
             ("binary, reaches", ["--binary", "--reaches", "--no-reservoir"]))
    works = {}
    for label, flags in cases:
        work = os.path.join(a.work, "reaches" if "--reaches" in flags else "binary" if "--binary" in flags else "text")
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_catchment_project.py"), work,
                        "--catchments", str(a.catchments), "--hydrotopes", str(a.hydrotopes),
                        "--steps", str(a.steps), "--no-soil", "--no-storage"] + flags, check=True)
        works[label] = work
    # The three projects interleaved, --repetitions rounds; medians.
    runs, peaks, codes = interleaved_runs(a, cases, works)
    for label, flags in cases:
        seconds = statistics.median(runs[label])
        rc = codes[label]
        peak = peaks[label]
        end = ""
        try:
            with open(os.path.join(works[label], "Demo.SIMEND"), "rb") as f:
                end = f.read().decode("cp1252").strip()
        except OSError:
            end = "no end marker"
        times[label] = seconds
        print("%-20s total %8.2f s   %8.3f us per hydrotope-step   peak memory %8.1f MiB   stop code %d (%s)"
              "   (median of %d interleaved runs: %s)"
              % (label, seconds, seconds * 1e6 / hydrotope_steps, peak / 1024.0, rc, end, len(runs[label]),
                 ", ".join("%.3f" % (t * 1e6 / hydrotope_steps) for t in runs[label])))
        if label == "binary main results":
            fig["binary_us_per_hydrotope_step"] = seconds * 1e6 / hydrotope_steps
            fig["binary_us_per_hydrotope_step_note"] = "median of %d interleaved runs" % len(runs[label])
            fig["binary_peak_mib"] = peak / 1024.0
            fig["binary_peak_mib_note"] = "largest of %d runs" % len(runs[label])
        if "--reaches" in flags:
            element_steps = 2 * a.catchments * a.steps
            added = seconds - times["binary main results"]
            print("%-20s %8.3f us per element-step (%d catchments and %d reaches), %8.3f us per reach-step added"
                  % ("", seconds * 1e6 / element_steps, a.catchments, a.catchments,
                     added * 1e6 / (a.catchments * a.steps)))
        if rc != 0:
            status = 1
    n = a.reservoir_catchments
    cases = (("catchments", ["--no-reservoir"]), ("reservoirs", ["--reservoirs"]),
             ("3 substances", ["--reservoirs", "--substances", "3"]))
    works = {}
    for label, flags in cases:
        work = os.path.join(a.work, "res-" + label.replace(" ", "-"))
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_catchment_project.py"), work,
                        "--catchments", str(n), "--hydrotopes", "1", "--steps", str(a.steps), "--no-soil",
                        "--no-storage", "--binary", "--no-reaches"] + flags, check=True)
        works[label] = work
    # The three networks interleaved, --repetitions rounds; medians.
    runs, peaks, codes = interleaved_runs(a, cases, works)
    for label, flags in cases:
        seconds = statistics.median(runs[label])
        rc = codes[label]
        elements = n * (2 if "--reservoirs" in flags else 1) + (1 if "--substances" in flags else 0)
        times["res-" + label] = seconds
        print("%-20s total %8.2f s   %8.3f us per element-step (%d elements)   peak memory %8.1f MiB   stop code %d"
              "   (median of %d interleaved runs: %s)"
              % ("binary, " + label, seconds, seconds * 1e6 / (elements * a.steps), elements, peaks[label] / 1024.0,
                 rc, len(runs[label]), ", ".join("%.2f" % t for t in runs[label])))
        if "--substances" in flags:
            added = seconds - times["res-reservoirs"]
            per = added * 1e6 / (elements * a.steps)
            print("%-20s %8.3f us per element-step added by the water quality, %8.3f per substance"
                  % ("", per, per / 3))
            fig["quality_us_per_substance_element_step"] = per / 3
            fig["quality_us_per_substance_element_step_note"] = "medians of %d interleaved runs" % len(runs[label])
        elif "--reservoirs" in flags:
            added = seconds - times["res-catchments"]
            print("%-20s %8.3f us per reservoir-step added" % ("", added * 1e6 / (n * a.steps)))
        if rc != 0:
            status = 1
    done(status)


if __name__ == "__main__":
    main()
