#!/usr/bin/python3
"""Times the statistics jobs MOMENT and PERCENTILE against numpy on 1 M hourly values.

The quelix side is the case BM_MOMENT_PERCENTILE_1M_hourly of
bench_statistics_jobs_bench: MOMENT (sum, mean, standard deviation,
variance, coefficient of variation, skewness, minimum, maximum) and then
PERCENTILE (the levels 0.1, 0.25, 0.5, 0.75 and 0.9 in twelve month columns)
on a binary series of 1,000,000 hourly values, each job reading the series
from its file and writing its result file. The reference is numpy on the
same values, which that program leaves beside its series as raw arrays:
both arrays read from their files, the mean, the standard deviation and the
skewness of the values, the month of every date, and the five quantiles of
the values of each month (numpy's linear interpolation between the order
statistics, the ranks the percentiles of the job take).

The two are run --repetitions times (default 5), interleaved: one run of the
benchmark program (one repetition of the case, its time the mean of the
iterations Google Benchmark chose) and then one run of the reference in this
process (the best of --inner runs). The medians of both and their ratio are
reported; quelix computes no slower than numpy when the ratio is at most 1.

numpy comes from Debian (python3-numpy); run this script with /usr/bin/python3.

With --json the figures are also written to a file, for bench/bench_table.py.

Usage:
    statistics_numpy_bench.py [--bench build/release/bench_statistics_jobs_bench]
                              [--repetitions 5] [--inner 3] [--json FILE]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASE = "BM_MOMENT_PERCENTILE_1M_hourly"
LEVELS = [0.1, 0.25, 0.5, 0.75, 0.9]
# The day 1601-01-01 00:00, from which the dates count their hours.
EPOCH = np.datetime64("1601-01-01T00:00:00", "s")


def quelix_ms(bench):
    """One run of the case: its mean time per iteration in ms."""
    out = subprocess.run([bench, "--benchmark_filter=^%s$" % CASE, "--benchmark_repetitions=1",
                          "--benchmark_enable_random_interleaving=false", "--benchmark_report_aggregates_only=false",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    rows = [b for b in json.loads(out)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if not rows:
        sys.exit("%s: no result of %s" % (bench, CASE))
    unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[rows[0].get("time_unit", "ns")]
    return rows[0]["real_time"] * unit


def numpy_statistics(folder):
    """The reference once: read, moments, months, monthly quantiles."""
    dates = np.fromfile(os.path.join(folder, "hourly_dates.f8"), dtype=np.float64)
    values = np.fromfile(os.path.join(folder, "hourly_values.f4"), dtype=np.float32)
    x = values.astype(np.float64)
    mean = x.mean()
    std = x.std(ddof=1)
    n = x.size
    skew = n / ((n - 1) * (n - 2)) * np.sum((x - mean) ** 3) / std ** 3
    stamps = EPOCH + np.rint(dates * 3600.0).astype("timedelta64[s]")
    months = stamps.astype("datetime64[M]").astype(np.int64) % 12 + 1
    quantiles = [np.quantile(values[months == m], LEVELS) for m in range(1, 13)]
    return mean, std, skew, quantiles


def numpy_ms(folder, inner):
    best = None
    for _ in range(inner):
        t0 = time.perf_counter()
        numpy_statistics(folder)
        t = (time.perf_counter() - t0) * 1e3
        best = t if best is None else min(best, t)
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bench", default=os.path.join(ROOT, "build", "release", "bench_statistics_jobs_bench"))
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--inner", type=int, default=3)
    ap.add_argument("--json")
    a = ap.parse_args()
    folder = os.path.join(tempfile.gettempdir(), "qx_statistics_jobs_bench")
    q, r = [], []
    for rep in range(a.repetitions):
        q.append(quelix_ms(a.bench))  # the first run also leaves the raw arrays
        r.append(numpy_ms(folder, a.inner))
        print("round %d: quelix %.1f ms, numpy %.1f ms" % (rep + 1, q[-1], r[-1]), flush=True)
    qm, rm = statistics.median(q), statistics.median(r)
    load = os.getloadavg()[0]
    note = "medians of %d interleaved runs, load %.1f" % (a.repetitions, load)
    print("MOMENT + PERCENTILE, 1 M hourly values: quelix %.1f ms, numpy %.1f ms, ratio %.3f (%s)"
          % (qm, rm, qm / rm, note))
    if a.json:
        figures = {"quelix_ms": qm, "numpy_ms": rm, "ratio": qm / rm, "ratio_note": note,
                   "quelix_ms_note": note, "numpy_ms_note": note, "load": load}
        with open(a.json, "w", encoding="utf-8") as f:
            json.dump(figures, f, indent=1)


if __name__ == "__main__":
    main()
