#!/usr/bin/env python3
"""Writes a rainfall-runoff project of catchments with hydrotopes.

The project has N catchments (keys A001 ...), each with M hydrotopes of
three soil layers, soil types, soil profiles, land uses whose leaf-area
index and coverage follow annual cycles, one year of hourly precipitation
and temperature in binary series files, a calibration file and the
simulation environment. The catchments form a binary tree: catchment k
(counted from the outlet catchment, 0 being the outlet) drains into
catchment (k - 1) // 2; the outlet catchment drains into the point P001,
which drains into the system outlet ZPG1.

Everything is computed from fixed formulas and a fixed-seed linear
congruential generator, so the same arguments always give the same bytes.
The year runs from 1 October 2000 to 1 October 2001: winter brings snow,
and the last month (September) is dry and warm so that the storages drain.

The script is built from one writer per file kind: the project's shared
files (run control, simulation environment, flow network, input series)
have their writers, and each element kind is one class that takes its
options, places its elements in the network and writes its own data files
and series. The catchments, the routing reaches, the reservoirs and (with
--substances) an inflow element carrying substances are the element kinds
today, with (--temperature) the water temperatures over them; a further kind
is one more class in ELEMENT_KINDS. The post-processing files (--post-processing),
the scenario file (--scenarios) and the Monte-Carlo loop (--montecarlo) are
written by classes of the same shape, which place no element; the loop also
changes the simulation environment (its `environment` method).

Usage:
    make_catchment_project.py OUTDIR [--catchments N] [--hydrotopes M]
                              [--system NAME] [--binary] [--no-soil]
                              [--no-storage] [--no-blz] [--steps HOURS]
                              [--reaches | --no-reaches] [--channel-sections N]
                              [--reservoir | --reservoirs | --no-reservoir] [--temperature]
                              [--substances N] [--post-processing]
                              [--scenarios N] [--montecarlo N]
"""

import argparse
import datetime
import math
import os
import struct

START = datetime.datetime(2000, 10, 1)
HOURS_PER_YEAR = 8760  # 1.10.2000 - 1.10.2001 holds no 29 February
# Series dates are hours since 1 January 1601.
EPOCH = datetime.datetime(1601, 1, 1)

# Land uses: id, root depth [m], coverage [%], leaf-area index, Strickler,
# name; the coverage follows cycle 1 and the leaf-area index cycle 2
# (grass, crops) or cycle 3 (forest, which keeps more of it in winter).
LAND_USES = [
    (1, 0.6, 90.0, 3.0, 25.0, 2, "Meadow"),
    (2, 1.2, 95.0, 6.0, 10.0, 3, "Forest"),
    (3, 0.8, 70.0, 4.0, 20.0, 2, "Arable land"),
    (4, 0.4, 60.0, 2.0, 30.0, 2, "Pasture"),
]

# Soil types of layout 2.0: id, texture, bulk-density class, kind, WP, FK,
# GPV [mm/m], kf [mm/h], maximum infiltration, capillary rise.
SOIL_TYPES = [
    (1, "Ss", 3, 1, 40.0, 110.0, 420.0, 12.0, 60.0, 0.0),
    (2, "Sl2", 3, 2, 56.4, 172.8, 459.2, 12.8, 64.0, 0.0),
    (3, "Lu", 2, 3, 120.0, 300.0, 450.0, 4.0, 30.0, 0.0),
    (4, "Ls3", 2, 3, 100.0, 260.0, 430.0, 6.0, 40.0, 0.0),
]

# Soil profiles of three layers: id, then (thickness [m], soil type) x 3.
PROFILES = [
    (1, [(0.3, 2), (0.5, 1), (1.0, 1)]),
    (2, [(0.3, 3), (0.6, 4), (1.2, 4)]),
    (3, [(0.2, 2), (0.4, 4), (0.8, 3)]),
    (4, [(0.4, 1), (0.6, 2), (1.0, 3)]),
    (5, [(0.3, 4), (0.5, 3), (1.5, 3)]),
]

# Monthly values of the annual cycles, January to December.
CYCLES = [
    (1, [0.6, 0.6, 0.7, 0.8, 0.9, 1.0, 1.0, 1.0, 0.9, 0.8, 0.7, 0.6]),
    (2, [0.3, 0.3, 0.5, 0.8, 1.0, 1.2, 1.2, 1.1, 0.9, 0.6, 0.4, 0.3]),
    (3, [0.7, 0.7, 0.8, 0.9, 1.0, 1.1, 1.1, 1.1, 1.0, 0.9, 0.8, 0.7]),
]


class Lcg:
    """A 31-bit linear congruential generator with a fixed seed."""

    def __init__(self, seed):
        self.state = seed & 0x7FFFFFFF

    def next(self):
        self.state = (1103515245 * self.state + 12345) & 0x7FFFFFFF
        return self.state / 0x80000000


def put(line, col, width, text, right=True):
    """The line with `text` in columns col..col+width-1 (1-based)."""
    text = str(text)
    if len(text) > width:
        raise ValueError("%r does not fit in %d columns" % (text, width))
    if len(line) < col - 1 + width:
        line += " " * (col - 1 + width - len(line))
    start = col - 1 + (width - len(text) if right else 0)
    return line[:start] + text + line[start + len(text):]


def write_text(path, lines):
    with open(path, "wb") as f:
        for l in lines:
            f.write(l.encode("cp1252") + b"\r\n")


def key_of(i):
    return "A%03d" % i


def downstream_of(i, n, outlet):
    """Element key that catchment i (1-based, outlet catchment n) drains into."""
    r = n - i
    if r == 0:
        return outlet
    return key_of(n - (r - 1) // 2)


def hydrotopes_of(i, m):
    """(slope %, share %, profile, land use) of catchment i's m hydrotopes.

    Every hydrotope of a catchment has its own pair of profile and land use
    (so that none is merged with another); the shares add up to 100 with
    one decimal.
    """
    pairs = [(p, lu) for p in range(1, 6) for lu in range(1, 5)]
    pairs = pairs[(3 * i) % len(pairs):] + pairs[:(3 * i) % len(pairs)]
    weights = [1.0 + ((7 * i + 5 * k) % 9) for k in range(m)]
    total = sum(weights)
    shares = [round(1000.0 * w / total) / 10.0 for w in weights]
    shares[-1] = round(100.0 - sum(shares[:-1]), 1)
    out = []
    for k in range(m):
        prof, lu = pairs[k % len(pairs)]
        slope = 1.0 + ((11 * i + 3 * k) % 15)
        out.append((slope, shares[k], prof, lu))
    return out


def precipitation(hours, seed):
    """Hourly precipitation depths [mm]: rain events from an LCG, none in the last 30 days."""
    g = Lcg(seed)
    values = []
    event = 0
    intensity = 0.0
    dry_from = hours - 30 * 24
    for h in range(hours + 1):
        day = h / 24.0
        # Events are likelier in winter and summer storms stronger.
        season = math.cos(2.0 * math.pi * (day - 90.0) / 365.0)  # +1 around New Year
        if event == 0 and g.next() < 0.007 + 0.003 * season:
            event = 3 + int(g.next() * 30)
            intensity = 0.2 + 1.6 * g.next() * (1.3 - 0.5 * season)
        v = 0.0
        if event > 0:
            event -= 1
            v = intensity * (0.4 + g.next())
        if h >= dry_from:
            v = 0.0
        values.append(round(v, 2))
    return values


def temperature(hours):
    """Hourly air temperature [deg C]: a year's and a day's wave, cold winter, warm September."""
    values = []
    warm_from = hours - 30 * 24
    for h in range(hours + 1):
        day = h / 24.0
        # Coldest around 15 January (day 106 after 1 October).
        t = 7.0 - 12.0 * math.cos(2.0 * math.pi * (day - 106.0) / 365.0)
        t += 3.0 * math.sin(2.0 * math.pi * ((h % 24) - 9.0) / 24.0)
        if h >= warm_from:
            t += 6.0
        values.append(round(t, 2))
    return values


def write_series(path, values):
    t0 = (START - EPOCH).total_seconds() / 3600.0
    with open(path, "wb") as f:
        f.write(bytes([0xF7, 12]) + bytes(10))
        for k, v in enumerate(values):
            f.write(struct.pack("<df", t0 + k, v))


def ezg_line(i, down, n_precip):
    """Catchment i's record of layout 1.8, draining into the element `down`."""
    area = 150.0 + (37 * i) % 200           # [ha]
    vg = 5.0 + (3 * i) % 10                 # sealed share [%]
    hmin = 300.0 + (13 * i) % 100
    hmax = hmin + 80.0 + (29 * i) % 200
    lg = 1200.0 + (71 * i) % 1500
    beta1 = round((100.0 - vg) / 100.0 * 0.6, 3)
    beta2 = round(1.0 - vg / 100.0 - beta1, 3)
    l = ""
    l = put(l, 4, 4, key_of(i), right=False)
    l = put(l, 11, 3, "3")                  # soil-moisture simulation
    l = put(l, 14, 1, "0")                  # hectares
    l = put(l, 16, 6, "%.1f" % area)
    l = put(l, 22, 6, "%.1f" % vg)
    l = put(l, 28, 6, "%.1f" % hmax)
    l = put(l, 34, 6, "%.1f" % hmin)
    l = put(l, 40, 6, "%.1f" % lg)
    l = put(l, 47, 8, str(1 + (i - 1) % n_precip))  # precipitation series
    l = put(l, 57, 1, "1")                  # annual evaporation sum
    l = put(l, 59, 6, "550.0")
    l = put(l, 66, 8, "0")
    l = put(l, 75, 3, "0")
    l = put(l, 81, 1, "2")                  # temperature series
    l = put(l, 83, 4, "8.0")
    l = put(l, 88, 3, "0")
    l = put(l, 92, 3, "0")
    l = put(l, 96, 8, "100")
    l = put(l, 105, 5, "3.0")               # base flow [l/(s km2)]
    l = put(l, 111, 3, "0")
    l = put(l, 115, 5, "0.3")
    l = put(l, 121, 5, "70.0")
    l = put(l, 126, 5, "20.0")
    l = put(l, 132, 5, "60.0")              # initial soil moisture [%]
    l = put(l, 139, 1, "J", right=False)    # empirical surface cascades
    for k in range(3):
        l = put(l, 141 + 7 * k, 6, "0.0")
    l = put(l, 162, 6, "30.0")              # kINT [h]
    l = put(l, 169, 6, "400.0")             # kBAS [h]
    l = put(l, 177, 1, "N", right=False)
    l = put(l, 179, 5, "0.0")
    l = put(l, 186, 6, "%.3f" % beta1)
    l = put(l, 193, 6, "%.3f" % beta2)
    l = put(l, 201, 5, "2.0")               # depression storage [mm]
    l = put(l, 207, 3, "0")
    l = put(l, 210, 3, "0")
    l = put(l, 215, 1, "0")
    l = put(l, 218, 6, "0.0")
    for k in range(6):
        l = put(l, 227 + 5 * k, 4, down, right=False)
    l = put(l, 260, 1, "0")
    l = put(l, 263, 6, "0.0")
    l = put(l, 270, 6, "0.0")
    l = put(l, 279, 1, "0")                 # snow computed
    l = put(l, 282, 8, "0")
    l = put(l, 291, 8, "0")
    l = put(l, 300, 6, "1.0")
    l = put(l, 307, 6, "0.0")
    return l


def hru_line(key, slope, share, prof, lu):
    """A hydrotope line of layout 1.3 (no hydrotope flow network)."""
    l = " " * 86
    l = put(l, 4, 4, key, right=False)
    l = put(l, 11, 4, "%.1f" % slope)
    l = put(l, 16, 6, "%.1f" % share)
    l = put(l, 23, 4, str(prof))
    l = put(l, 28, 4, str(lu))
    l = put(l, 33, 4, "0")
    l = put(l, 38, 4, "0.0")
    l = put(l, 46, 1, "1")
    l = put(l, 51, 1, "0")
    l = put(l, 54, 8, "0.0")
    for col in (62, 68, 74):
        l = put(l, col, 6, "0")
    l = put(l, 80, 6, "1")
    return l


def settings_line(key):
    l = " " * 64
    l = put(l, 4, 4, key, right=False)
    l = put(l, 10, 6, "0")
    l = put(l, 17, 6, "1")
    l = put(l, 24, 6, "0")
    l = put(l, 31, 6, "1")
    l = put(l, 59, 6, "0.5")
    return l


def sys_line(name, key, out, wel, bil, out2=""):
    l = ""
    l = put(l, 3, 23, name, right=False)
    l = put(l, 29, 4, key, right=False)
    l = put(l, 53, 4, out, right=False)
    if out2:
        l = put(l, 58, 4, out2, right=False)
    l = put(l, 70, 1, "J" if wel else "N", right=False)
    l = put(l, 74, 1, "J" if bil else "N", right=False)
    l = put(l, 77, 7, "10.0")
    l = put(l, 85, 7, "20.0")
    l = put(l, 93, 1, "1")
    return l



GAUGE = "P001"
OUTLET = "ZPG1"


class Project:
    """The folder and system name of the project, and its text files."""

    def __init__(self, outdir, system):
        self.outdir = outdir
        self.system = system

    def file(self, name):
        return os.path.join(self.outdir, name)

    def path(self, ext):
        """The system's file <System><ext>."""
        return self.file(self.system + ext)

    def write_system_file(self, ext, lines):
        write_text(self.path(ext), lines)


class Network:
    """The flow network: the elements in the order of the system file, each
    with the element it drains into."""

    def __init__(self):
        self.elements = []

    def add(self, name, key, outlet, wel, bil):
        self.elements.append((name, key, outlet, wel, bil))

    def write(self, project):
        lines = ["* Rainfall-runoff example: catchments, a point and the outlet",
                 "* Name                    Key                     Outflows         W   B   X       Y      O"]
        lines += ["*"] * 5  # the file's head is seven lines
        lines += [sys_line(*e) for e in self.elements]
        project.write_system_file(".SYS", lines)


def build_network(kinds):
    """Every kind's elements drain, through their own network, into the gauge
    point, which drains into the system outlet."""
    net = Network()
    net.kinds = kinds
    for kind in kinds:
        kind.place(net, GAUGE)
    net.add("Gauge", GAUGE, OUTLET, True, False)
    net.add("Basin outlet", OUTLET, "", False, False)
    return net


class InputSeries:
    """The input series of the .EXT file, each in its own binary file."""

    def __init__(self):
        self.rows = []

    def add(self, series_id, unit, height, file_name, caption, values):
        self.rows.append((series_id, unit, height, file_name, caption, values))

    def write(self, project):
        ext = ["[SETTINGS]", "VERSION=1.5", "PATHLocal=.\\", "PATHNet=.\\"]
        for series_id, unit, height, file_name, caption, values in self.rows:
            write_series(project.file(file_name), values)
            ext.append("1|%d|2|%s|0|%.1f|0|%s|0|%s" % (series_id, unit, height, file_name, caption))
        project.write_system_file(".EXT", ext)


def write_run_control(project):
    write_text(project.file("QUELIX.RUN"), ["[QUELIX]", "Path=.\\", "System=" + project.system, "Language=en"])


def write_environment(project, a, hours, kinds):
    """The simulation environment: the year (or its first `hours`) hourly,
    the result files the options ask for; a kind with an `environment`
    method changes the lines (the Monte-Carlo loop its mode and section)."""
    end = START + datetime.timedelta(hours=hours)
    soil = 0 if a.no_soil else 2
    lines = ([
        "[SETTINGS]", "VERSION=1.3",
        "[NAME]", "Caption=Rainfall-runoff example",
        "Text1=" + ", ".join(c for c in (kind.caption() for kind in kinds) if c),
        "[SIMULATION]", "SimMode=SIMZRE",
        "SimStart=" + START.strftime("%d.%m.%Y %H:%M"),
        "SimEnd=" + end.strftime("%d.%m.%Y %H:%M"),
        # A progress line per 730 hourly steps, a month on average, in a
        # run of the year; every step in a shorter one.
        "TimeStep_min=60", "ViewTimeStep=%d" % (730 if hours >= 730 else 1),
        "[CALC]", "ObjectiveFunction=0", "CntrlFunction=0",
        "[FILES]", "Wel=1", "Max=1", "Blz=%d" % (0 if a.no_blz else 1),
        "Bin=%d" % (1 if a.binary else 0), "Decimals=3", "Soil=%d" % soil,
        "Storage=%d" % (0 if a.no_storage else 1),
    ])
    for kind in kinds:
        if hasattr(kind, "environment"):
            lines = kind.environment(lines)
    project.write_system_file(".ALL", lines)


class Catchments:
    """Catchments with hydrotopes (calculation mode 3) as a binary tree, their
    files .EZG, .EFL, .BOA, .BOD, .LNZ, .JGG and .KAL, and their series of
    precipitation (one per catchment, at most ten) and air temperature."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--catchments", type=int, default=3)
        ap.add_argument("--hydrotopes", type=int, default=0,
                        help="hydrotopes per catchment (0: 3, 2, 3, ... as in the example)")

    def __init__(self, a, ap):
        if a.catchments < 1 or a.catchments > 999:
            ap.error("--catchments must be 1 to 999")
        self.n = a.catchments
        self.m = a.hydrotopes
        self.n_precip = min(self.n, 10)
        self.downstream = {}

    def caption(self):
        return "%d catchments with hydrotopes of three soil layers" % self.n

    def place(self, net, outlet):
        for i in range(1, self.n + 1):
            self.downstream[i] = downstream_of(i, self.n, outlet)
            net.add("Catchment %d" % i, key_of(i), self.downstream[i], True, True)

    def add_series(self, series, hours):
        for s in range(1, self.n_precip + 1):
            # The catchments take precipitation as a rain intensity in l/(s ha)
            # (the catalogue's "l/s" per hectare): a depth of d mm in an hour is
            # d * 10000 / 3600 l/(s ha), held over the hour from its record.
            depths = precipitation(hours, 20001 + 7919 * s)
            series.add(s, "l/s", 400.0 + 10.0 * s, "precip%02d.bin" % s, "Precipitation %d" % s,
                       [d * 10000.0 / 3600.0 for d in depths])
        series.add(100, "\u00b0C", 420.0, "temp.bin", "Air temperature", temperature(hours))

    def write(self, project):
        n = self.n
        lines = ["[SETTINGS]", "VERSION=1.8", "* catchment records of layout 1.8"]
        lines += [ezg_line(i, self.downstream[i], self.n_precip) for i in range(1, n + 1)]
        project.write_system_file(".EZG", lines)

        settings = [settings_line(key_of(i)) for i in range(1, n + 1)]
        hrus = []
        for i in range(1, n + 1):
            m = self.m if self.m > 0 else (3 if i % 2 == 1 else 2)
            for slope, share, prof, lu in hydrotopes_of(i, m):
                hrus.append(hru_line(key_of(i), slope, share, prof, lu))
        project.write_system_file(".EFL", ["[SETTINGS]", "VERSION=1.3", "[CALCOPTION]", "Start=1"] + settings +
                                  ["[HRU]", "Start=1"] + hrus)

        lines = ["[SETTINGS]", "VERSION=2.0", "*  ID  Tex  BD Bo     WP     FK    GPV     KF MAXINF MAXKAP"]
        for sid, tex, bd, kind, wp, fk, gpv, kf, mi, mk in SOIL_TYPES:
            l = ""
            l = put(l, 4, 4, str(sid))
            l = put(l, 10, 4, tex, right=False)
            l = put(l, 15, 1, str(bd))
            l = put(l, 18, 1, str(kind))
            for k, v in enumerate((wp, fk, gpv, kf, mi, mk)):
                l = put(l, 20 + 7 * k, 6, "%.1f" % v)
            lines.append(l)
        project.write_system_file(".BOA", lines)

        lines = ["*  ID   N"]
        for pid, layers in PROFILES:
            l = ""
            l = put(l, 4, 4, str(pid))
            l = put(l, 11, 3, str(len(layers)))
            for k, (d, t) in enumerate(layers):
                l = put(l, 16 + 10 * k, 4, "%.2f" % d)
                l = put(l, 21 + 10 * k, 4, str(t))
            lines.append(l)
        project.write_system_file(".BOD", lines)

        lines = ["[SETTINGS]", "VERSION=2.2", "*  ID|WE|WEJGG|BG|BGJGG|LAI|LAIJGG|F1|F2|VERS|KST|BD|PTAW|W14|W15|Name"]
        for lid, we, bg, lai, kst, lai_cycle, name in LAND_USES:
            lines.append("|%7d|%.1f|0|%.0f|1|%.1f|%d|0|0|0|%.0f|0|0.5|0|0|%s|" % (lid, we, bg, lai, lai_cycle, kst, name))
        project.write_system_file(".LNZ", lines)

        lines = []
        for cid, values in CYCLES:
            for month, v in enumerate(values, start=1):
                l = ""
                if month == 1:
                    l = put(l, 3, 1, "1")
                    l = put(l, 4, 3, str(cid))
                l = put(l, 10, 2, "1")
                l = put(l, 13, 2, str(month))
                l = put(l, 16, 5, "%.2f" % v)
                lines.append(l)
        project.write_system_file(".JGG", lines)

        project.write_system_file(".KAL", [
            "[SETTINGS]", "VERSION=2500",
            "[EZGKALIB]", "NKasInt=3", "NKasBas=3", "SBas=1.0",
        ])


def trs_line(key="", kind=0, length=0.0, row=None, slope=None, base=None, mq=None, first_loss=True):
    """A line of a reach record of layout 2.0: the record's first line (key,
    kind, length, slope [per mille], the level the heights are measured from,
    MQ) with the channel's first row, or a further row of the channel's
    section. A row is (height, left width, left Strickler, right width, right
    Strickler, floodplain mark); its losses are 0."""
    l = ""
    if key:
        l = put(l, 4, 4, key, right=False)
        l = put(l, 11, 3, str(kind))
        l = put(l, 16, 6, "%.0f" % length)
    if row is not None:
        h, bl, kl, br, kr, mark = row
        if mark:
            l = put(l, 64, 1, mark, right=False)
        l = put(l, 66, 6, "%.2f" % h)
        l = put(l, 72, 6, "%.1f" % bl)
        l = put(l, 78, 5, "%.0f" % kl)
        l = put(l, 84, 6, "%.1f" % br)
        l = put(l, 90, 5, "%.0f" % kr)
        l = put(l, 96 if first_loss else 97, 5, "0")
    if slope is not None:
        l = put(l, 101, 5, "%.2f" % slope)
    if base is not None:
        l = put(l, 109, 6, "%.2f" % base)
    if mq is not None:
        l = put(l, 135, 6, "%.3f" % mq)
    return l


# The compound section of the channels: a main channel 2 m wide at the bed
# and 4 m at its banks 1 m high, then floodplains (marked "V") out to 12 and
# 22 m on either side; heights above the bed.
CHANNEL_SECTION = [
    (0.0, 1.0, 30.0, 1.0, 30.0, ""),
    (0.5, 1.5, 30.0, 1.5, 30.0, ""),
    (1.0, 2.0, 30.0, 2.0, 30.0, "V"),
    (1.2, 12.0, 20.0, 12.0, 20.0, "V"),
    (2.0, 22.0, 20.0, 22.0, 20.0, "V"),
]


def channel_characteristic_length(slope):
    """The Kalinin-Miljukov characteristic length [m] of CHANNEL_SECTION at
    the slope [per mille], as the reader forms it: the normal-flow discharge
    of each row (Manning-Strickler, Einstein-Horton Strickler values, the
    floodplains beside a main channel with vertical walls above the first
    marked row), the rise of the level per unit discharge, and the mean of
    Q / (I dQ/dh) over the rows and the row added 1 m above the last."""
    i_slope = slope / 1000.0
    rows = list(CHANNEL_SECTION) + [(CHANNEL_SECTION[-1][0] + 1.0,) + CHANNEL_SECTION[-1][1:]]
    n = len(CHANNEL_SECTION)
    h = [r[0] for r in rows]
    bl = [r[1] for r in rows]
    kl = [r[2] for r in rows]
    br = [r[3] for r in rows]
    kr = [r[4] for r in rows]
    aq, lu = [0.0], [bl[0] + br[0]]
    avl, avr, lvl, lvr = [0.0], [0.0], [0.0], [0.0]
    sum_main = bl[0] / kl[0] ** 1.5 + br[0] / kr[0] ** 1.5
    sum_l = sum_r = 0.0
    fp = None  # the floodplain row (0-based), its main width and side widths
    for i in range(1, n + 1):
        dh = h[i] - h[i - 1]
        s_l = math.hypot(bl[i] - bl[i - 1], dh)
        s_r = math.hypot(br[i] - br[i - 1], dh)
        mean_l = (bl[i] + bl[i - 1]) * 0.5 * dh
        mean_r = (br[i] + br[i - 1]) * 0.5 * dh
        if fp is None:
            aq.append(aq[-1] + mean_l + mean_r)
            lu.append(lu[-1] + s_l + s_r)
            sum_main += s_l / kl[i] ** 1.5 + s_r / kr[i] ** 1.5
            avl.append(0.0)
            avr.append(0.0)
            lvl.append(0.0)
            lvr.append(0.0)
        else:
            aq.append(aq[-1] + fp[1] * dh)
            lu.append(lu[-1] + 2.0 * dh)
            avl.append(avl[-1] + mean_l - fp[2] * dh)
            avr.append(avr[-1] + mean_r - fp[3] * dh)
            lvl.append(lvl[-1] + s_l)
            lvr.append(lvr[-1] + s_r)
            sum_l += s_l / kl[i] ** 1.5
            sum_r += s_r / kr[i] ** 1.5
        if fp is None and rows[i][5]:
            fp = (i, bl[i] + br[i], bl[i], br[i])
    r = fp[0] if fp is not None else n
    k_main = (lu[r] / sum_main) ** (2.0 / 3.0)
    k_l = (lvl[n] / sum_l) ** (2.0 / 3.0) if sum_l > 0.0 else 0.0
    k_r = (lvr[n] / sum_r) ** (2.0 / 3.0) if sum_r > 0.0 else 0.0
    root_i = math.sqrt(i_slope)
    q, m = [0.0], [0.0]
    for o in range(1, n + 1):
        v = k_main * (aq[o] / lu[o]) ** (2.0 / 3.0) * root_i * aq[o]
        if o > r:
            v += k_l * (avl[o] / lvl[o]) ** (2.0 / 3.0) * root_i * avl[o]
            v += k_r * (avr[o] / lvr[o]) ** (2.0 / 3.0) * root_i * avr[o]
        q.append(q[-1] + 1e-4 if q[-1] > v else v)
        m.append((h[o] - h[o - 1]) / (q[o] - q[o - 1]))
    total = sum(q[k] / i_slope * (m[k] + (m[k] if k == n else m[k + 1])) * 0.5 for k in range(1, n + 1))
    return total / n


class Reaches:
    """Channel reaches (Kalinin-Miljukov cascades over a compound section)
    below the catchments, in the file .TRS: by default one, S001, between the
    outlet catchment and the gauge point; with --reaches one below every
    catchment (S001 below A001, ...). Each channel takes its catchment's
    outflow and hands it on to where the catchment drained before."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--reaches", action="store_true", help="a channel below every catchment")
        ap.add_argument("--no-reaches", action="store_true", help="no channel at all")
        ap.add_argument("--channel-sections", type=int, default=0, metavar="N",
                        help="every channel exactly N Kalinin-Miljukov sections long (1 to 12)")

    def __init__(self, a, ap):
        if a.reaches and a.no_reaches:
            ap.error("--reaches and --no-reaches exclude each other")
        if a.channel_sections and not 1 <= a.channel_sections <= 12:
            ap.error("--channel-sections takes 1 to 12")
        self.every = a.reaches
        self.none = a.no_reaches
        self.sections = a.channel_sections
        self.records = []  # (key, catchment number)

    def caption(self):
        if self.none:
            return "no routing reach"
        return "a channel below every catchment" if self.every else "a channel below the outlet catchment"

    def place(self, net, outlet):
        catchments = next((k for k in net.kinds if isinstance(k, Catchments)), None)
        if self.none or catchments is None:
            return
        n = catchments.n
        # The catchments draining into each one, itself included.
        self.upstream = {i: [i] for i in range(1, n + 1)}
        for k in range(1, n):  # a catchment drains into one of a higher number
            self.upstream[n - (n - k - 1) // 2] += self.upstream[k]
        chosen = range(1, n + 1) if self.every else [n]
        elements = []
        for e in net.elements:
            name, key, out, wel, bil = e
            i = int(key[1:]) if key.startswith("A") else 0
            if i in chosen:
                reach = "S%03d" % (i if self.every else 1)
                self.records.append((reach, i))
                catchments.downstream[i] = reach
                elements.append((name, key, reach, wel, bil))
                elements.append(("Channel %d" % len(self.records), reach, out, True, False))
            else:
                elements.append(e)
        net.elements = elements

    def add_series(self, series, hours):
        pass

    def write(self, project):
        if not self.records:
            return
        lines = ["[SETTINGS]", "VERSION=2.0",
                 "* channel records of layout 2.0: a compound section, heights above the bed"]
        for key, i in self.records:
            # A few km long, 1 to 3 per mille; the mean discharge of the
            # catchments above at about 250 mm a year.
            length = 2000.0 + (53 * i) % 3000
            slope = 1.0 + (7 * i) % 20 / 10.0
            if self.sections:
                # The length of N characteristic lengths: the section count
                # L / L_char lies on N, far from the halves that round.
                length = round(self.sections * channel_characteristic_length(slope))
            area = sum(150.0 + (37 * k) % 200 for k in self.upstream[i])
            mq = area * 1e4 * 0.25 / (HOURS_PER_YEAR * 3600.0)
            lines.append(trs_line(key, 3, length, CHANNEL_SECTION[0], slope, 0.0, mq))
            for row in CHANNEL_SECTION[1:]:
                lines.append(trs_line(row=row, first_loss=False))
        project.write_system_file(".TRS", lines)


def tal_line(fields):
    """A line of the reservoir file: a blank in column 1, then each field
    (column, width, text, right-aligned) in its columns."""
    l = " "
    for col, width, text, right in fields:
        l = put(l, col, width, text, right)
    return l


def tal_release_line(target, code, source, amount, fktcode="1", hya="", jgg=""):
    """A release function of layout 1.8: its target, code, the table's
    interpolation letters, the table type, active, its source and amount
    [m3/s], and a structure or an annual cycle."""
    fields = [(31, 4, target, False), (42, 3, code, False), (48, 1, "J", False), (50, 1, "N", False),
              (52, 1, fktcode, False), (58, 1, "J", False), (59, 3, str(source), True),
              (78, 6, amount, True)]
    if hya:
        fields.append((64, 3, hya, True))
    if jgg:
        fields.append((68, 3, jgg, True))
    return tal_line(fields)


def fkt_line(key, code, kind, x, y):
    """A line of the function file: the statement (key, code and type) on
    the first line of a table, then X and Y; the variant's date 1 January."""
    l = ""
    if key:
        l = put(l, 4, 4, key, right=False)
        l = put(l, 33, 3, code, right=False)
        l = put(l, 39, 1, str(kind))
        l = put(l, 75, 11, " 1. 1 00:00", right=False)
    l = put(l, 50, 10, x)
    l = put(l, 61, 8, y)
    return l


# The annual cycle of the reservoir's seasonal release rule, January to
# December: more water in the dry summer, less while it fills in winter.
RESERVOIR_CYCLE = (4, [0.6, 0.6, 0.7, 0.8, 1.0, 1.3, 1.5, 1.5, 1.3, 1.0, 0.8, 0.7])


# The supply withdrawal of a reservoir [m3/s] over its annual cycle 5 (none
# in winter, the most in the dry September), the limit above which it cuts
# the seasonal release [m3/s] (reached in September only) and the content
# below which it does [1000 m3].
SUPPLY = ("0.02", "0.025", "250")
SUPPLY_CYCLE = (5, [0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.5, 0.5, 0.0, 0.0])


class Reservoirs:
    """One reservoir T001 on the main river below the outlet catchment (also
    with --reservoir); with --reservoirs, one below every catchment (T001
    below A001, ...); with --no-reservoir, none. Each has the files' records
    of the same kinds: in .TAL its storage curve, evaporation from its
    surface, a seasonal release rule over the annual cycle 4, a release
    sequence of .QAB, a weir spillway, a supply withdrawal (delivered to the
    gauge by a single reservoir, down the river by each of several) and a
    rule between releases: while the withdrawal takes more than
    its limit and the content is low, the seasonal release gives up the
    excess; in .FKT the tables of the three releases; in .QAB the sequence;
    in .HYA its weir (the structure of the reservoir's number)."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--reservoir", action="store_true",
                        help="a reservoir T001 on the main river below the outlet catchment")
        ap.add_argument("--reservoirs", action="store_true", help="a reservoir below every catchment")
        ap.add_argument("--no-reservoir", action="store_true", help="no reservoir at all")

    def __init__(self, a, ap):
        if sum(1 for x in (a.reservoir, a.reservoirs, a.no_reservoir) if x) > 1:
            ap.error("--reservoir, --reservoirs and --no-reservoir exclude each other")
        self.every = a.reservoirs
        self.one = not a.reservoirs and not a.no_reservoir
        self.records = []  # (key, element it drains into)

    def caption(self):
        if self.every:
            return "a reservoir below every catchment"
        return "a reservoir below the outlet catchment" if self.one else ""

    def place(self, net, outlet):
        catchments = next((k for k in net.kinds if isinstance(k, Catchments)), None)
        if not (self.one or self.every) or catchments is None:
            return
        chosen = range(1, catchments.n + 1) if self.every else [catchments.n]
        elements = []
        for e in net.elements:
            name, key, out, wel, bil = e
            i = int(key[1:]) if key.startswith("A") else 0
            if i in chosen:
                res = "T%03d" % (i if self.every else 1)
                self.records.append((res, out))
                catchments.downstream[i] = res
                elements.append((name, key, res, wel, bil))
                # A single reservoir delivers its supply past the river to the
                # gauge; with one below every catchment, or when the river
                # itself reaches the gauge next, it goes down the river.
                elements.append(("Reservoir %d" % len(self.records), res, out, True, True,
                                 GAUGE if self.supplies_gauge(out) else ""))
            else:
                elements.append(e)
        net.elements = elements

    def supplies_gauge(self, below):
        """Whether the supply has an outlet of its own to the gauge: a second
        outlet into the element the river drains into would make that
        element's inflow twice."""
        return self.one and below != GAUGE

    def add_series(self, series, hours):
        pass

    @staticmethod
    def tal_lines(key, below, weir, supply_to):
        lines = [tal_line([(4, 4, key, False), (11, 10, "250", True), (24, 10, "400", True),
                           (37, 3, "0", True), (43, 8, "300.0", True), (54, 8, "310.0", True),
                           (101, 14, "0", True), (116, 1, "N", False), (118, 1, "0", False),
                           (120, 1, "1", False)]),
                 tal_line([(4, 4, key, False), (42, 3, "1", True), (47, 3, "4", True), (52, 3, "0", True),
                           (57, 3, "1", True)]),
                 "* storage curve: level [mNN], content [share of the capacity], area [ha]"]
        for level, share, area in [(300.0, 0.0, 0.0), (303.0, 0.1, 4.0), (306.0, 0.35, 9.0),
                                   (309.0, 0.75, 14.0), (310.0, 1.0, 16.0)]:
            lines.append(tal_line([(42, 7, "%.1f" % level, True), (50, 10, "%.2f" % share, True),
                                   (61, 8, "%.1f" % area, True)]))
        lines.append(tal_line([(35, 4, "ENDE", False), (42, 7, "0", True), (50, 10, "0", True), (61, 8, "0", True)]))
        lines.append("* evaporation from the water surface [mm/d]")
        lines.append(tal_line([(42, 3, "EPQ", False), (59, 3, "1", True), (78, 6, "2.0", True)]))
        lines.append("* releases: the seasonal rule, the sequence of .QAB, the weir spillway and the supply")
        lines.append(tal_release_line(below, "QAA", 1, "0.02", jgg=str(RESERVOIR_CYCLE[0])))
        lines.append(tal_release_line(below, "QAB", 0, "0"))
        lines.append(tal_release_line(below, "QUE", 3, "0", hya=str(weir)))
        lines.append(tal_release_line(supply_to, "QAW", 1, SUPPLY[0], jgg=str(SUPPLY_CYCLE[0])))
        lines.append("* while the supply takes more than %s m3/s and the content is below %s thousand m3,"
                     % (SUPPLY[1], SUPPLY[2]))
        lines.append("* the seasonal release gives up the excess")
        lines.append(tal_line([(11, 3, "QAW", False), (18, 6, SUPPLY[1], True), (40, 10, SUPPLY[2], True),
                               (61, 3, "QAA", False), (86, 3, "0", True)]))
        return lines

    def write(self, project):
        if not self.records:
            return
        lines = ["[SETTINGS]", "VERSION=1.8",
                 "* reservoir records: start and capacity [1000 m3], lowest and reference level [mNN]"]
        fkt, qab = [], []
        hya = ["* Hydraulic structures: the spillways of the reservoirs",
               "*  Id   Ktr  Kind Typ  Crest  Width  Mu"]
        for k, (key, below) in enumerate(self.records, start=1):
            lines += self.tal_lines(key, below, k, GAUGE if self.supplies_gauge(below) else below)
            # Both releases run at their value above 0.1 % of the capacity;
            # a sequence's table is of type 6.
            for code, kind in (("QAA", 1), ("QAB", 6), ("QAW", 1)):
                for m, (x, y) in enumerate([("0.0", "0.0"), ("0.001", "1.0"), ("1.0", "1.0")]):
                    fkt.append(fkt_line(key if m == 0 else "", code, kind, x, y))
            # A minimum flow. A sequence is indexed by the run's own steps (a
            # warm-started job begins it again), so the example's holds one
            # value and a job from a saved state continues the year exactly.
            for m, v in enumerate(["0.005"] * 49):
                l = ""
                if m == 0:
                    l = put(l, 4, 4, key, right=False)
                    l = put(l, 9, 3, "QAB", right=False)
                qab.append(put(l, 21, 8, v))
            hya.append(put(put("", 1, 6, str(k)), 7, 38, "      0     1     1   309.0  20.0  0.6", right=False))
        project.write_system_file(".TAL", lines)
        project.write_system_file(".FKT", fkt)
        project.write_system_file(".QAB", qab)
        project.write_system_file(".HYA", hya)

        jgg = project.path(".JGG")
        with open(jgg, "ab") as f:
            for cycle in (RESERVOIR_CYCLE, SUPPLY_CYCLE):
                for month, v in enumerate(cycle[1], start=1):
                    l = ""
                    if month == 1:
                        l = put(l, 3, 1, "1")
                        l = put(l, 4, 3, str(cycle[0]))
                    l = put(l, 10, 2, "1")
                    l = put(l, 13, 2, str(month))
                    l = put(l, 16, 5, "%.2f" % v)
                    f.write(l.encode("cp1252") + b"\r\n")


# The annual cycle of the headwater catchments' outflow temperature: its
# number in .JGG and the monthly factors on the base temperature.
WATER_TEMPERATURE_CYCLE = (6, [0.45, 0.45, 0.6, 0.85, 1.15, 1.45, 1.65, 1.65, 1.4, 1.1, 0.8, 0.55])
# The air-temperature series (its number in .EXT), the equilibrium
# temperature of the reaches.
AIR_TEMPERATURE_SERIES = 100


def tem_line(key, kind, source, value, cycle=0, series=0, alpha=0.0):
    """A relation line of [TEMPERATUR] of layout 1.1: the key, active, the
    relation type, the heat-exchange coefficient [W/(m2 K)], the source (1 a
    base temperature times the annual cycle, 2 a series), the base
    temperature [degC], the cycle and the series."""
    l = put("", 4, 4, key, right=False)
    l = put(l, 11, 3, "1")
    l = put(l, 18, 4, str(kind))
    l = put(l, 49, 6, "%.1f" % alpha)
    l = put(l, 68, 4, str(source))
    l = put(l, 73, 6, "%.1f" % value)
    l = put(l, 80, 3, str(cycle))
    l = put(l, 84, 3, "0")
    return put(l, 88, 6, str(series))


def tem_layered_line(key, kind, top, bottom, layers, k_up, k_low, method, series):
    """A relation line of the layered model of a reservoir: the key, active,
    the relation type (3 with circulation), the start temperatures at the top
    and the bottom [degC], the number of layers, the depth of the exchange
    with the bed [m] (0: the whole bed), the exchange coefficients of the
    upper and the lower layers, their method, and the air temperature from
    the series (source 2)."""
    l = put("", 4, 4, key, right=False)
    l = put(l, 11, 3, "1")
    l = put(l, 18, 4, str(kind))
    l = put(l, 25, 6, "%.1f" % top)
    l = put(l, 31, 6, "%.1f" % bottom)
    l = put(l, 38, 4, str(layers))
    l = put(l, 43, 6, "0.0")
    l = put(l, 49, 6, "%.1f" % k_up)
    l = put(l, 55, 6, "%.1f" % k_low)
    l = put(l, 62, 3, str(method))
    l = put(l, 68, 4, "2")
    l = put(l, 73, 6, "0.0")
    l = put(l, 80, 3, "0")
    l = put(l, 84, 3, "0")
    return put(l, 88, 6, str(series))


def tem_layered_head():
    """The comment line over the layered models' lines."""
    l = "*"
    for col, width, label in [(4, 4, "key"), (11, 3, "on"), (18, 4, "type"), (25, 6, "top"), (31, 6, "bottom"),
                              (38, 4, "NLAM"), (43, 6, "depth"), (49, 6, "Kup"), (55, 6, "Klow"), (62, 3, "mth"),
                              (68, 4, "src"), (73, 6, "T"), (80, 3, "JGG"), (84, 3, "TGG"), (88, 6, "ZRE")]:
        l = put(l, col, width, label, right=col != 4)
    return l


def tem_head():
    """The comment line over the relation lines, each label over its field."""
    l = "*"
    for col, width, label in [(4, 4, "key"), (11, 3, "on"), (18, 4, "type"), (49, 6, "alpha"), (68, 4, "src"),
                              (73, 6, "T"), (80, 3, "JGG"), (84, 3, "TGG"), (88, 6, "ZRE")]:
        l = put(l, col, width, label, right=col != 4)
    return l


class WaterTemperatures:
    """With --temperature, the water temperatures in the file .TEM: the
    headwater catchments (those no other catchment drains into) deliver a
    base temperature times an annual cycle (cycle 6 of .JGG), every channel
    reach warms or cools its water towards the air temperature of the series
    temp.bin on its way, every reservoir follows its water in ten layers
    (the layered model with circulation, 12 degC at the top and 4 degC at the
    bottom at the start, exchanging heat with the air of temp.bin) and gives
    the level and the volume of its water below 10 degC; every other element
    mixes what it receives."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--temperature", action="store_true", help="water temperatures (.TEM)")

    def __init__(self, a, ap):
        self.on = a.temperature
        self.headwaters = []
        self.reaches = []
        self.reservoirs = []

    def caption(self):
        return ""

    def place(self, net, outlet):
        if not self.on:
            return
        catchments = next((k for k in net.kinds if isinstance(k, Catchments)), None)
        if catchments is not None:
            n = catchments.n
            fed = {downstream_of(i, n, outlet) for i in range(1, n + 1)}
            self.headwaters = [key_of(i) for i in range(1, n + 1) if key_of(i) not in fed]
        self.reaches = [e[1] for e in net.elements if e[1].startswith("S")]
        self.reservoirs = [e[1] for e in net.elements if e[1].startswith("T")]

    def add_series(self, series, hours):
        pass

    def write(self, project):
        if not self.on:
            return
        lines = ["[SETTINGS]", "VERSION=1.1", "AKTIV=1", "STARTTEMP=8.0", "SOHLTEMP=4.0",
                 "[TEMPERATUR]", "Start=0",
                 tem_head()]
        for k, key in enumerate(self.headwaters):
            lines.append(tem_line(key, 1, 1, 7.5 + 0.5 * (k % 4), cycle=WATER_TEMPERATURE_CYCLE[0]))
        for key in self.reaches:
            lines.append(tem_line(key, 2, 2, 0.0, series=AIR_TEMPERATURE_SERIES, alpha=1.0))
        if self.reservoirs:
            lines.append(tem_layered_head())
            for key in self.reservoirs:
                lines.append(tem_layered_line(key, 3, 12.0, 4.0, 10, 2.0, 2.0, 1, AIR_TEMPERATURE_SERIES))
            lines += ["[TEMP_HYPO]", "Count=2", 'T HT1 10.0 "Height of 10 degC"', 'V HV1 10.0 "Volume below 10 degC"']
        project.write_system_file(".TEM", lines)

        with open(project.path(".JGG"), "ab") as f:
            for month, v in enumerate(WATER_TEMPERATURE_CYCLE[1], start=1):
                l = ""
                if month == 1:
                    l = put(l, 3, 1, "1")
                    l = put(l, 4, 3, str(WATER_TEMPERATURE_CYCLE[0]))
                l = put(l, 10, 2, "1")
                l = put(l, 13, 2, str(month))
                l = put(l, 16, 5, "%.2f" % v)
                f.write(l.encode("cp1252") + b"\r\n")


class Substances:
    """With --substances N (1 to 50), the substances file .QUA with N active
    substances S01 ... and the inflow element E001 (.EIN), 1 m3/s carrying
    every substance at 1, 2, ... mg/l into the element below catchment A001,
    so that the substances pass the catchments' outlets, the reaches and
    the reservoirs below it."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--substances", type=int, default=0, help="substances carried by an inflow element")

    def __init__(self, a, ap):
        if a.substances < 0 or a.substances > 50:
            ap.error("--substances must be 0 to 50")
        self.n = a.substances

    def caption(self):
        return "%d substances from an inflow element" % self.n if self.n else ""

    def place(self, net, outlet):
        if self.n == 0:
            return
        catchments = next((k for k in net.kinds if isinstance(k, Catchments)), None)
        below = catchments.downstream[1] if catchments is not None else outlet
        net.elements.insert(0, ("Substance inflow", "E001", below, True, False))

    def add_series(self, series, hours):
        pass

    def write(self, project):
        if self.n == 0:
            return
        rows = ["%d|S%02d|1|Substance %d" % (k, k, k) for k in range(1, self.n + 1)]
        project.write_system_file(".QUA", ["[SETTINGS]", "VERSION=1.1", "AKTIV=1", "[STOFF]",
                                           "Fields=ID|KENNUNG|AKTIV|BESCHREIBUNG", "Start="] + rows)
        lines = ["[SETTINGS]", "VERSION=1.2", "[SYSTEMELEMENT]",
                 "Fields=KENSYS|CALCMODE|QM|JGG|WGG|TGG|DATEIID|FAKTOR|STOFFKNG|STOFFTYP|STOFFSYSVERWEIS|"
                 "STOFFQABVERWEIS", "Start=1", "E001|1|1|0|0|0|0|100| | | |1"]
        lines += [" |1|%d|0|0|0|0|100|S%02d|C| |1" % (k, k) for k in range(1, self.n + 1)]
        project.write_system_file(".EIN", lines)


# The element kinds the generator writes, in the order of the system file,
# and the water temperatures over them.
# The report's figures: (name, label, input file, search string, rows below
# it, first column, width), or ("head", label) for a heading. The columns are
# those of the maxima report .MAX (the channel's row ";S001;": its first
# outflow and the date of the maximum) and of the pages of the water-balance
# report .BLZ: the first "+| T001 |" row is the storage page's (the lowest
# content and its date), the balance page "*VBZ" has the reservoir's row 16
# lines below its mark, "| A001|   0 |" is the catchment's total row of its
# water-balance page (the gross precipitation) and its 1QAB row of the flows
# page follows its 1ZU row (the sum in 1000 m3).
def report_items(system, n):
    mx, blz = system + ".MAX", system + ".BLZ"
    items = [
        ("head", "Channel S001 (outlet)"),
        ("S001max", "Largest outflow [m3/s]", mx, ";S001;", 0, 47, 10),
        ("S001date", "on", mx, ";S001;", 0, 84, 16),
        ("head", "Reservoir T001"),
        ("T001min", "Lowest content [1000 m3]", blz, "+| T001 |", 0, 42, 15),
        ("T001date", "on", blz, "+| T001 |", 0, 58, 16),
        ("T001dS", "Content change [1000 m3]", blz, "*VBZ", 16, 10, 15),
        ("T001evap", "Evaporation [1000 m3]", blz, "*VBZ", 16, 26, 15),
        ("T001in", "Inflow [1000 m3]", blz, "*VBZ", 16, 42, 15),
        ("T001out", "Releases [1000 m3]", blz, "*VBZ", 16, 58, 15),
        ("head", "Catchments"),
    ]
    for i in range(1, n + 1):
        k = key_of(i)
        items.append(("%sP" % k, "%s precipitation [mm]" % k, blz, "| %s|   0 |" % k, 0, 28, 12))
        items.append(("%sQ" % k, "%s outflow [1000 m3]" % k, blz, "| %s 1ZU" % k, 1, 18, 15))
    return items


def zre_head(name, unit, key):
    """The four head lines of a ZRE series of the year: the marker, the name
    and unit, the key, the period."""
    end = START + datetime.timedelta(hours=HOURS_PER_YEAR)
    return ["*ZRE", "%-15s%s" % (name, unit), "%-10s%10.1f%10.1f%10.1f" % (key, 0.0, 0.0, 0.0),
            "%s %s" % (START.strftime("%Y%m%d %H:%M"), end.strftime("%Y%m%d %H:%M"))]


class PostProcessing:
    """With --post-processing, the post-processing of the run's year (for the
    layout of one channel S001 below one reservoir T001): <System>.pop with
    the return-period statistics of the result file, the conversion of S001's
    outflow into a PI XML file and of T001's content into a ZRE file, two
    reports of the year's figures (text, and HTML made into a PDF), and the
    task file <System>.tsk, which imports the daily precipitation of Rain.csv
    and runs the statistics and the PI XML export of S001's outflow. Every
    file name is relative to the project folder, the run's working folder."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--post-processing", action="store_true",
                        help="statistics, conversions, reports and a task file after the run (.pop)")

    def __init__(self, a, ap):
        self.on = a.post_processing
        if self.on and (a.no_reaches or a.reaches or a.no_reservoir or a.reservoirs or a.steps < HOURS_PER_YEAR):
            ap.error("--post-processing needs the whole year and the one channel S001 below the one reservoir T001")
        self.n = a.catchments

    def caption(self):
        return ""

    def place(self, net, outlet):
        pass

    def add_series(self, series, hours):
        pass

    def write(self, project):
        if not self.on:
            return
        s = project.system
        project.write_system_file(".pop", [
            "[SETTINGS]", "Mode=1|2|4|5",
            "[STAT_EXTREM]", "Inputfile=%s.WEL" % s,
            "OutputfileDetail=%s.EXTREM.txt" % s, "OutputfileSum=%s.EXTREM.csv" % s,
            "ElementType=", "StatFunction=", "Outlet=1",
            "[ZRE_CONVERT]", "Inputfile=%s.WEL" % s, "Count=2",
            "[ZRE_CONVERT1]", "Quelix_Kng=S001_1AB", "Quelix_Descript=Outflow of channel S001",
            "Outputfile=S001_1AB.zre", "ExportKng=ZRE", "HeaderLines=4",
        ] + zre_head("Channel S001", "m3/s", "S001_1AB") + [
            "[ZRE_CONVERT2]", "Quelix_Kng=T001_VOL", "Quelix_Descript=Content of reservoir T001",
            "Outputfile=T001_VOL.zre", "ExportKng=ZRE", "HeaderLines=4",
        ] + zre_head("Reservoir T001", "Tsd.m3", "T001_VOL") + [
            "[REPORT]", "CountReports=2", "-tpl Year.ini -nomsg", "-tpl YearHtml.ini -nomsg",
            "[TASKSRV]", "CountTask=1", "LogNoDateTime=1", "-tskpath .\\ -tskname %s.tsk" % s,
        ])
        self.write_reports(project)
        self.write_tasks(project)
        self.write_rain_csv(project)

    def write_reports(self, project):
        s = project.system
        title = "Rainfall-runoff example: the year %s - %s" % (
            START.strftime("%d.%m.%Y"), (START + datetime.timedelta(hours=HOURS_PER_YEAR)).strftime("%d.%m.%Y"))
        items = report_items(s, self.n)
        names = [it[0] if it[0] != "head" else "Head%d" % k for k, it in enumerate(items)]

        def item_lines(html):
            lines = []
            for name, it in zip(names, items):
                lines += ["", "[%s]" % name]
                if it[0] == "head":
                    lines += ["Label=%s" % it[1]]
                    if html:
                        lines += ["HTMLStart=<tr><th colspan=\"2\">", "HTMLEnd=</th></tr>"]
                    else:
                        lines += ["EmptyRowsAbove=1"]
                    continue
                _, label, infile, search, below, left, width = it
                lines += ["InputFile=%s" % infile, "SearchString=%s" % search]
                if below:
                    lines += ["RowsBelowSearchString=%d" % below]
                lines += ["IsValue=TRUE", "ValuePosLeft=%d" % left, "ValueLength=%d" % width]
                if html:
                    lines += ["Label=%s</td><td>" % label, "HTMLStart=<tr><td>", "HTMLEnd=</td></tr>"]
                else:
                    lines += ["Label=  " + (label + " ").ljust(30, ".")]
            return lines

        write_text(project.file("Year.ini"), [
            "[SETTINGS]", "OutputFile=%s.Year.txt" % s, "ReportFile=", "IsHeader=1", "StartCol=2",
            "PageRows=30",
            "", "[HEADER]", "CountRows=3", "Start=", title, "=" * len(title), "",
            "", "[ITEMLIST]", "Start="] + names + item_lines(False))
        write_text(project.file("YearHtml.ini"), [
            "[SETTINGS]", "OutputFile=%s.Year.html" % s, "ReportFile=", "CreateHtml=1", "CreatePdf=1",
            "OutputPdf=%s.Year.pdf" % s, "PdfOptions=--webpage --charset cp-1252 -f", "IsHeader=1", "IsFooter=1",
            "", "[HTMLHEADER]", "CountRows=7", "Start=",
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
            "<title>%s</title></head>" % title,
            "<body><h1>%s</h1>" % title,
            "<p>Figures of the run's maxima report %s.MAX and water-balance report %s.BLZ.</p>" % (s, s),
            "<table border=\"1\" cellpadding=\"4\">",
            "<tr><th>Figure</th><th>Value</th></tr>",
            "", "[HTMLFOOTER]", "CountRows=3", "Start=", "</table>",
            "<p><img src=\"" + s + ".Results.png\" width=\"640\" alt=\"Precipitation, hydrographs, the reservoir's"
            " content and the water balance of the run\"></p>", "</body></html>",
            "", "[ITEMLIST]", "Start="] + names + item_lines(True))

    def write_tasks(self, project):
        s = project.system
        variables = [
            ("INPUT", "FILE", "precipitation CSV file", "Rain.csv"),
            ("OUTPUT", "FILE", "precipitation series", "Rain.bin"),
            ("INPUT", "FILE", "converted outflow of S001", "S001_1AB.zre"),
            ("OUTPUT", "FILE", "outflow of S001", "S001.bin"),
            ("INPUT", "FILE", "header information of S001", "S001_PI.BININFO"),
            ("OUTPUT", "FILE", "moments", "S001.mom"),
            ("OUTPUT", "FILE", "extreme values", "S001.extrem"),
            ("OUTPUT", "FILE", "duration curve", "S001.dur"),
            ("OUTPUT", "FILE", "plotting positions", "S001.plotpos"),
            ("OUTPUT", "FILE", "PI XML", "S001.xml"),
        ]
        lines = [
            "[SETTINGS]", "CountTask=2", "IgnoreErrorOnTask=0", "CreateHtmlLog=1",
            "HtmlLogEntries=*|ERROR|WARNING", "HtmlLogPath=", "HtmlLogHeader=TaskLogHead.html",
            "HtmlLogFooter=TaskLogFoot.html",
            "[TASK1]", "Key=Rain", "Name=Daily precipitation from a CSV file",
            "TemplateFile=%s.tsk" % s, "Template=RAINJOBS", "VariablesFile=%s.tsk" % s,
            "[TASK2]", "Key=S001", "Name=Statistics and PI XML of the outflow of S001",
            "TemplateFile=%s.tsk" % s, "Template=S001JOBS", "VariablesFile=%s.tsk" % s,
            "[VARIABLES]", "CountVariables=%d" % len(variables),
        ]
        lines += ["%d;%s;%s;%s" % (k + 1, v[0], v[1], v[2]) for k, v in enumerate(variables)]
        lines += ["[INPUT]", "Count=1", "First=1", "Last=1"]
        for k, v in enumerate(variables):
            lines += ["[%d]" % (k + 1), "Name=%s" % v[2], v[3]]
        lines += [
            "[RAINJOBS]", "CountJobs=2",
            "1;1;0;RAINCSV;IMPORT;daily precipitation of the CSV file",
            "2;1;0;RAINHEAD;BINHEADER;its header information",
            "[RAINCSV]", "Input=%1", "Output=%2", "InputFormat=TXT", "StartRow=2",
            "ColValueStart=18", "ColValueEnd=25",
            "[RAINHEAD]", "Input=%2", "Output=%2", "Description=Daily precipitation",
            "Unit=mm", "Interpretation=SUMDT", "Origin=CSV", "Station=Rain gauge 1",
            "[S001JOBS]", "CountJobs=6",
            "1;1;0;S001ZRE;IMPORT;outflow of S001 from its converted series",
            "2;1;0;S001MOM;MOMENT;moments",
            "3;1;0;S001EXT;EXTREMSTAT;extreme values",
            "4;1;0;S001DUR;DURATION;duration curve",
            "5;1;0;S001PP;PLOTPOS;plotting positions",
            "6;1;0;S001PI;EXPORT;PI XML",
            "[S001ZRE]", "Input=%3", "Output=%4", "InputFormat=ZRE",
            "[S001MOM]", "Input=%4", "Output=%6", "Key=Q", "ValueMode=<>", "TimeMode=ALL",
            "Threshold1=-1", "Threshold2=1000", "Log=0",
            "[S001EXT]", "Input=%4", "Output=%7", "Key=Q", "InputFormat=BIN", "FilterMinMax=0",
            "TnPartielleSerie=1", "SimBlock=13", "Interpretation=1", "ProbabilityMode=0", "CountYears=1",
            "Tn={TN}",
            "[TN]", "Count=4", "2", "5", "10", "100",
            "[S001DUR]", "Input=%4", "Output=%8", "Key=Q", "CalcMode=0", "TimeMode=ALL",
            "Interpretation=1", "Values=0",
            "[S001PP]", "Input=%4", "Output=%9", "Key=Q", "CountYears=1", "WriteFunctions=1", "Tn=1",
            "StartTn=", "5",
            "[S001PI]", "Input=%4", "Output=%10", "OutputFormat=FEWS", "Key=Q", "UseHeaderInfo=1",
            "HeaderInfoFile=%5", "DecimalOut=3",
        ]
        project.write_system_file(".tsk", lines)
        # The PI XML header of S001's series: location and parameter, step, unit, station.
        write_text(project.file("S001_PI.BININFO"), [
            "[ORVELHEADERINFO]", "ExchangeId=S001|Q", "TimeStepMin=60", "Unit=m3/s", "Station=Channel S001"])
        write_text(project.file("TaskLogHead.html"), [
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"/>",
            "<title>Task server log of the example</title>",
            "<script type=\"text/javascript\">function Go(s) { window.location.href = s.value; }</script>",
            "</head><body>",
        ])
        write_text(project.file("TaskLogFoot.html"), ["<p>Task server ${Version}</p>", "</body></html>"])

    def write_rain_csv(self, project):
        """The daily precipitation of March 2001 in the first series, in mm."""
        hourly = precipitation(HOURS_PER_YEAR, 20001 + 7919)
        first = (datetime.datetime(2001, 3, 1) - START).days
        lines = ["Date;Precipitation [mm]"]
        for d in range(first, first + 31):
            day = START + datetime.timedelta(days=d)
            lines.append("%s;%8.1f" % (day.strftime("%d.%m.%Y %H:%M"), sum(hourly[24 * d:24 * d + 24])))
        write_text(project.file("Rain.csv"), lines)


# The start contents of the reservoir T001 [1000 m3] in the scenarios 1, 2,
# ...: the first is that of .TAL, so that scenario 1 is the plain run.
SCENARIO_START_CONTENTS = [250.0, 150.0, 350.0, 100.0, 400.0, 50.0, 300.0, 200.0]


class Scenarios:
    """With --scenarios N, a scenario system of N scenarios (<System>.SCE):
    every scenario runs the whole period (ISSIMSTARTFIX=1), and its one
    object sets the start content of the reservoir T001 from T001.VOL
    (SCENARIO_START_CONTENTS), so that a job "-sce=k" equals run k of the
    series. Places no element."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--scenarios", type=int, default=0,
                        help="a scenario file of N scenarios of T001's start content (.SCE)")

    def __init__(self, a, ap):
        if a.scenarios < 0 or a.scenarios > len(SCENARIO_START_CONTENTS):
            ap.error("--scenarios must be 0 to %d" % len(SCENARIO_START_CONTENTS))
        if a.scenarios and a.no_reservoir:
            ap.error("--scenarios needs the reservoir T001")
        self.n = a.scenarios

    def caption(self):
        return "%d scenarios of the reservoir's start content" % self.n if self.n else ""

    def place(self, net, outlet):
        pass

    def add_series(self, series, hours):
        pass

    def write(self, project):
        if self.n == 0:
            return
        obj = ""
        obj = put(obj, 4, 3, "1")               # object number
        obj = put(obj, 8, 4, "T001", right=False)
        obj = put(obj, 17, 3, "VOL", right=False)  # the start content
        obj = put(obj, 23, 1, "3")              # from its file
        obj = put(obj, 28, 1, "0")              # wave type (not used)
        obj = put(obj, 30, 1, "1")
        obj = put(obj, 116, 8, "T001.VOL", right=False)
        head = "*"
        for col, text in ((4, "Obj"), (8, "Key"), (17, "Sta"), (23, "O"), (26, "Typ"), (30, "V"), (116, "File")):
            head = put(head, col, len(text), text, right=False)
        project.write_system_file(".SCE", [
            "ISSIMSTARTFIX=1", "SCESTART=1", "SCELAST=%d" % self.n,
            "* The start content of the reservoir T001 [1000 m3], scenario by scenario, from T001.VOL",
            head, obj,
        ])
        write_text(project.file("T001.VOL"), ["*SCEVOL start content of T001 [1000 m3]", "*A"] +
                   ["%d %.1f" % (k, SCENARIO_START_CONTENTS[k - 1]) for k in range(1, self.n + 1)])


def loop_demand_factor(run):
    """The factor on the supply cycle in Monte-Carlo run `run` (1, 2, ...)."""
    return 0.5 + 0.1 * run


class MonteCarloLoop:
    """With --montecarlo N, a Monte-Carlo job (SimMode=SIMLOOP) of N runs of
    the twelve months from the start, monthly steps. Its loop file
    <System>.lop has an input element, which gives the reservoir's supply
    cycle in run r the monthly values of SUPPLY_CYCLE times
    loop_demand_factor(r) (supply_cycle.txt, one record per run), and two
    output elements, which record the supply of T001 (its second outflow,
    T001_2AB.txt) and its content (T001_VOL.txt), each with the statistics
    of its runs (.sta) after the last run. Places no element."""

    @staticmethod
    def add_options(ap):
        ap.add_argument("--montecarlo", type=int, default=0,
                        help="a Monte-Carlo job of N runs of growing supply (.lop)")

    def __init__(self, a, ap):
        if a.montecarlo < 0 or a.montecarlo > 999:
            ap.error("--montecarlo must be 0 to 999")
        if a.montecarlo and (a.no_reservoir or a.post_processing or a.scenarios or a.steps < HOURS_PER_YEAR):
            ap.error("--montecarlo needs the reservoir T001 and the whole year, "
                     "without --post-processing and --scenarios")
        self.n = a.montecarlo

    def caption(self):
        return "%d Monte-Carlo runs of growing supply" % self.n if self.n else ""

    def environment(self, lines):
        if self.n == 0:
            return lines
        out = []
        for l in lines:
            if l.startswith("SimMode="):
                l = "SimMode=SIMLOOP"
            # The loop's steps are months: a progress line per step.
            if l.startswith("ViewTimeStep="):
                l = "ViewTimeStep=1"
            if l == "[CALC]":
                out += ["[SIMLOOP]", "TimeStepCount=12", "LoopCount=%d" % self.n, "UseSimStart=TRUE",
                        "QGeneration=FALSE"]
            out.append(l)
        return out

    def place(self, net, outlet):
        pass

    def add_series(self, series, hours):
        pass

    def write(self, project):
        if self.n == 0:
            return
        elements = [
            ("Supply cycle", ["Modus=1", "Element=JGG", "Kng=GGL", "ObjID=%d" % SUPPLY_CYCLE[0],
                              "InputDatei=supply_cycle.txt"]),
            ("Supply of T001", ["Modus=0", "Element=T001", "Kng=2AB", "OutputDatei=T001_2AB.txt",
                                "OutputDateiStat=T001_2AB.sta", "DecimalOut=5"]),
            ("Content of T001", ["Modus=0", "Element=T001", "Kng=VOL", "Zuordnung=VOL",
                                 "OutputDatei=T001_VOL.txt", "OutputDateiStat=T001_VOL.sta"]),
        ]
        lines = ["[SETTINGS]", "LogDatei=loop.log", "NElemente=%d" % len(elements)]
        for k, (name, keys) in enumerate(elements, start=1):
            lines += ["[ELEMENT%d]" % k, "Name=" + name] + keys
        project.write_system_file(".lop", lines)
        # The records begin with the month of the start (October).
        months = [(START.month - 1 + k) % 12 for k in range(12)]
        records = ["* one record per run: the run number and the supply cycle's twelve values from October",
                   "Startmonat %d" % START.month]
        for r in range(1, self.n + 1):
            f = loop_demand_factor(r)
            records.append("%d " % r + " ".join("%.2f" % (SUPPLY_CYCLE[1][m] * f) for m in months))
        write_text(project.file("supply_cycle.txt"), records)


ELEMENT_KINDS = [Catchments, Reaches, Reservoirs, Substances, WaterTemperatures, PostProcessing,
                 Scenarios, MonteCarloLoop]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("outdir")
    for kind in ELEMENT_KINDS:
        kind.add_options(ap)
    ap.add_argument("--system", default="Demo")
    ap.add_argument("--binary", action="store_true", help="binary main results")
    ap.add_argument("--no-storage", action="store_true", help="no results of the conceptual storages (.STR)")
    ap.add_argument("--no-soil", action="store_true", help="no soil results (Soil=0)")
    ap.add_argument("--no-blz", action="store_true", help="no water-balance report")
    ap.add_argument("--steps", type=int, default=HOURS_PER_YEAR, help="hours simulated (at most a year)")
    a = ap.parse_args()
    kinds = [kind(a, ap) for kind in ELEMENT_KINDS]
    hours = min(max(a.steps, 1), HOURS_PER_YEAR)
    os.makedirs(a.outdir, exist_ok=True)
    project = Project(a.outdir, a.system)

    write_run_control(project)
    write_environment(project, a, hours, kinds)
    build_network(kinds).write(project)
    series = InputSeries()
    for kind in kinds:
        kind.write(project)
        kind.add_series(series, hours)
    series.write(project)


if __name__ == "__main__":
    main()
