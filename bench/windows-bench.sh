#!/usr/bin/env bash
# The Windows editor (vurnmap.exe) under Wine, on an Xvfb and a Wine prefix
# of its own inside the bench build: time from start to the first frame
# (the first start, with Wine's server and services starting too, and the
# median of several starts after it), and the peak working set once it
# waits for a key (VmHWM of the process that runs it).
# Prints one "name=value" line per figure; what goes wrong goes to stderr.
#
#   bench/windows-bench.sh BUILD_DIR WINDOWS_DIR
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
WINDOWS=$(cd "$2" && pwd)
PROBE=$BUILD/bench/vurn_window_probe
EXE=$WINDOWS/vurnmap.exe
STARTS=${STARTS:-5}
for f in "$PROBE" "$EXE"; do
  [ -f "$f" ] || { echo "windows-bench: $f is missing (build it first)" >&2; exit 1; }
done
WINE=$(command -v wine) || { echo "windows-bench: wine is missing" >&2; exit 1; }
SERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver)

PLACE=$BUILD/wine-bench
mkdir -p "$PLACE/home" "$PLACE/run"
chmod 700 "$PLACE/run"
export WINEPREFIX=$PLACE/prefix HOME=$PLACE/home WINEDEBUG=-all XDG_RUNTIME_DIR=$PLACE/run
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winealsa.drv,winepulse.drv=d"
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
[ -f "$WINEPREFIX/system.reg" ] || "$WINE" wineboot -i </dev/null >/dev/null 2>&1
"$SERVER" -k </dev/null >/dev/null 2>&1 || true

SCRATCH=$(mktemp -d "$PLACE/run-XXXXXX")
XVFB_PID=""
RUNNING=()
cleanup() {
  for pid in "${RUNNING[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  "$SERVER" -k </dev/null >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

exec 5>"$SCRATCH/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >"$SCRATCH/xvfb.log" 2>&1 &
XVFB_PID=$!
exec 5>&-
for _ in $(seq 200); do [ -s "$SCRATCH/display" ] && break; sleep 0.05; done
[ -s "$SCRATCH/display" ] || { echo "windows-bench: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$SCRATCH/display")

cp "$ROOT/examples/map.txt" "$SCRATCH/map.txt"
cd "$SCRATCH"

launch() {
  local line
  line=$("$PROBE" launch "$WINE" "$EXE" 2>>"$SCRATCH/probe.log") || {
    echo "windows-bench: vurnmap.exe showed no first frame" >&2; cat "$SCRATCH/probe.log" >&2; exit 1; }
  PID=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' <<<"$line")
  WINDOW=$(sed -n 's/.*window=\([0-9]*\).*/\1/p' <<<"$line")
  FIRST_MS=$(sed -n 's/.*first_frame_ms=\([0-9.]*\).*/\1/p' <<<"$line")
  RUNNING+=("$PID")
}
stop() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.02; done
  kill -KILL "$1" 2>/dev/null || true
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

launch
COLD=$FIRST_MS
stop "$PID"
times=()
for i in $(seq "$STARTS"); do
  launch
  times+=("$FIRST_MS")
  if [ "$i" -lt "$STARTS" ]; then stop "$PID"; fi
done
sleep 1  # the banner types itself out, then the program waits for Enter
"$PROBE" key "$WINDOW" Return
"$PROBE" wait-drawn "$WINDOW" 5 410 64 8 >/dev/null || {
  echo "windows-bench: vurnmap.exe did not reach its map after Enter" >&2; exit 1; }
sleep 1
PEAK=$(awk '/^VmHWM:/ { print $2 }' "/proc/$PID/status")
stop "$PID"

echo "first_frame_ms_cold=$COLD"
echo "first_frame_ms=$(printf '%s\n' "${times[@]}" | median)"
echo "peak_kb=$PEAK"
