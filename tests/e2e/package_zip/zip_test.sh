#!/bin/bash
# The portable Windows zip, made by CPack from this build:
#   zip_test.sh BUILD_DIR VERSION WORK_DIR
# Its name and its three files (a plain-text readme and the licence in CRLF,
# an exe that needs only system DLLs and carries the project version); then, unzipped into a fresh folder and
# run under Wine, Add writes config.ini beside the exe; the same exe copied
# under Program Files writes the user's %APPDATA%\Quillfen\config.ini.
set -euo pipefail
build=$1 version=$2 work=$3
# shellcheck source=../wine_sweep/wine_session.sh
source "$(dirname "$0")/../wine_sweep/wine_session.sh"

top=quillfen-$version-windows-x64
cpack --config "$build/CPackConfig.cmake" -G ZIP -B "$run/out" >"$run/cpack.log" 2>&1 ||
  { cat "$run/cpack.log"; fail "cpack"; }
zip=$run/out/$top.zip
[[ -f $zip ]] || fail "no $top.zip: $(ls "$run/out")"
echo "package: $top.zip, $(stat -c %s "$zip") bytes"

listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[[ $listed == "$(printf '%s\n' "$top/LICENSE.txt" "$top/README.txt" "$top/quillfen.exe")" ]] ||
  fail "zip holds: $listed"
fresh=$run/fresh
unzip -q "$zip" -d "$fresh"
app=$fresh/$top
for text in README.txt LICENSE.txt; do
  ! grep -q $'[^\r]$' "$app/$text" || fail "$text has lines without CRLF"
done
head -c 3 "$app/README.txt" | cmp -s - <(printf '\xEF\xBB\xBF') ||
  fail "README.txt has no UTF-8 byte-order mark (Notepad before Windows 10 1903 would guess GBK)"
grep -q "Quillfen $version for Windows" "$app/README.txt" || fail "README.txt names no version $version"
dlls=$(x86_64-w64-mingw32-objdump -p "$app/quillfen.exe" | awk '/DLL Name:/ { print toupper($3) }' | sort | xargs)
[[ $dlls == "ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL" ]] ||
  fail "quillfen.exe needs more than system DLLs: $dlls"
# The project version in the version resource (UTF-16) and the manifest.
# Read whole first: with pipefail, grep -q ending a pipe early would fail it
# whenever strings was still writing (SIGPIPE).
wide=$(strings -el "$app/quillfen.exe")
narrow=$(strings "$app/quillfen.exe")
grep -qx "Quillfen V$version" <<<"$wide" || fail "no title Quillfen V$version"
grep -qx "$version" <<<"$wide" || fail "no product version $version"
dotted=$(awk -F. '{ printf "%d.%d.0.0", $1, $2 }' <<<"$version")
grep -q "name=\"Quillfen\" version=\"$dotted\"" <<<"$narrow" ||
  fail "the manifest's version is not $dotted"
echo "ok: the zip holds quillfen.exe ($dlls, version $version), README.txt and LICENSE.txt"

start_display
start_wine
roaming=$(find "$WINEPREFIX/drive_c/users" -maxdepth 3 -path '*/AppData/Roaming' | head -n1)
[[ -n $roaming ]] || fail "no AppData\\Roaming in the prefix"
installed="$WINEPREFIX/drive_c/Program Files/Quillfen"
rm -rf "$roaming/Quillfen" "$installed"  # left by an earlier run in this prefix

readonly title="^Quillfen V${version//./\\.}\$"
shown() { [[ -n $(xdotool search --onlyvisible --name "$title" 2>/dev/null) ]]; }
hidden() { ! shown; }
rules_hold() { [[ -f $1 ]] && iconv -f GBK -t UTF-8 "$1" | tr -d '\r' | grep -qx -- "$2"; }
is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }

# add_rule EXE CLASS: starts EXE, types CLASS into the class box (Tab from
# Text1: Command1, Text2, Text3), presses Alt+A, then ends the program.
add_rule() {
  wine "$1" >>"$run/quillfen.out" 2>&1 &
  local pid=$! main
  wait_for 60 "the window of $1" shown
  main=$(xdotool search --onlyvisible --name "$title" | head -n1)
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  wait_for 10 "the window to take the focus" is_active "$main"
  xdotool key Tab Tab Tab ctrl+a
  xdotool type --delay 40 "$2"
  xdotool key alt+a
  ADDED_BY=$pid
}
end_program() {
  kill "$ADDED_BY"
  wait_for 10 "the window to go" hidden
}

add_rule "$app/quillfen.exe" Notepad
wait_for 10 "config.ini beside the unzipped exe" rules_hold "$app/config.ini" "0=Notepad,"
[[ ! -e $roaming/Quillfen ]] || fail "the unzipped copy made %APPDATA%\\Quillfen"
end_program
echo "ok: unzipped into a fresh folder, Add writes config.ini beside the exe"

mkdir -p "$installed"
cp "$app/quillfen.exe" "$installed/"
add_rule "$installed/quillfen.exe" QuillfenInstalled
wait_for 10 "%APPDATA%\\Quillfen\\config.ini" rules_hold "$roaming/Quillfen/config.ini" "0=QuillfenInstalled,"
[[ ! -e $installed/config.ini ]] || fail "a config.ini under Program Files"
end_program
echo "ok: under Program Files, Add writes %APPDATA%\\Quillfen\\config.ini"
echo "PASS"
