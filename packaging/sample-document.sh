#!/usr/bin/env bash
# Writes to stdout a document as the program saves an empty one
# (docs/bwf-format.md): the header with its mark time, the name counter,
# eight empty pen maps, no objects. The install checks open it.
set -euo pipefail
u32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) $(($1 >> 8 & 255)) $(($1 & 255)))"; }
qstring() { u32 $((${#1} * 2)); printf '%s' "$1" | iconv -f ASCII -t UTF-16BE; }
u32 1; qstring markTime; u32 10; printf '\x00'; qstring 00:00:02
u32 0
for _ in 1 2 3 4 5 6 7 8; do u32 0; done
u32 0
