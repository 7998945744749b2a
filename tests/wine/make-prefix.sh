#!/bin/sh
# Makes the build folder's Wine prefix (WINEPREFIX, HOME from the
# environment) once, and keeps its server running for the tests that
# follow, its output on /dev/null so that no test's pipe stays open.
# Usage: make-prefix.sh WINE WINESERVER
set -e
wine=$1
server=$2
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$TMPDIR"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i </dev/null >/dev/null 2>&1
fi
# A server an earlier run left (a test killed half way) goes first.
"$server" -k </dev/null >/dev/null 2>&1 || true
"$server" -p30 </dev/null >/dev/null 2>&1
test -f "$WINEPREFIX/system.reg"
