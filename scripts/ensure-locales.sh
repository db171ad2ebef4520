#!/bin/bash
# Wine needs the glibc zh_CN.UTF-8 locale to give code page 936 and to write
# Chinese window titles that X can read.
set -euo pipefail
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
