#!/bin/bash
# Size of the Windows exe as shipped (stripped) and the DLLs it imports;
# fails if it is over the size budget or imports anything but system DLLs.
# usage: exe_size.sh QUILLFEN_EXE [BUDGET_KB]
set -euo pipefail
exe=$1 budget_kb=${2:-300}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$exe" "$tmp/quillfen.exe"
x86_64-w64-mingw32-strip "$tmp/quillfen.exe"
bytes=$(stat -c %s "$tmp/quillfen.exe")
echo "quillfen.exe stripped: $bytes bytes ($((bytes / 1024)) KB, budget $budget_kb KB)"
echo "as built: $(stat -c %s "$exe") bytes"
mapfile -t dlls < <(x86_64-w64-mingw32-objdump -p "$tmp/quillfen.exe" |
  awk '/DLL Name:/ { print toupper($3) }' | sort)
echo "imports: ${dlls[*]}"
status=0
for dll in "${dlls[@]}"; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL | ADVAPI32.DLL) ;;
    *) echo "not a system DLL: $dll" >&2; status=1 ;;
  esac
done
((bytes <= budget_kb * 1024)) || { echo "over the $budget_kb KB budget" >&2; status=1; }
exit $status
