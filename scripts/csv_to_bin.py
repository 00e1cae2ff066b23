#!/usr/bin/python3
"""Writes a binary input series (.bin) from a CSV file of dated values.

    scripts/csv_to_bin.py Rain.csv Rain.bin [--sep ";"] [--skip 1]
                          [--format "%d.%m.%Y %H:%M"]

Every line after the `--skip` heading lines holds a date in `--format` and a
value, separated by `--sep`; empty lines are passed over and a value that is
empty is written as the missing value -9999.999. The dates must ascend.

The file: a head record of 12 bytes (byte 247, the record length 12 as a
24-bit number with the low byte first, zeros), then per value 12 bytes: the
date as a little-endian double of hours since 1 January 1601 00:00 and the
value as a little-endian single.
"""
import argparse
import datetime
import struct
import sys

ORIGIN = datetime.datetime(1601, 1, 1)
MISSING = -9999.999


def hours_since_origin(date):
    days = (date - ORIGIN).days
    return days * 24 + date.hour + date.minute / 60 + date.second / 3600


def read_csv(path, sep, skip, date_format):
    rows = []
    with open(path, encoding="cp1252") as f:
        for number, line in enumerate(f, start=1):
            if number <= skip or not line.strip():
                continue
            try:
                date_text, value_text = line.rstrip("\r\n").split(sep)[:2]
                date = datetime.datetime.strptime(date_text.strip(), date_format)
                value = float(value_text) if value_text.strip() else MISSING
            except ValueError as e:
                sys.exit(f"{path}, line {number}: {e}")
            if rows and hours_since_origin(date) <= rows[-1][0]:
                sys.exit(f"{path}, line {number}: the dates do not ascend")
            rows.append((hours_since_origin(date), value))
    return rows


def write_bin(path, rows):
    with open(path, "wb") as f:
        f.write(bytes([247, 12, 0, 0]) + bytes(8))
        for hours, value in rows:
            f.write(struct.pack("<df", hours, value))


def main():
    p = argparse.ArgumentParser(description="A binary input series from a CSV file.")
    p.add_argument("csv")
    p.add_argument("bin")
    p.add_argument("--sep", default=";")
    p.add_argument("--skip", type=int, default=1, help="heading lines (default 1)")
    p.add_argument("--format", default="%d.%m.%Y %H:%M", help="the date's format (strptime)")
    a = p.parse_args()
    rows = read_csv(a.csv, a.sep, a.skip, a.format)
    write_bin(a.bin, rows)
    print(f"{a.bin}: {len(rows)} values")


if __name__ == "__main__":
    main()
