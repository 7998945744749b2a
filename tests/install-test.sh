#!/bin/sh
# Installs the build into a scratch DESTDIR and checks what lands there:
# exactly the expected files, a desktop entry and AppStream metadata that
# their validators pass, a manual page that renders without warnings, and an
# uninstall that takes every file away again.
#   install-test.sh BUILD-DIR SOURCE-DIR
set -eu
build=$1
source=$2
dest=$(mktemp -d /tmp/vurn-install-XXXXXX)
trap 'rm -rf "$dest"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR=$dest cmake --install "$build" --prefix /usr >"$dest/.log" || fail "install: $(cat "$dest/.log")"
rm "$dest/.log"

listed() { (cd "$dest" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort); }
expected="/usr/bin/vurnmap
/usr/bin/vurnmap-lint
/usr/bin/vurnmap-render
/usr/share/applications/org.vurn.vurnmap.desktop
/usr/share/icons/hicolor/128x128/apps/vurnmap.png
/usr/share/icons/hicolor/16x16/apps/vurnmap.png
/usr/share/icons/hicolor/256x256/apps/vurnmap.png
/usr/share/icons/hicolor/32x32/apps/vurnmap.png
/usr/share/icons/hicolor/48x48/apps/vurnmap.png
/usr/share/icons/hicolor/64x64/apps/vurnmap.png
/usr/share/man/man6/vurnmap-lint.6
/usr/share/man/man6/vurnmap-render.6
/usr/share/man/man6/vurnmap.6
/usr/share/metainfo/org.vurn.vurnmap.metainfo.xml
/usr/share/vurnmap/map.txt"
got=$(listed)
[ "$got" = "$expected" ] || fail "installed files differ from the expected ones:
$(printf '%s\n' "$expected" >"$build/install-expected.txt"; printf '%s\n' "$got" | diff "$build/install-expected.txt" - || true)"

# The manifest names the same files, without the DESTDIR.
manifest=$(LC_ALL=C sort "$build/install_manifest.txt")
[ "$manifest" = "$expected" ] || fail "install_manifest.txt lists other files: $manifest"

[ -x "$dest/usr/bin/vurnmap" ] || fail "the program is not executable"
version=$("$dest/usr/bin/vurnmap" --version) || fail "the installed program fails --version"
[ "$version" = "vurnmap (VURN map maker) $(sed -n 's/^project(vurnmap VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "the installed program says '$version'"

apps=$dest/usr/share/applications
said=$(desktop-file-validate "$apps/org.vurn.vurnmap.desktop" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
grep -qx 'Exec=vurnmap --desktop %f' "$apps/org.vurn.vurnmap.desktop" ||
  fail "the entry does not start vurnmap --desktop %f"

# From the menu, the installed program finds its sample beside itself and
# gives it to a new level folder (the window then fails: no display here).
env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$dest/levels" "$dest/usr/bin/vurnmap" --desktop \
  </dev/null >/dev/null 2>&1 && fail "the program opened a window without a display"
cmp -s "$dest/levels/vurnmap/map.txt" "$source/examples/map.txt" ||
  fail "the level folder did not get the installed sample"
rm -r "$dest/levels"
grep -qx 'Terminal=false' "$apps/org.vurn.vurnmap.desktop" || fail "the entry wants a terminal"
grep -qx 'Icon=vurnmap' "$apps/org.vurn.vurnmap.desktop" || fail "the entry names another icon"

metainfo=$dest/usr/share/metainfo/org.vurn.vurnmap.metainfo.xml
said=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $said"
grep -q '<launchable type="desktop-id">org.vurn.vurnmap.desktop</launchable>' "$metainfo" ||
  fail "the metadata launches another desktop entry"

for name in vurnmap-lint vurnmap-render vurnmap; do
  page=$dest/usr/share/man/man6/$name.6
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$dest/page.txt") || fail "man $name: $warnings"
  [ -z "$warnings" ] || fail "man $name warns: $warnings"
  [ "$(wc -L <"$dest/page.txt")" -le 80 ] || fail "the page of $name is wider than 80 columns"
done
for section in NAME SYNOPSIS OPTIONS KEYS "FILE FORMAT" "EXIT STATUS" FILES EXAMPLES; do
  grep -qx "$section" "$dest/page.txt" || fail "the page has no section $section"
done
rm "$dest/page.txt"

DESTDIR=$dest cmake -DMANIFEST="$build/install_manifest.txt" -P "$source/cmake/Uninstall.cmake" >/dev/null ||
  fail "uninstall failed"
[ -z "$(listed)" ] || fail "uninstall left: $(listed)"
echo "installed and uninstalled $(printf '%s\n' "$expected" | wc -l) files"
