#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build folder,
# unpacked into a temporary root, every installed file checked, the desktop
# entry, metainfo and manual pages validated, lintian run over the package,
# the installed program started on a private X server with a folder, and
# the installed vellumark-cli run on a folder without a display.
#
# usage: deb_package_test.sh <build dir> <version>
set -euo pipefail

build_dir=$(cd "$1" && pwd)
version=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/x11_session.sh"

skip_without cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian man Xvfb xdotool convert
open_session vm-deb
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Built apart from the build folder's own package, which `make package` writes.
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
deb="$work/out/vellumark_${version}_amd64.deb"
[ -s "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vellumark ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
[ "$(field Section)" = graphics ] || fail "section $(field Section)"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"
# Filled in from the shared libraries the program links.
for library in libqt6widgets6 libjpeg62-turbo libfreetype6 libharfbuzz0b libfontconfig1 libexpat1 libc6 libpng16-16 \
  zlib1g; do
  field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done
# Loaded at the first SVG stamp, the first name that needs ICU or the first
# TIFF, WebP or HEIF photo, named by hand.
for library in librsvg2-2 libcairo2 "libicu$(pkg-config --modversion icu-uc | cut -d. -f1)" \
  libtiff6 libwebp7 libwebpdemux2 libheif1; do
  field Depends | grep -q "\b$library\b" || fail "Depends lacks $library: $(field Depends)"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"
app_id=org.vellumark.Vellumark
[ -x "$root/usr/bin/vellumark" ] || fail "no program usr/bin/vellumark"
file_in_package() { [ -s "$1" ] || fail "no ${1#"$root"/}"; }
file_in_package "$share/applications/$app_id.desktop"
file_in_package "$share/metainfo/$app_id.metainfo.xml"
file_in_package "$share/icons/hicolor/scalable/apps/$app_id.svg"
file_in_package "$share/man/man1/vellumark.1.gz"
file_in_package "$share/man/man1/vellumark-cli.1.gz"
file_in_package "$share/bash-completion/completions/vellumark-cli"
file_in_package "$root/usr/lib/systemd/user/vellumark-watch@.service"
[ -x "$root/usr/bin/vellumark-cli" ] || fail "no program usr/bin/vellumark-cli"
# The command loads no Qt, so it runs where no desktop is installed.
ldd "$root/usr/bin/vellumark-cli" | grep -i 'libQt' && fail "vellumark-cli links Qt"
file_in_package "$share/doc/vellumark/copyright"
file_in_package "$share/doc/vellumark/changelog.gz"
for size in 16 22 24 32 48 64 128 256; do
  png="$share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  file_in_package "$png"
  # Width and height from the PNG header.
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | xargs)" = "$size $size" ] ||
    fail "the ${size}x${size} icon is not $size x $size pixels"
done

desktop="$share/applications/$app_id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Exec)" = "vellumark %F" ] || fail "Exec=$(entry Exec)"
[ "$(entry Icon)" = "$app_id" ] || fail "Icon=$(entry Icon)"
entry Categories | grep -q "Graphics;Photography;" || fail "Categories=$(entry Categories)"
entry MimeType | grep -q "image/jpeg;" || fail "MimeType=$(entry MimeType)"
entry MimeType | grep -q "inode/directory;" || fail "MimeType=$(entry MimeType)"

appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli refused the metainfo"; }
for part in "<description>" "<release version=\"$version\"" "<screenshot " "<launchable type=\"desktop-id\">$app_id.desktop"; do
  grep -qF "$part" "$share/metainfo/$app_id.metainfo.xml" || fail "the metainfo has no $part"
done

man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$share/man/man1/vellumark.1.gz" 2>&1 >"$work/man.txt") ||
  fail "man could not show the manual page"
[ -z "$man_warnings" ] || fail "the manual page has warnings: $man_warnings"
grep -q "vellumark - stamp a line of text onto JPEG photos" "$work/man.txt" || fail "the manual page has no NAME line"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$share/man/man1/vellumark-cli.1.gz" 2>&1 >"$work/man-cli.txt") ||
  fail "man could not show the command's manual page"
[ -z "$man_warnings" ] || fail "the command's manual page has warnings: $man_warnings"
grep -qE "vellumark-cli +- stamp a line of text onto JPEG photos without a window" "$work/man-cli.txt" ||
  fail "the command's manual page has no NAME line"

# The watch unit as systemd reads it, its program where the package puts it.
unit="$root/usr/lib/systemd/user/vellumark-watch@.service"
grep -qx "ExecStart=/usr/bin/vellumark-cli \$VELLUMARK_WATCH_OPTIONS --watch %f" "$unit" || fail "ExecStart: $(grep ExecStart "$unit")"
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/units" "$work/runtime" && chmod 700 "$work/runtime"
  sed "s|/usr/bin/vellumark-cli|$root/usr/bin/vellumark-cli|" "$unit" >"$work/units/vellumark-watch@home-ann-Incoming.service"
  XDG_RUNTIME_DIR="$work/runtime" MANPATH="$share/man" systemd-analyze --user verify \
    "$work/units/vellumark-watch@home-ann-Incoming.service" >"$work/unit.log" 2>&1 ||
    { cat "$work/unit.log" >&2; fail "systemd-analyze refused the watch unit"; }
fi

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reported errors or warnings"; }

# The installed program, started with a folder as the file manager starts
# it, lists that folder: "Start" stamps its photo, and the close remembers it.
photos="$work/home/Pictures/Holiday"
mkdir -p "$photos" "$work/config"
convert -size 64x48 gradient:navy-gold "$photos/a.jpg"
start_xvfb "$work" || fail "no X server"
XDG_CONFIG_HOME="$work/config" "$root/usr/bin/vellumark" "$photos" >"$work/program.log" 2>&1 &
app_pid=$!
window=$(wait_for_window 30 "Vellumark 1.2 31.10.2001") || { cat "$work/program.log" >&2; fail "the installed program showed no window"; }
start_button=(532 20) # Button5 "Start", from the designed layout
close_button=(625 20) # Button1 "Close"
xdotool mousemove --window "$window" "${start_button[@]}" click 1
poll 30 test -s "$photos/a_New.jpg" || { cat "$work/program.log" >&2; fail "Start stamped nothing in the given folder"; }
xdotool mousemove --window "$window" "${close_button[@]}" click 1
poll 20 not_running "$app_pid" || fail "the installed program did not end at the close"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the installed program ended with exit code $status"
tr -d '\r' <"$work/config/Vellumark.ini" | grep -qxF "DirectoryEdit1_Text=$photos" ||
  fail "the installed program did not list and remember $photos"

# The installed command, with no display, stamps a folder as the window
# did, with the choices the window left.
mkdir -p "$work/cli-photos"
convert -size 64x48 gradient:navy-gold "$work/cli-photos/a.jpg"
cp "$photos/a.jpg" "$work/cli-photos/same.jpg"
(unset DISPLAY WAYLAND_DISPLAY; XDG_CONFIG_HOME="$work/config" "$root/usr/bin/vellumark-cli" "$work/cli-photos") \
  >"$work/cli.log" 2>&1 || { cat "$work/cli.log" >&2; fail "the installed vellumark-cli failed"; }
[ -s "$work/cli-photos/a_New.jpg" ] || fail "the installed vellumark-cli stamped nothing"
cmp -s "$work/cli-photos/same_New.jpg" "$photos/a_New.jpg" || fail "the installed vellumark-cli wrote other bytes than the window"

echo "passed: $(basename "$deb") holds every file, its validators and lintian pass, it opens a folder, and its command stamps one"
