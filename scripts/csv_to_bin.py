#!/usr/bin/python3
"""Writes a binary input series (.bin) from a CSV file of dated values.

    scripts/csv_to_bin.py Rain.csv Rain.bin [--sep ";"] [--skip 1]
                          [--format "%d.%m.%Y %H:%M"] [--strict]

Every line after the `--skip` heading lines holds a date in `--format` and a
value, separated by `--sep`; empty lines are passed over. A value field that
is empty or does not read as a number is written as the missing value
-9999.999, and their count is shown. The dates must ascend.

When most intervals between the dates are one step, every longer interval
that is a whole number of steps is a gap: each gap is named by its first
missing date and its length, and the missing value is written for each of
its dates, so that the run treats it by the series' missing-value mode
(item 7 of <System>.EXT). With --strict a gap refuses the file instead.

The file: a head record of 12 bytes (byte 247, the record length 12 as a
24-bit number with the low byte first, zeros), then per value 12 bytes: the
date as a little-endian double of hours since 1 January 1601 00:00 and the
value as a little-endian single.
"""
import argparse
import collections
import datetime
import math
import struct
import sys

ORIGIN = datetime.datetime(1601, 1, 1)
MISSING = -9999.999


def hours_since_origin(date):
    days = (date - ORIGIN).days
    return days * 24 + date.hour + date.minute / 60 + date.second / 3600


def read_value(text):
    """The value of a field; None when it is empty or not a number."""
    try:
        value = float(text)
    except ValueError:
        return None
    return value if math.isfinite(value) else None


def read_csv(path, sep, skip, date_format):
    rows, unread = [], []
    with open(path, encoding="cp1252") as f:
        for number, line in enumerate(f, start=1):
            if number <= skip or not line.strip():
                continue
            fields = line.rstrip("\r\n").split(sep)
            try:
                date = datetime.datetime.strptime(fields[0].strip(), date_format)
            except ValueError as e:
                sys.exit(f"{path}, line {number}: {e}")
            value = read_value(fields[1]) if len(fields) > 1 else None
            if value is None:
                unread.append(number)
                value = MISSING
            if rows and hours_since_origin(date) <= rows[-1][0]:
                sys.exit(f"{path}, line {number}: the dates do not ascend")
            rows.append((hours_since_origin(date), value))
    return rows, unread


def seconds(hours):
    return round(hours * 3600)


def regular_step(rows):
    """The interval in seconds that more than half of the intervals have, or None."""
    counts = collections.Counter(seconds(b[0] - a[0]) for a, b in zip(rows, rows[1:]))
    for step, count in counts.items():
        if step > 0 and 2 * count > len(rows) - 1:
            return step
    return None


def find_gaps(rows, step):
    """(index of the row before, first missing hours, missing dates) of every gap."""
    gaps = []
    for i, (a, b) in enumerate(zip(rows, rows[1:])):
        interval = seconds(b[0] - a[0])
        if interval > step and interval % step == 0:
            gaps.append((i, a[0] + step / 3600, interval // step - 1))
    return gaps


def fill_gaps(rows, step, gaps):
    out, at = [], {i: n for i, _, n in gaps}
    for i, row in enumerate(rows):
        out.append(row)
        for j in range(1, at.get(i, 0) + 1):
            out.append((row[0] + j * step / 3600, MISSING))
    return out


def date_text(hours):
    return (ORIGIN + datetime.timedelta(hours=hours)).strftime("%d.%m.%Y %H:%M")


def step_text(step):
    for unit, size in (("d", 86400), ("h", 3600), ("min", 60)):
        if step % size == 0:
            return f"{step // size} {unit}"
    return f"{step} s"


def write_bin(path, rows):
    with open(path, "wb") as f:
        f.write(bytes([247, 12, 0, 0]) + bytes(8))
        for hours, value in rows:
            f.write(struct.pack("<df", hours, value))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                epilog=__doc__.split("\n\n", 1)[1],
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("csv")
    p.add_argument("bin")
    p.add_argument("--sep", default=";")
    p.add_argument("--skip", type=int, default=1, help="heading lines (default 1)")
    p.add_argument("--format", default="%d.%m.%Y %H:%M", help="the date's format (strptime)")
    p.add_argument("--strict", action="store_true",
                   help="refuse a file with a gap (a stretch of steps without a line) instead of "
                        "writing the missing value for it")
    a = p.parse_args()
    rows, unread = read_csv(a.csv, a.sep, a.skip, a.format)
    if unread:
        lines = ", ".join(str(n) for n in unread[:10]) + (", ..." if len(unread) > 10 else "")
        print(f"{a.csv}: {len(unread)} value fields empty or unreadable, written as the missing value "
              f"{MISSING} ({'line' if len(unread) == 1 else 'lines'} {lines})")
    step = regular_step(rows)
    gaps = find_gaps(rows, step) if step else []
    for _, first, n in gaps:
        print(f"{a.csv}: gap from {date_text(first)}: {n} steps of {step_text(step)} without a line")
    if gaps and a.strict:
        sys.exit(f"{a.csv}: {len(gaps)} gaps; nothing written (--strict)")
    missing = sum(n for _, _, n in gaps)
    if gaps:
        rows = fill_gaps(rows, step, gaps)
        print(f"{a.csv}: the missing value {MISSING} written for the {missing} dates of the gaps")
    write_bin(a.bin, rows)
    print(f"{a.bin}: {len(rows)} values")


if __name__ == "__main__":
    main()
