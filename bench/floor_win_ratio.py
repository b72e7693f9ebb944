#!/usr/bin/env python3
"""The ratio of kestro-scan.exe's runs to floor_win's, from one file of runs.

Usage: floor_win_ratio.py RUNS KEY speed|time TEXT
RUNS holds "... secs=N" lines: floor_win's (mode=win-whole) and the scanner's.
speed: floor time / scan time (higher is faster); time: scan time / floor time.
Prints "TEXT: ratio (scan s against floor s)" and adds "KEY ratio" to the
figures of the run (/tmp/bench/figures.txt).
"""
import re
import statistics
import sys

runs, key, kind, text = sys.argv[1:5]
floor, scan = [], []
for line in open(runs):
    m = re.search(r"secs=([0-9.]+)", line)
    if m:
        (floor if "win-whole" in line else scan).append(float(m.group(1)))
if floor and scan:
    f, k = statistics.median(floor), statistics.median(scan)
    ratio = f / k if kind == "speed" else k / f
    print("%s: %.2f (%.3f s against %.3f s)" % (text, ratio, k, f))
    with open("/tmp/bench/figures.txt", "a") as out:
        out.write("%s %.2f\n" % (key, ratio))
