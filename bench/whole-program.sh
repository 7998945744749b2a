#!/usr/bin/env bash
# The real editor in a real window, on an Xvfb of its own, against a bare
# SDL window program built beside it:
#   - time from start to the first frame (median of several starts each);
#   - peak memory (VmHWM) once each waits for a key;
#   - CPU used over 5 seconds of waiting for a key in graphics mode.
# Prints one "name=value" line per figure; what goes wrong goes to stderr.
#
#   bench/whole-program.sh [BUILD_DIR]    (default build-bench)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build-bench}" && pwd)
EDITOR_BIN=$BUILD/vurnmap
BARE_BIN=$BUILD/bench/vurn_bare_window
PROBE=$BUILD/bench/vurn_window_probe
STARTS=${STARTS:-5}      # starts of each program for the first-frame time
WAIT_SECONDS=${WAIT_SECONDS:-5}

for f in "$EDITOR_BIN" "$BARE_BIN" "$PROBE"; do
  [ -x "$f" ] || { echo "whole-program: $f is missing (build it first)" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "whole-program: Xvfb is missing" >&2; exit 1; }

SCRATCH=$(mktemp -d /tmp/vurn-whole-XXXXXX)
XVFB_PID=""
RUNNING=()  # pids of the programs started here, ended on the way out

cleanup() {
  for pid in "${RUNNING[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

# ---- An X server on a display nobody uses ----
for n in $(seq 90 190); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then DISPLAY_NUMBER=$n; break; fi
done
[ -n "${DISPLAY_NUMBER:-}" ] || { echo "whole-program: no free display" >&2; exit 1; }
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$SCRATCH/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break
  sleep 0.05
done
[ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || { echo "whole-program: Xvfb did not start" >&2; cat "$SCRATCH/xvfb.log" >&2; exit 1; }
sleep 0.2

# No sound device here: the editor plays its beeps to nothing, as anywhere.
cp "$ROOT/examples/map.txt" "$SCRATCH/map.txt"
cd "$SCRATCH"

CLK_TCK=$(getconf CLK_TCK)

# Starts a program through the probe; sets PID, WINDOW and FIRST_MS.
launch() {
  local line
  line=$("$PROBE" launch "$@" 2>>"$SCRATCH/probe.log") || {
    echo "whole-program: $1 showed no first frame" >&2; cat "$SCRATCH/probe.log" >&2; exit 1; }
  PID=$(sed -n 's/.*pid=\([0-9]*\).*/\1/p' <<<"$line")
  WINDOW=$(sed -n 's/.*window=\([0-9]*\).*/\1/p' <<<"$line")
  FIRST_MS=$(sed -n 's/.*first_frame_ms=\([0-9.]*\).*/\1/p' <<<"$line")
  RUNNING+=("$PID")
}

stop() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.02; done
  kill -KILL "$1" 2>/dev/null || true
}

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# CPU over WAIT_SECONDS of a process that waits for a key, in % of one core.
idle_cpu_percent() {
  local before after
  before=$(cpu_ticks "$1")
  sleep "$WAIT_SECONDS"
  after=$(cpu_ticks "$1")
  awk -v d=$((after - before)) -v hz="$CLK_TCK" -v s="$WAIT_SECONDS" \
    'BEGIN { printf "%.2f", 100 * d / hz / s }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# ---- The bare window ----
bare_times=()
for i in $(seq "$STARTS"); do
  launch "$BARE_BIN"
  bare_times+=("$FIRST_MS")
  if [ "$i" -lt "$STARTS" ]; then stop "$PID"; fi
done
sleep 1
BARE_PEAK=$(peak_kb "$PID")
BARE_CPU=$(idle_cpu_percent "$PID")
stop "$PID"

# ---- The editor: banner, Enter, the map, then the wait for a key ----
editor_times=()
for i in $(seq "$STARTS"); do
  launch "$EDITOR_BIN"
  editor_times+=("$FIRST_MS")
  if [ "$i" -lt "$STARTS" ]; then stop "$PID"; fi
done
sleep 1  # the banner types itself out, then the program waits for Enter
"$PROBE" key "$WINDOW" Return
# Graphics mode shows the legend under the map ("1[clear]" at 5, 410).
"$PROBE" wait-drawn "$WINDOW" 5 410 64 8 >/dev/null || {
  echo "whole-program: the editor did not reach its map after Enter" >&2; exit 1; }
sleep 1
EDITOR_CPU=$(idle_cpu_percent "$PID")
EDITOR_PEAK=$(peak_kb "$PID")
kill -0 "$PID" 2>/dev/null || { echo "whole-program: the editor ended while waiting" >&2; exit 1; }
stop "$PID"

echo "first_frame_ms_editor=$(printf '%s\n' "${editor_times[@]}" | median)"
echo "first_frame_ms_bare=$(printf '%s\n' "${bare_times[@]}" | median)"
echo "peak_kb_editor=$EDITOR_PEAK"
echo "peak_kb_bare=$BARE_PEAK"
echo "idle_cpu_percent_editor=$EDITOR_CPU"
echo "idle_cpu_percent_bare=$BARE_CPU"
echo "wait_seconds=$WAIT_SECONDS"
