#!/usr/bin/env bash
# kestro-scan on the shared speed yardstick: runs the shared compare script
# (the read floor, kestro-scan -j 1 and -j 2, clamscan on the same candidates;
# medians and the three ratios of one run) and adds the bound of the -j 2
# speed-up on this machine and kestro-scan's peak memory on the same tree. The machine's load average is printed with the figures:
# wall-clock ratios taken while others build are not worth quoting.
#
# Then, in the same run: the cold-cache figure (KESTRO_BENCH_COLD=1, as root:
# the page cache is dropped before each run), the Windows build under Wine
# (kestro-scan.exe -j 1 against the Windows whole-read floor, floor_win.c
# built with mingw-w64, on the same tree; and the desktop program's scan
# through bench/app_scan_bench.sh when the Windows tree has the program), and
# last a table of every figure against its target. Figures are printed, never
# asserted.
#
# Usage: bench/compare.sh [BUILD_TREE] [ROUNDS]   (default: build/native 5)
# KESTRO_SHARED_BENCH: the yardstick's folder (default /work/shared/bench).
# KESTRO_WIN64_TREE: the Windows tree (default build/win64; skipped without
#   its out/kestro-scan.exe).
# KESTRO_BENCH_COLD=1: also the cold-cache runs, natively and under Wine (root
#   only; they empty the machine's page cache, which slows everything else
#   running on it).
# KESTRO_BENCH_LARGE=1: also the peak memory on a tree ten times as large
#   (ten hard-linked copies of the bench tree: 200,000 files, no extra disk).
# clamscan comes from Debian's clamav package, installed here when missing
# (freshclam is never run: the yardstick writes its own signatures).
set -euo pipefail
tree=${1:-build/native}
rounds=${2:-5}
shared=${KESTRO_SHARED_BENCH:-/work/shared/bench}
scan="$tree/out/kestro-scan"
corpus=/tmp/bench/corpus

if [ ! -x "$shared/compare.sh" ]; then
  echo "bench/compare.sh: the shared yardstick is not at $shared (set KESTRO_SHARED_BENCH)" >&2
  exit 2
fi
if ! command -v clamscan >/dev/null; then
  echo "installing clamav for the comparison ..."
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends clamav >/dev/null
fi

win=${KESTRO_WIN64_TREE:-build/win64}
figures=/tmp/bench/figures.txt   # "key value" lines for the table at the end
mkdir -p /tmp/bench
: > "$figures"
figure() { echo "$1 $2" >> "$figures"; }

echo "load before: $(uptime | sed 's/.*load average/load average/')"
"$shared/compare.sh" "$scan" "$tree/out" "$rounds" | tee /tmp/bench/compare_ratios.txt
echo "load after:  $(uptime | sed 's/.*load average/load average/')"
ratio() { sed -n "s/^$1: \([0-9.]*\)$/\1/p" /tmp/bench/compare_ratios.txt | head -1; }
figure whole "$(ratio 'kestro-scan -j 1 against the whole-read floor')"
figure speedup "$(ratio 'kestro-scan -j 2 speed-up over -j 1')"
figure clamscan "$(ratio 'clamscan time \/ kestro-scan -j 1 time')"

# The bound for -j 2 on this machine: two kestro-scan -j 1 at once, each on one
# half of the tree (no memory shared, nothing handed over), against one on the
# whole tree. Threads cannot beat separate processes; when this ratio is low,
# the processors (or the host they run on) are shared, not the scanner slow.
python3 "$(dirname "$0")/split_tree.py" "$corpus" /tmp/bench/half
python3 - "$scan" "$tree/out" "$corpus" "$rounds" <<'PY'
import statistics, subprocess, sys, time
scan, db, corpus, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
def half(index):
    with open("/tmp/bench/half.%d" % index, "rb") as f:
        return [p.decode() for p in f.read().split(b"\0") if p]
halves = [half(0), half(1)]
quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
whole, pair, threads = [], [], []
for _ in range(rounds):
    start = time.monotonic()
    subprocess.run([scan, "--db", db, "-j", "1", corpus], **quiet)
    whole.append(time.monotonic() - start)
    start = time.monotonic()
    running = [subprocess.Popen([scan, "--db", db, "-j", "1"] + h, **quiet) for h in halves]
    for p in running:
        p.wait()
    pair.append(time.monotonic() - start)
    start = time.monotonic()
    subprocess.run([scan, "--db", db, "-j", "2", corpus], **quiet)
    threads.append(time.monotonic() - start)
w, p, t = statistics.median(whole), statistics.median(pair), statistics.median(threads)
print("two kestro-scan -j 1 at once, each on half of the tree: %.3f s against %.3f s for the whole;"
      " the most -j 2 can gain here: %.2f" % (p, w, w / p))
# -j 2 timed in the same rounds as the bound, so that both see the same moments
# of a shared machine.
print("in the same rounds, kestro-scan -j 2: %.3f s, -j 2 over -j 1: %.2f" % (t, w / t))
with open("/tmp/bench/figures.txt", "a") as f:
    f.write("bound %.2f\n" % (w / p))
    f.write("speedup_rounds %.2f\n" % (w / t))
PY

# Peak resident memory of one scan, in MB (the scan's own, from the kernel's count).
peak() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print("%.1f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))
PY
}
peak1=$(peak "$scan" --db "$tree/out" -j 1 "$corpus")
peak2=$(peak "$scan" --db "$tree/out" -j 2 "$corpus")
echo "peak memory, bench tree: -j 1 $peak1 MB, -j 2 $peak2 MB (target < 32 MB)"
figure peak "$(python3 -c "print(max($peak1, $peak2))")"
if [ "${KESTRO_BENCH_LARGE:-0}" = 1 ]; then
  large=/tmp/bench/corpus_x10
  if [ ! -d "$large" ]; then
    mkdir -p "$large.tmp"
    for i in 0 1 2 3 4 5 6 7 8 9; do cp -al "$corpus" "$large.tmp/copy$i"; done
    mv "$large.tmp" "$large"
  fi
  large1=$(peak "$scan" --db "$tree/out" -j 1 "$large")
  large2=$(peak "$scan" --db "$tree/out" -j 2 "$large")
  echo "peak memory, ten times the tree ($(find "$large" -type f | wc -l) files): -j 1 $large1 MB, -j 2 $large2 MB"
  figure peak_large "$(python3 -c "print(max($large1, $large2))")"
fi

# A disk that is not in the cache: the shared script drops the page cache
# before each run and compares -j 2 with the serial whole-read floor read cold.
if [ "${KESTRO_BENCH_COLD:-0}" = 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "cold cache: skipped (dropping the page cache needs root)"
  else
    COLD=1 "$shared/compare.sh" "$scan" "$tree/out" "$rounds" | tee /tmp/bench/compare_cold.txt
    figure cold "$(sed -n 's/^cold: kestro-scan -j 2 time \/ the serial whole-read floor.s time: \([0-9.]*\)$/\1/p' /tmp/bench/compare_cold.txt)"
  fi
fi

# The Windows build under Wine on the same tree: kestro-scan.exe -j 1 against
# the Windows whole-read floor (FindFirstFileExW, one ReadFile per candidate).
# Each program's own timing of its walk is compared, so Wine's start-up counts
# for neither.
if [ -f "$win/out/kestro-scan.exe" ] && command -v x86_64-w64-mingw32-gcc >/dev/null; then
  x86_64-w64-mingw32-gcc -O2 -municode -static -o /tmp/bench/floor_win.exe "$shared/floor_win.c"
  export WINEPREFIX="$(cd "$win" && pwd)/wineprefix"
  winroot=$("$win/wine-run.sh" winepath -w "$corpus" 2>/dev/null | tr -d '\r')
  windb=$("$win/wine-run.sh" winepath -w "$win/out" 2>/dev/null | tr -d '\r')
  wine_runs=/tmp/bench/wine_runs.txt
  : > "$wine_runs"
  "$win/wine-run.sh" /tmp/bench/floor_win.exe "$winroot" >/dev/null 2>&1 || true  # Wine and the cache warmed
  for _ in $(seq "$rounds"); do
    "$win/wine-run.sh" /tmp/bench/floor_win.exe "$winroot" 2>/dev/null | tr -d '\r' | tee -a "$wine_runs"
    "$win/wine-run.sh" "$win/out/kestro-scan.exe" --db "$windb" -j 1 "$winroot" 2>&1 >/dev/null | tr -d '\r' |
      sed -n 's/^Scanning completed.*, \([0-9.]*\) s$/label=kestro_exe_j1 secs=\1/p' | tee -a "$wine_runs"
  done
  python3 "$shared/median.py" < "$wine_runs"
  python3 "$(dirname "$0")/floor_win_ratio.py" "$wine_runs" wine speed "under Wine: kestro-scan.exe -j 1 against floor_win"
  # The same cold: the page cache dropped before each run of floor_win and of
  # kestro-scan.exe -j 2 (Wine's own files are read cold too, but each program
  # times only its walk).
  if [ "${KESTRO_BENCH_COLD:-0}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
    wine_cold=/tmp/bench/wine_cold_runs.txt
    : > "$wine_cold"
    for _ in $(seq "$rounds"); do
      sync; echo 3 > /proc/sys/vm/drop_caches
      "$win/wine-run.sh" /tmp/bench/floor_win.exe "$winroot" 2>/dev/null | tr -d '\r' | tee -a "$wine_cold"
      sync; echo 3 > /proc/sys/vm/drop_caches
      "$win/wine-run.sh" "$win/out/kestro-scan.exe" --db "$windb" -j 2 "$winroot" 2>&1 >/dev/null | tr -d '\r' |
        sed -n 's/^Scanning completed.*, \([0-9.]*\) s$/label=kestro_exe_j2_cold secs=\1/p' | tee -a "$wine_cold"
    done
    python3 "$(dirname "$0")/floor_win_ratio.py" "$wine_cold" wine_cold time "under Wine, cold: kestro-scan.exe -j 2 time / floor_win's time"
  fi
  if [ -f "$win/out/KESTRO Antivirus.exe" ] && [ -f "$win/tests/kestro_app_scan_bench.exe" ]; then
    bench/app_scan_bench.sh "$win" "$tree" | tee /tmp/bench/app_scan.txt || true
    figure window "$(sed -n 's/^window \/ console: \([0-9.]*\).*/\1/p' /tmp/bench/app_scan.txt)"
    figure answer "$(sed -n 's/^longest message answer: \([0-9.]*\) ms.*/\1/p' /tmp/bench/app_scan.txt)"
  else
    echo "the desktop program's scan: skipped ($win has no KESTRO Antivirus.exe and kestro_app_scan_bench.exe)"
  fi
else
  echo "under Wine: skipped ($win/out/kestro-scan.exe or mingw-w64 missing)"
fi

# Every figure against its target, from this one run.
python3 - "$figures" <<'PY'
import sys
got = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 2:
        try:
            got[parts[0]] = float(parts[1])
        except ValueError:
            pass
bound = got.get("bound")
rows = [
    ("whole", "kestro-scan -j 1 against the whole-read floor", ">=", 0.75),
    ("speedup", "-j 2 over -j 1", ">=", min(1.85, bound) if bound else 1.85),
    ("speedup_rounds", "-j 2 over -j 1, in the bound's rounds", ">=", min(1.85, bound) if bound else 1.85),
    ("clamscan", "clamscan on the same candidates / kestro-scan -j 1", ">=", 60),
    ("cold", "cold cache: -j 2 / the serial whole-read floor", "<=", 0.5),
    ("wine", "under Wine: kestro-scan.exe -j 1 against floor_win", ">=", 0.8),
    ("wine_cold", "under Wine, cold: kestro-scan.exe -j 2 / floor_win", "shown", None),
    ("window", "under Wine: the window's scan / kestro-scan.exe -j 2 --log", "<=", 1.2),
    ("answer", "under Wine: the window's longest message answer (ms)", "<", 100),
    ("peak", "peak memory on the bench tree (MB)", "<", 32),
    ("peak_large", "peak memory on 200,000 files (MB)", "<", 32),
]
print()
print("figure                                                      value   target   met")
for key, label, op, target in rows:
    if key not in got:
        if op == "shown":
            print("%-58s %7s   (not measured)" % (label, "-"))
            continue
        print("%-58s %7s   %s %-6g  (not measured)" % (label, "-", op, target))
        continue
    v = got[key]
    if op == "shown":
        print("%-58s %7.2f   (no target)" % (label, v))
        continue
    met = {">=": v >= target, "<=": v <= target, "<": v < target}[op]
    print("%-58s %7.2f   %s %-6g  %s" % (label, v, op, target, "yes" if met else "NO"))
if bound:
    print("bound: the most -j 2 can gain on this machine (two -j 1 processes on halves): %.2f" % bound)
PY
