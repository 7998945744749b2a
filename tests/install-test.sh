#!/bin/sh
# Installs the build into a scratch DESTDIR as `make install` does and checks
# what lands there: exactly the expected files, a desktop entry and AppStream
# metadata that their validators pass, manual pages that render without
# warnings and carry the build's version, and an uninstall that takes away
# what the install put under its prefix, folders it made included, and
# nothing else, after a second install under another prefix too; and that
# `sudo make install` builds as the owner of the tree.
#   install-test.sh BUILD-DIR SOURCE-DIR
set -eu
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
tmp=$(mktemp -d /tmp/vurn-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
dest=$tmp/root
mkdir "$dest"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
version=$(sed -n 's/^project(vurnmap VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
date=$(sed -n 's/^set(VURN_RELEASE_DATE \([0-9-]*\))$/\1/p' "$source/CMakeLists.txt")
[ -n "$version" ] && [ -n "$date" ] || fail "no version or release date in CMakeLists.txt"

install_under() { # PREFIX
  DESTDIR=$dest cmake -DBUILD="$build" -DPREFIX="$1" -P "$source/cmake/InstallToPrefix.cmake" >"$tmp/log" 2>&1 ||
    fail "install under $1: $(cat "$tmp/log")"
}
uninstall_under() { # PREFIX, from another folder than the build's
  (cd / && DESTDIR=$dest cmake -DPREFIX="$1" -P "$source/cmake/Uninstall.cmake") >"$tmp/log" 2>&1 ||
    fail "uninstall under $1: $(cat "$tmp/log")"
}
files() { (cd "$dest" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort); }
folders() { (cd "$dest" && find . -mindepth 1 -type d | sed 's/^\.//' | LC_ALL=C sort); }
same() { # WHAT EXPECTED GOT
  [ "$2" = "$3" ] || fail "$1 differ from the expected ones:
$(printf '%s\n' "$2" >"$tmp/expected"; printf '%s\n' "$3" | diff "$tmp/expected" - || true)"
}

# A folder that was there before the install, and so stays after it.
mkdir -p "$dest/usr/share/man"
install_under /usr
expected="/usr/bin/vurnmap
/usr/bin/vurnmap-lint
/usr/bin/vurnmap-render
/usr/share/applications/org.vurn.vurnmap.desktop
/usr/share/doc/vurnmap/LICENSE
/usr/share/icons/hicolor/128x128/apps/vurnmap.png
/usr/share/icons/hicolor/16x16/apps/vurnmap.png
/usr/share/icons/hicolor/256x256/apps/vurnmap.png
/usr/share/icons/hicolor/32x32/apps/vurnmap.png
/usr/share/icons/hicolor/48x48/apps/vurnmap.png
/usr/share/icons/hicolor/64x64/apps/vurnmap.png
/usr/share/man/man1/vurnmap-lint.1
/usr/share/man/man1/vurnmap-render.1
/usr/share/man/man1/vurnmap.1
/usr/share/metainfo/org.vurn.vurnmap.metainfo.xml
/usr/share/vurnmap/install_manifest.txt
/usr/share/vurnmap/map.txt"
same "installed files" "$expected" "$(files)"

# The list under the prefix names the files and the folders the install
# made: all but the three that were there.
made=$(folders | grep -vx -e /usr -e /usr/share -e /usr/share/man | sed 's|$|/|')
same "listed files and folders" "$(printf '%s\n%s\n' "$expected" "$made" | LC_ALL=C sort)" \
  "$(LC_ALL=C sort "$dest/usr/share/vurnmap/install_manifest.txt")"

[ -x "$dest/usr/bin/vurnmap" ] || fail "the program is not executable"
said=$("$dest/usr/bin/vurnmap" --version) || fail "the installed program fails --version"
[ "$(printf '%s\n' "$said" | sed -n 1p)" = "vurnmap (VURN map maker) $version" ] ||
  fail "the installed program says '$said'"
cmp -s "$source/LICENSE" "$dest/usr/share/doc/vurnmap/LICENSE" || fail "the installed licence differs"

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
for line in '<launchable type="desktop-id">org.vurn.vurnmap.desktop</launchable>' \
  '<project_license>MIT</project_license>' '<metadata_license>MIT</metadata_license>' \
  '<control>keyboard</control>' '<control>pointing</control>' \
  "<release version=\"$version\" date=\"$date\"/>"; do
  grep -qF "$line" "$metainfo" || fail "the metadata has no $line"
done

for name in vurnmap-lint vurnmap-render vurnmap; do
  page=$dest/usr/share/man/man1/$name.1
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$tmp/page") || fail "man $name: $warnings"
  [ -z "$warnings" ] || fail "man $name warns: $warnings"
  [ "$(wc -L <"$tmp/page")" -le 80 ] || fail "the page of $name is wider than 80 columns"
  grep -qx "^\.TH [A-Z-]* 1 $date \"vurnmap $version\" .*" "$page" || fail "the page of $name has another header"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" COPYRIGHT "SEE ALSO"; do
    grep -qx "$section" "$tmp/page" || fail "the page of $name has no section $section"
  done
  # SEE ALSO names the other installed pages, and only those.
  seen=$(sed -n '/^SEE ALSO$/,/^$/p' "$tmp/page" | grep -o '[a-z-]*([0-9])' | LC_ALL=C sort | tr '\n' ' ')
  others=$(for other in vurnmap vurnmap-lint vurnmap-render; do [ $other = $name ] || echo "$other(1)"; done |
    LC_ALL=C sort | tr '\n' ' ')
  [ "$seen" = "$others" ] || fail "the page of $name sees also '$seen'"
done
for section in KEYS "FILE FORMAT" FILES EXAMPLES; do
  grep -qx "$section" "$tmp/page" || fail "the page of vurnmap has no section $section"
done

# A second install under another prefix, and a file of someone else's in a
# folder that the first one made: each uninstall takes only its own.
install_under /opt/vurnmap
echo other >"$apps/other.desktop"
uninstall_under /usr
same "files left after the uninstall under /usr" \
  "$(printf '%s\n' "$expected" | sed 's|^/usr|/opt/vurnmap|'; echo /usr/share/applications/other.desktop)" "$(files)"
[ -d "$dest/usr/share/man" ] || fail "the uninstall removed a folder it had not made"
[ ! -e "$dest/usr/share/icons" ] || fail "the uninstall left the folders it made"
rm "$apps/other.desktop"

# Installed twice under one prefix, the second time into the folders the
# first one made: the uninstall still takes them all.
install_under /usr
install_under /usr
uninstall_under /usr
uninstall_under /opt/vurnmap
same "folders left" "$(printf '/usr\n/usr/share\n/usr/share/applications\n/usr/share/man')" "$(folders)"
[ -z "$(files)" ] || fail "the uninstalls left: $(files)"

# `sudo make install` in a tree of another user's: the build steps run as
# the tree's owner and only the install as root, so that no file of root's
# is left in the tree. (As root, the Makefile's plan in a tree of nobody's.)
mkdir "$tmp/tree"
cp "$source/Makefile" "$tmp/tree/"
as=""
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody "$tmp/tree"
  as="runuser -u nobody -- "
fi
plan=$(cd "$tmp/tree" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -n install PREFIX=/usr)
for step in "cmake -S . -B build-install " "cmake --build build-install " "touch build-install/install_manifest.txt"; do
  printf '%s\n' "$plan" | grep -qF "$as$step" || fail "make install does not run '$as$step': $plan"
done
printf '%s\n' "$plan" | grep -qx 'DESTDIR="" cmake -DBUILD=build-install -DPREFIX=/usr -P cmake/InstallToPrefix.cmake' ||
  fail "make install does not install as the caller: $plan"
[ -n "$as" ] || ! printf '%s\n' "$plan" | grep -q runuser || fail "make install changes user when not root: $plan"

# Nothing installed there: a clear message, and a failure.
if (DESTDIR=$dest cmake -DPREFIX=/usr -P "$source/cmake/Uninstall.cmake") >"$tmp/log" 2>&1; then
  fail "an uninstall with nothing installed succeeded"
fi
grep -q "nothing to uninstall" "$tmp/log" || fail "the uninstall with nothing installed says: $(cat "$tmp/log")"
echo "installed and uninstalled $(printf '%s\n' "$expected" | wc -l) files"
