#!/bin/bash
# The Debian package, made by CPack from this build:
#   deb_test.sh BUILD_DIR VERSION BUILD_QUILLFEN X11_TARGET
# 1. Its name, control fields and file list; lintian (no errors or
#    warnings), desktop-file-validate and appstreamcli.
# 2. Unpacked into a scratch root and started as a login would start it: a
#    user without root, an empty environment but HOME and DISPLAY, working
#    folder /, stdin and stdout closed, the X server not up yet. The window
#    shows the Chinese captions exactly as a build started by hand does; Add
#    with typed texts writes that user's ~/.config/quillfen/config.ini; a
#    second user gets a file of their own; each file's rule closes a
#    matching window.
set -uo pipefail
BUILD=$1 VERSION=$2
export REFERENCE=$3 TARGET=$4  # read by user_session.sh
HERE=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d)
chmod 755 "$WORK"  # the users below must reach the unpacked root
PIDS=()

cleanup() {
  local status=$? pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if ((status == 0)); then rm -rf "$WORK"; else echo "kept for inspection: $WORK" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
pass() { echo "ok: $*"; }

# poll_until SECONDS COMMAND... and wm_ready.
# shellcheck source=../x11_mainwindow/x_session.sh
source "$HERE/../x11_mainwindow/x_session.sh"

# --- The package and its contents --------------------------------------------
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack"; }
DEB=$WORK/out/quillfen_${VERSION}_amd64.deb
[[ -f $DEB ]] || fail "no $(basename "$DEB"): $(ls "$WORK/out")"
echo "package: $(basename "$DEB"), $(stat -c %s "$DEB") bytes"

field() { dpkg-deb -f "$DEB" "$1"; }
[[ $(field Package) == quillfen && $(field Version) == "$VERSION" && $(field Architecture) == amd64 ]] ||
  fail "control: $(field Package) $(field Version) $(field Architecture)"
depends=$(field Depends)
for needed in fonts-wqy-microhei libfltk1.3 libxcb1 libc6; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
pass "control fields; Depends: $depends"

# The application id names the desktop entry, the metainfo and the icons.
mapfile -t files < <(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { print $6 }' | sort)
entry=$(printf '%s\n' "${files[@]}" | sed -n 's|^\./usr/share/applications/\(.*\)\.desktop$|\1|p')
[[ -n $entry ]] || fail "no desktop entry in ${files[*]}"
expected=(
  ./usr/bin/quillfen
  "./usr/share/applications/$entry.desktop"
  ./usr/share/doc/quillfen/LICENSE
  ./usr/share/doc/quillfen/README.md
  ./usr/share/doc/quillfen/changelog.gz
  ./usr/share/doc/quillfen/copyright
)
for size in 128 16 22 24 256 32 48 64; do
  expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$entry.png")
done
expected+=(./usr/share/man/man1/quillfen.1.gz "./usr/share/metainfo/$entry.metainfo.xml")
# The GNOME Shell extension, installed for every user and enabled by each.
for part in bridge.js extension.js metadata.json org.quillfen.WindowBridge1.xml; do
  expected+=("./usr/share/gnome-shell/extensions/window-bridge@quillfen.org/$part")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(printf '%s\n' "${files[@]}") ||
  fail "file list differs (< expected, > packaged)"
pass "file list (${#files[@]} files, id $entry)"

lintian --fail-on error,warning --display-info "$DEB" 2>&1 | grep -v 'root privileges' | tee "$WORK/lintian.log"
((PIPESTATUS[0] == 0)) || fail "lintian"
pass "lintian: no errors or warnings"

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
desktop=$ROOT/usr/share/applications/$entry.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$entry.metainfo.xml" || fail "appstreamcli validate"
# The tree as well: the metainfo's launchable must name the installed entry.
appstreamcli validate-tree --no-net "$ROOT" || fail "appstreamcli validate-tree"
for line in Exec=/usr/bin/quillfen "Icon=$entry" Categories=Utility\; 'Name\[zh_CN\]=.' \
  X-KDE-Wayland-Interfaces=org_kde_plasma_window_management; do
  grep -q "^$line" "$desktop" || fail "desktop entry lacks $line"
done
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%m %wx%h' "$ROOT/usr/share/icons/hicolor/${size}x$size/apps/$entry.png")
  [[ $got == "PNG ${size}x$size" ]] || fail "icon ${size}x$size is $got"
done
pass "desktop entry and metainfo validate; icons are PNGs of their sizes"

# --- Run as users without root ----------------------------------------------
# shellcheck source=./user_session.sh
source "$HERE/user_session.sh"
run_unpacked_as_users || exit 1
echo "all passed"
