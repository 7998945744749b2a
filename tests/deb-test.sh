#!/bin/sh
# Unpacks the Debian package into a scratch root, as dpkg would install it,
# and checks it: its runtime dependencies, the files in it, the three
# programs run from there on the sample level, the sample found by the
# menu's start, and no error or warning of lintian.
#   deb-test.sh PACKAGE.deb SOURCE-DIR
set -eu
deb=$1
source=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/vurn-deb-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package at $deb: cmake --build . --target deb makes it"
version=$(sed -n 's/^project(vurnmap VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package has version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
  printf '%s\n' "$depends" | grep -q "\(^\|, \)$library\( (\|,\|$\)" || fail "the package does not depend on $library: $depends"
done

dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
files=$(cd "$root" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort)
expected="/usr/bin/vurnmap
/usr/bin/vurnmap-lint
/usr/bin/vurnmap-render
/usr/share/applications/org.vurn.vurnmap.desktop
/usr/share/doc/vurnmap/changelog.gz
/usr/share/doc/vurnmap/copyright
/usr/share/icons/hicolor/128x128/apps/vurnmap.png
/usr/share/icons/hicolor/16x16/apps/vurnmap.png
/usr/share/icons/hicolor/256x256/apps/vurnmap.png
/usr/share/icons/hicolor/32x32/apps/vurnmap.png
/usr/share/icons/hicolor/48x48/apps/vurnmap.png
/usr/share/icons/hicolor/64x64/apps/vurnmap.png
/usr/share/lintian/overrides/vurnmap
/usr/share/man/man1/vurnmap-lint.1.gz
/usr/share/man/man1/vurnmap-render.1.gz
/usr/share/man/man1/vurnmap.1.gz
/usr/share/metainfo/org.vurn.vurnmap.metainfo.xml
/usr/share/vurnmap/map.txt"
[ "$files" = "$expected" ] || fail "the package holds other files:
$(printf '%s\n' "$expected" >"$tmp/expected"; printf '%s\n' "$files" | diff "$tmp/expected" - || true)"
cmp -s "$source/debian/copyright" "$root/usr/share/doc/vurnmap/copyright" || fail "the copyright file is not debian/copyright"
grep -q "^License: MIT$" "$root/usr/share/doc/vurnmap/copyright" || fail "the copyright file names no MIT licence"
grep -qF "<release version=\"$version\"" "$root/usr/share/metainfo/org.vurn.vurnmap.metainfo.xml" ||
  fail "the metadata has no release $version"

bin=$root/usr/bin
said=$("$bin/vurnmap" --version) || fail "vurnmap --version failed"
[ "$(printf '%s\n' "$said" | sed -n 1p)" = "vurnmap (VURN map maker) $version" ] ||
  fail "vurnmap --version says '$said'"
"$bin/vurnmap-render" -o "$tmp/map.png" "$source/examples/map.txt" || fail "vurnmap-render failed on the sample"
[ "$(head -c 8 "$tmp/map.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "vurnmap-render wrote no PNG"
# The PNG header's size: 640 x 480.
[ "$(head -c 24 "$tmp/map.png" | tail -c 8 | od -An -tx1 | tr -d ' \n')" = 00000280000001e0 ] ||
  fail "vurnmap-render's picture is not 640 x 480"
"$bin/vurnmap-lint" "$source/examples/map.txt" >"$tmp/lint" 2>&1 || fail "vurnmap-lint finds faults in the sample: $(cat "$tmp/lint")"
printf '1 2\n' >"$tmp/short.txt"
status=0
"$bin/vurnmap-lint" "$tmp/short.txt" >"$tmp/lint" 2>&1 || status=$?
[ $status -eq 1 ] && [ -s "$tmp/lint" ] || fail "vurnmap-lint on a short file: exit $status, '$(cat "$tmp/lint")'"

# The menu's start finds the packaged sample beside the program and gives it
# to a new level folder (the window then fails: no display here).
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$tmp/levels" "$bin/vurnmap" --desktop </dev/null >/dev/null 2>&1 &&
  fail "vurnmap --desktop opened a window without a display"
cmp -s "$tmp/levels/vurnmap/map.txt" "$source/examples/map.txt" ||
  fail "vurnmap --desktop did not give the packaged sample to the level folder"

# lintian's own complaint about running as root is not about the package; its
# scratch files go to the test's folder (it leaves some behind).
TMPDIR="$tmp" lintian --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1 || fail "lintian: $(cat "$tmp/lintian")"
tags=$(grep -v '^running with root privileges is not recommended!$' "$tmp/lintian" || true)
[ -z "$tags" ] || fail "lintian: $tags"
echo "the package of $(printf '%s\n' "$expected" | wc -l) files runs from a scratch root"
