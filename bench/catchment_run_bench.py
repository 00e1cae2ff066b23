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
main results for every catchment and once with text main results. Each run
reports the total time, the time per hydrotope-step and the peak resident
memory (from /usr/bin/time -v when present, else from getrusage of the
child). A third run, with binary results, has a channel reach below every
catchment (--reaches of the generator): it reports the time per
element-step (catchments and reaches) and what the reaches added per
reach-step over the binary run without them. Two further runs, with
binary results and no reaches, time a project of --reservoir-catchments
catchments (500) of one hydrotope each, without and with a reservoir below
every catchment (--reservoirs of the generator: 1,000 elements): they report
the time per element-step and what the reservoirs added per
reservoir-step. A last run takes that network with 3 substances carried by
an inflow element (--substances 3): it reports the time per element-step
and what the water quality added per element-step.

Usage:
    catchment_run_bench.py [--quelix build/release/quelix] [--work build/bench/catchments]
                           [--catchments 100] [--hydrotopes 20] [--steps 8760]
                           [--reservoir-catchments 500] [--sizes 10,100,400]
                           [--repetitions 5] [--scan-only]
"""

import argparse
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


def scan_sizes(a):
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
    a = ap.parse_args()
    if not os.access(a.quelix, os.X_OK):
        sys.exit("%s is missing: run make build" % a.quelix)
    status = scan_sizes(a)
    if a.scan_only:
        sys.exit(status)
    hydrotope_steps = a.catchments * a.hydrotopes * a.steps
    print("catchment run: %d catchments x %d hydrotopes x 3 layers, %d hourly steps = %.2f M hydrotope-steps"
          % (a.catchments, a.hydrotopes, a.steps, hydrotope_steps / 1e6))
    times = {}
    for label, flags in (("binary main results", ["--binary", "--no-reaches", "--no-reservoir"]),
                         ("text main results", ["--no-reaches", "--no-reservoir"]),
                         ("binary, reaches", ["--binary", "--reaches", "--no-reservoir"])):
        work = os.path.join(a.work, "reaches" if "--reaches" in flags else "binary" if "--binary" in flags else "text")
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_catchment_project.py"), work,
                        "--catchments", str(a.catchments), "--hydrotopes", str(a.hydrotopes),
                        "--steps", str(a.steps), "--no-soil", "--no-storage"] + flags, check=True)
        rc, seconds, peak = run_timed(os.path.abspath(a.quelix), work)
        end = ""
        try:
            with open(os.path.join(work, "Demo.SIMEND"), "rb") as f:
                end = f.read().decode("cp1252").strip()
        except OSError:
            end = "no end marker"
        times[label] = seconds
        print("%-20s total %8.2f s   %8.3f us per hydrotope-step   peak memory %8.1f MiB   stop code %d (%s)"
              % (label, seconds, seconds * 1e6 / hydrotope_steps, peak / 1024.0, rc, end))
        if "--reaches" in flags:
            element_steps = 2 * a.catchments * a.steps
            added = seconds - times["binary main results"]
            print("%-20s %8.3f us per element-step (%d catchments and %d reaches), %8.3f us per reach-step added"
                  % ("", seconds * 1e6 / element_steps, a.catchments, a.catchments,
                     added * 1e6 / (a.catchments * a.steps)))
        if rc != 0:
            status = 1
    n = a.reservoir_catchments
    for label, flags in (("catchments", ["--no-reservoir"]), ("reservoirs", ["--reservoirs"]),
                         ("3 substances", ["--reservoirs", "--substances", "3"])):
        work = os.path.join(a.work, "res-" + label.replace(" ", "-"))
        shutil.rmtree(work, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "make_catchment_project.py"), work,
                        "--catchments", str(n), "--hydrotopes", "1", "--steps", str(a.steps), "--no-soil",
                        "--no-storage", "--binary", "--no-reaches"] + flags, check=True)
        rc, seconds, peak = run_timed(os.path.abspath(a.quelix), work)
        elements = n * (2 if "--reservoirs" in flags else 1) + (1 if "--substances" in flags else 0)
        times["res-" + label] = seconds
        print("%-20s total %8.2f s   %8.3f us per element-step (%d elements)   peak memory %8.1f MiB   stop code %d"
              % ("binary, " + label, seconds, seconds * 1e6 / (elements * a.steps), elements, peak / 1024.0, rc))
        if "--substances" in flags:
            added = seconds - times["res-reservoirs"]
            print("%-20s %8.3f us per element-step added by the water quality" % ("", added * 1e6 / (elements * a.steps)))
        elif "--reservoirs" in flags:
            added = seconds - times["res-catchments"]
            print("%-20s %8.3f us per reservoir-step added" % ("", added * 1e6 / (n * a.steps)))
        if rc != 0:
            status = 1
    sys.exit(status)


if __name__ == "__main__":
    main()
