#!/usr/bin/python3
"""Draws a run's results into a PNG.

    scripts/plot_results.py RESULTS [-o FIGURE.png] [--elements A001,S001]
                            [--reservoir T001] [--describe]

RESULTS is a result series of a run, text (.WEL) or binary (.WBL, with its
.WELINFO beside it). The figure has up to four panels, one above the other:
the daily precipitation of the catchments (<key>_NIE summed per day and
averaged over the catchments weighted by their areas, drawn as bars hanging
from the top as hydrographs show rain); the hydrographs (the outflows
<key>_1AB) of the chosen elements (default: every element with an outflow
column), each named in the legend by its key and its name from <System>.SYS, and
the flow that reaches each point and outlet of the network (keys P... and Z...,
which write no results: the sum of the outflows above it, a reservoir's releases
by the receivers of <System>.TAL), dashed;
the content <key>_VOL of a reservoir
(default: the first one, its key beginning with T) with its capacity and the contents of its dependent
releases from <System>.TAL; and the water balance of every catchment over the
steps after the first row, in mm over its area (area and sealed share from
<System>.EZG): precipitation, inflow, evapotranspiration and interception of
the unsealed part, depression loss, outflow, and the rest as storage change.
<System> is the result file's name up to its first dot, the project files
are looked for beside it. --describe prints what the figure holds.
"""
import argparse
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pandas as pd  # noqa: E402

MISSING_BELOW = -9999.0
DPI = 100
WIDTH_IN, PANEL_IN = 10.0, 3.6


def read_wel(path):
    keys = open(path, encoding="cp1252").readlines()[1].split()[1:]
    df = pd.read_fwf(path, skiprows=3, header=None, widths=[17] + [16] * len(keys),
                     names=["date"] + keys, encoding="cp1252")
    df.index = pd.DatetimeIndex(pd.to_datetime(df.pop("date"), format="%d.%m.%Y %H:%M"), name="date")
    return df


def read_wbl(path):
    info = open(path[:-4] + ".WELINFO", encoding="cp1252").read().splitlines()
    at = info.index("[Elemente]")
    settings = dict(l.split("=", 1) for l in info[:at] if "=" in l)
    keys = [l.split(";")[0].strip() for l in info[at + 1:] if ";" in l]
    value = "<f8" if int(settings["Datentyp"]) == 3 else "<f4"
    record = np.dtype([("hours", "<f8"), ("values", value, (len(keys),))])
    rows = np.fromfile(path, dtype=record, offset=record.itemsize)
    dates = np.datetime64("1601-01-01", "s") + np.rint(rows["hours"] * 3600).astype("timedelta64[s]")
    return pd.DataFrame(rows["values"], columns=keys, index=pd.DatetimeIndex(dates, name="date"))


def read_results(path):
    df = read_wbl(path) if path.upper().endswith(".WBL") else read_wel(path)
    df = df.apply(pd.to_numeric, errors="coerce").astype(float)  # a cell of asterisks did not fit
    return df.mask(df <= MISSING_BELOW)


def project_file(results, ending):
    folder = os.path.dirname(results) or "."
    system = os.path.basename(results).split(".")[0]
    for name in (system + ending, system + ending.lower()):
        if os.path.isfile(os.path.join(folder, name)):
            return os.path.join(folder, name)
    return None


def data_lines(path):
    with open(path, encoding="cp1252") as f:
        return [l.rstrip("\r\n") for l in f if l[:1] == " " and l.strip()]


def number(line, first, last):
    text = line[first - 1:last].strip()
    return float(text) if text else 0.0


def element_names(sys_file):
    """Key -> name of every element line of the flow network (.SYS)."""
    names = {}
    if not sys_file:
        return names
    with open(sys_file, encoding="cp1252") as f:
        for l in f:
            if l[:1] == "*" or not l.strip():
                continue
            name, key = l[2:26].strip(), l[26:50].strip().upper()
            if key:
                names[key] = name
    return names


def flow_network(sys_file):
    """Key -> the keys of its outflows, in the order of its outlets (.SYS)."""
    net = {}
    if not sys_file:
        return net
    with open(sys_file, encoding="cp1252") as f:
        for l in f:
            if l[:1] == "*" or not l.strip():
                continue
            key = l[26:50].strip().upper()
            if key:
                net[key] = l[50:67].upper().split()
    return net


def release_receivers(tal, key):
    """Code -> the key of the element that receives each release function of a reservoir (.TAL)."""
    lines = data_lines(tal) if tal else []
    at = next((i for i, l in enumerate(lines) if l[3:7].strip().upper() == key), None)
    if at is None or at + 1 >= len(lines):
        return {}
    counts = lines[at + 1]
    try:
        surface, release, limits = (int(number(counts, a, b)) for a, b in ((42, 44), (47, 49), (52, 54)))
    except ValueError:
        return {}
    i = at + 2
    while i < len(lines) and not lines[i][34:38].strip():  # the storage curve up to its end mark
        i += 1
    first = i + 1 + limits + surface
    return {l[41:44].strip().upper(): l[30:34].strip().upper() for l in lines[first:first + release]}


def point_flows(df, net, tal):
    """Key -> the result columns whose sum is the flow that reaches each point of the network (its
    keys beginning with P or Z, which write no results of their own): what the elements above it
    send to it, a reservoir's releases by their receivers. A point above which a flow is not in
    the results is left out."""
    points = [k for k in net if k[:1] in ("P", "Z")]
    receivers = {}
    memo = {}

    def sent(upper, point):
        """The result columns of what `upper` sends to `point`, or None."""
        if upper in points:
            return reaching(upper)
        if upper.startswith("T"):
            if upper not in receivers:
                receivers[upper] = release_receivers(tal, upper)
            columns = [upper + "_" + c for c, r in receivers[upper].items() if r == point]
            return columns if columns and all(c in df for c in columns) else None
        column = upper + "_%dAB" % (net[upper].index(point) + 1)
        return [column] if column in df else None

    def reaching(point):
        if point not in memo:
            memo[point] = None
            parts = [sent(u, point) for u, outs in net.items() if point in outs]
            if parts and all(p is not None for p in parts):
                memo[point] = [c for p in parts for c in p]
        return memo[point]

    return {p: reaching(p) for p in points if reaching(p) is not None}


def daily_precipitation(df, areas):
    """The catchments' precipitation [mm] summed per day, weighted by area."""
    keys = [k for k in areas if k + "_NIE" in df and areas[k][0] > 0]
    if not keys:
        return None
    total = sum(areas[k][0] for k in keys)
    mean = sum(df[k + "_NIE"].iloc[1:] * areas[k][0] for k in keys) / total
    return mean.resample("D").sum(min_count=1)


def catchment_areas(ezg):
    """Key -> (area [ha], sealed share 0..1) of every catchment line."""
    factor = {"0": 1.0, "1": 100.0, "2": 10000.0}
    out = {}
    for l in data_lines(ezg) if ezg else []:
        try:
            out[l[3:7].strip().upper()] = (number(l, 16, 21) * factor.get(l[13:14], 1.0), number(l, 22, 27) / 100)
        except ValueError:
            continue
    return out


def reservoir_limits(tal, key):
    """[(label, content [1000 m3])]: the capacity and the dependent releases' contents."""
    limits = []
    try:
        read_reservoir_limits(data_lines(tal) if tal else [], key, limits)
    except ValueError:  # a column that is no number: the limits read so far
        pass
    return limits


def read_reservoir_limits(lines, key, limits):
    at = next((i for i, l in enumerate(lines) if l[3:7].strip().upper() == key), None)
    if at is None or at + 1 >= len(lines):
        return
    limits.append(("capacity", number(lines[at], 24, 33)))
    counts = lines[at + 1]
    before = int(number(counts, 42, 44) + number(counts, 47, 49) + number(counts, 52, 54))
    dependent = int(number(counts, 57, 59))
    i = at + 2
    while i < len(lines) and not lines[i][34:38].strip():  # the storage curve up to its end mark
        i += 1
    for l in lines[i + 1 + before:i + 1 + before + dependent]:
        if number(l, 40, 49) > 0:
            acts_on = "/".join(c for c in (l[60:63].strip(), l[64:67].strip(), l[68:71].strip(), l[72:75].strip()) if c)
            limits.append((f"rule {l[10:13].strip()} on {acts_on}", number(l, 40, 49)))


def column_sum(df, name, weights=None):
    """The sum of a column over the rows after the first, 0 without the column."""
    if name not in df:
        return 0.0
    values = df[name].values[1:]
    return float(np.nansum(values if weights is None else values * weights))


def water_balance(df, areas):
    """Per catchment the terms in mm over its area (rows after the first)."""
    seconds = np.diff(df.index.values).astype("timedelta64[s]").astype(float)
    rows = {}
    for key, (area, sealed) in areas.items():
        if key + "_NIE" not in df or area <= 0:
            continue
        t = {"precipitation": column_sum(df, key + "_NIE"),
             "inflow": column_sum(df, key + "_1ZU", seconds) / (10 * area),
             "evapotranspiration": (1 - sealed) * column_sum(df, key + "_ETA"),
             "interception": (1 - sealed) * column_sum(df, key + "_INC"),
             "depression loss": column_sum(df, key + "_DEL"),
             "outflow": column_sum(df, key + "_1AB", seconds) / (10 * area)}
        t["storage change"] = t["precipitation"] + t["inflow"] - sum(list(t.values())[2:])
        rows[key] = t
    return pd.DataFrame(rows).T


def main():
    p = argparse.ArgumentParser(description="A run's results as a PNG.")
    p.add_argument("results", help="a .WEL or .WBL result series")
    p.add_argument("-o", "--output", help="the PNG (default: <System>.Results.png beside the results)")
    p.add_argument("--elements", help="keys of the hydrographs, separated by commas")
    p.add_argument("--reservoir", help="the key of the reservoir")
    p.add_argument("--describe", action="store_true", help="print what the figure holds")
    a = p.parse_args()

    df = read_results(a.results)
    outflows = [c[:-4] for c in df.columns if c.endswith("_1AB")]
    elements = a.elements.upper().split(",") if a.elements else outflows
    missing = [k for k in elements if k not in outflows]
    if missing:
        sys.exit("no outflow column for " + ", ".join(missing))
    reservoirs = [c[:-4] for c in df.columns if c.endswith("_VOL") and c.startswith("T")]  # reservoirs are T...
    reservoir = a.reservoir.upper() if a.reservoir else (reservoirs[0] if reservoirs else None)
    if reservoir is not None and reservoir + "_VOL" not in df:
        sys.exit("no content column " + reservoir + "_VOL")
    areas = catchment_areas(project_file(a.results, ".EZG"))
    balance = water_balance(df, areas)
    rain = daily_precipitation(df, areas)
    names = element_names(project_file(a.results, ".SYS"))
    points = {} if a.elements else point_flows(df, flow_network(project_file(a.results, ".SYS")),
                                                  project_file(a.results, ".TAL"))

    panels = (rain is not None) + 1 + (reservoir is not None) + (not balance.empty)
    fig, axes = plt.subplots(panels, 1, figsize=(WIDTH_IN, PANEL_IN * panels), squeeze=False)
    axes = list(axes[:, 0])
    if rain is not None:
        ax = axes.pop(0)
        ax.bar(rain.index, rain.values, width=1.0, align="edge", color="tab:blue", label="precipitation")
        ax.invert_yaxis()
        ax.set_title("Precipitation of the catchments (daily, area-weighted)")
        ax.set_ylabel("mm/d")
        ax.set_xlabel("date")
    ax = axes.pop(0)
    for k in elements:
        label = k + "_1AB" + (" " + names[k] if names.get(k) else "")
        ax.plot(df.index, df[k + "_1AB"], label=label, linewidth=0.8)
    for k, columns in points.items():
        label = k + " (inflow)" + (" " + names[k] if names.get(k) else "")
        ax.plot(df.index, sum(df[c] for c in columns), label=label, linewidth=0.8, linestyle="--")
    ax.set_title("Hydrographs")
    ax.set_ylabel("m3/s")
    ax.set_xlabel("date")
    ax.legend(loc="upper right", fontsize="small")
    if reservoir is not None:
        ax = axes.pop(0)
        ax.plot(df.index, df[reservoir + "_VOL"], label=reservoir + "_VOL", color="tab:blue")
        for (label, content), style in zip(reservoir_limits(project_file(a.results, ".TAL"), reservoir),
                                           ["--", ":", "-.", ":", ":", ":"]):
            ax.axhline(content, linestyle=style, color="grey", label=f"{label} {content:g}")
        ax.set_title("Reservoir " + reservoir + (" " + names[reservoir] if names.get(reservoir) else ""))
        ax.set_ylabel("1000 m3")
        ax.set_xlabel("date")
        ax.legend(loc="lower left", fontsize="small")
    if not balance.empty:
        ax = axes.pop(0)
        balance.T.plot.bar(ax=ax, rot=0)
        ax.axhline(0, color="black", linewidth=0.5)
        ax.set_title("Water balance of the catchments")
        ax.set_ylabel("mm")
        ax.set_xlabel("term of the balance over the run")
        ax.tick_params(axis="x", labelsize="small")
    fig.tight_layout()
    output = a.output or os.path.join(os.path.dirname(a.results) or ".",
                                      os.path.basename(a.results).split(".")[0] + ".Results.png")
    fig.savefig(output, dpi=DPI)

    if a.describe:
        width, height = (fig.get_size_inches() * DPI).round().astype(int)
        print(f"figure {output} {width}x{height}")
        for n, ax in enumerate(fig.axes, start=1):
            labels = [x.get_label() for x in ax.get_lines() + ax.containers]
            if ax.yaxis_inverted():
                labels.append("y inverted")
            labels = [label for label in labels if not label.startswith("_")]
            print(f"axes {n} {ax.get_title()}: " + "; ".join(labels))
        for key, columns in points.items():
            print(f"point {key} " + " + ".join(columns))
        for key, t in balance.iterrows():
            print(f"balance {key} " + "; ".join(f"{k} {v:.1f}" for k, v in t.items()))
    plt.close(fig)


if __name__ == "__main__":
    main()
