#!/usr/bin/env python3
"""Prints the table of the benchmark goals: figure, median, goal, holds.

Reads the goals of bench/goals and the results of one `make bench` in a
folder: one JSON file per benchmark program (its --benchmark_out, named
after the program), catchment_run.json of bench/catchment_run_bench.py and
the JSON files of the other benchmark scripts (statistics_numpy.json of
bench/statistics_numpy_bench.py).
A figure whose results are not in the folder is shown as not measured.

Usage:
    bench_table.py [RESULTS] [--goals bench/goals]

RESULTS defaults to build/bench/results.
"""

import argparse
import json
import os
import statistics
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NS_PER = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def read_goals(path):
    goals = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(" | ")]
            if len(parts) != 4:
                sys.exit("%s: a goal needs four columns: %s" % (path, line))
            op, value = parts[2].split()
            goals.append({"figure": parts[0], "source": parts[1].split(), "op": op, "goal": float(value),
                          "unit": parts[3]})
    return goals


class Results:
    """The medians of the benchmark programs' runs and the run script's figures."""

    def __init__(self, folder):
        self.programs = {}
        self.run = {}
        self.scripts = {}
        if not os.path.isdir(folder):
            return
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.endswith(".json"):
                continue
            try:
                with open(path, encoding="utf-8") as f:
                    data = json.load(f)
            except (OSError, ValueError):
                continue
            if name == "catchment_run.json":
                self.run = data
            elif "benchmarks" in data:
                self.programs[name[:-5]] = data["benchmarks"]
            else:
                self.scripts[name[:-5]] = data

    def _entries(self, program, bench):
        rows = [b for b in self.programs.get(program, []) if b.get("run_name", b.get("name")) == bench]
        medians = [b for b in rows if b.get("aggregate_name") == "median"]
        if medians:
            return medians, True
        return [b for b in rows if b.get("run_type", "iteration") == "iteration"], False

    def value(self, program, bench, what):
        """The median of a benchmark's time [ns] or counter, and the repetitions behind it."""
        rows, aggregated = self._entries(program, bench)
        if not rows:
            return None, 0
        if what == "time":
            vals = [b["real_time"] * NS_PER.get(b.get("time_unit", "ns"), 1.0) for b in rows]
        else:
            vals = [b[what] for b in rows if what in b]
            if not vals:
                return None, 0
        reps = rows[0].get("repetitions", 1) if aggregated else len(vals)
        return statistics.median(vals), reps

    def max_counter(self, counter, left_out=()):
        best, count = None, 0
        for program, rows in self.programs.items():
            names = {b.get("run_name", b.get("name")) for b in rows if counter in b}
            for n in names:
                if any(t in n for t in left_out):
                    continue
                v, _ = self.value(program, n, counter)
                if v is not None:
                    count += 1
                    best = v if best is None else max(best, v)
        return best, count


def measure(goal, res):
    """(value, note) of one goal, value None when not measured."""
    src = goal["source"]
    kind = src[0]
    if kind == "time":
        v, reps = res.value(src[1], src[2], "time")
        return v, "median of %d" % reps if v is not None else ""
    if kind == "counter":
        v, reps = res.value(src[1], src[2], src[3])
        return v, "median of %d" % reps if v is not None else ""
    if kind == "ratio":
        (na, xa), (nb, xb) = (s.rsplit(":", 1) for s in src[2:4])
        a, ra = res.value(src[1], na, xa)
        b, rb = res.value(src[1], nb, xb)
        if a is None or b is None or b == 0:
            return None, ""
        return a / b, "ratio of medians of %d" % min(ra, rb)
    if kind == "max-counter":
        v, n = res.max_counter(src[1], src[2:])
        return v, "over %d benchmarks" % n if v is not None else ""
    if kind == "run":
        v = res.run.get(src[1])
        return (float(v), res.run.get(src[1] + "_note", "")) if v is not None else (None, "")
    if kind == "script":
        figures = res.scripts.get(src[1], {})
        v = figures.get(src[2])
        return (float(v), figures.get(src[2] + "_note", "")) if v is not None else (None, "")
    return None, "unknown source " + kind


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("results", nargs="?", default=os.path.join(ROOT, "build", "bench", "results"))
    ap.add_argument("--goals", default=os.path.join(ROOT, "bench", "goals"))
    a = ap.parse_args()
    goals = read_goals(a.goals)
    res = Results(a.results)
    rows = []
    for g in goals:
        v, note = measure(g, res)
        if v is None:
            shown, holds = "not measured", "-"
        else:
            shown = "%.4g %s" % (v, g["unit"])
            ok = v <= g["goal"] if g["op"] == "<=" else v >= g["goal"]
            holds = "holds" if ok else "does not hold"
        rows.append((g["figure"], shown, note, "%s %.4g %s" % (g["op"], g["goal"], g["unit"]), holds))
    heads = ("figure", "median", "measured as", "goal", "holds?")
    widths = [max(len(r[i]) for r in rows + [heads]) for i in range(5)]
    line = "  ".join("-" * w for w in widths)
    print("== benchmark goals (bench/goals), results of %s" % a.results)
    print("  ".join(h.ljust(w) for h, w in zip(heads, widths)))
    print(line)
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)))
    print(line)
    held = sum(1 for r in rows if r[4] == "holds")
    missing = sum(1 for r in rows if r[4] == "-")
    print("%d of %d goals hold, %d do not, %d not measured" % (held, len(rows), len(rows) - held - missing, missing))


if __name__ == "__main__":
    main()
