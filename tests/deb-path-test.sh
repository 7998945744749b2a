#!/bin/sh
# Builds the Debian package (when a source changed since) and builds it
# again, when nothing changed: both times the build ends by saying where
# the package is.
#   deb-path-test.sh CMAKE BUILD-DIR PACKAGE.deb
set -eu
cmake=$1
build=$2
deb=$3
for round in first again; do
  if ! out=$("$cmake" --build "$build" --target deb 2>&1); then
    printf '%s\n' "$out" >&2
    echo "FAIL: the $round build of the package failed" >&2
    exit 1
  fi
  printf '%s\n' "$out" | grep -qxF "Debian package: $deb" || {
    printf '%s\n' "$out" >&2
    echo "FAIL: the $round build did not say 'Debian package: $deb'" >&2
    exit 1
  }
done
[ -f "$deb" ] || { echo "FAIL: no package at $deb" >&2; exit 1; }
