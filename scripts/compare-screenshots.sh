#!/usr/bin/env bash
# Compares two folders of pictures written by scripts/screenshots.sh, for a
# change that must not change how the windows look (a form moved into a .ui
# file, a refactoring): prints every picture that differs or is on one side
# only, and exits 1 if there is any. The pictures come from the same program
# and Qt, whose PNG writer gives the same bytes for the same pixels, so the
# bytes are compared.
#
# Usage: compare-screenshots.sh BEFORE AFTER [GLOB...]
#   GLOB: only the pictures whose names match (e.g. 'settings-*' 'mark-deep*');
#   default all. Pictures of a running job (its clock and progress) differ
#   from run to run; leave them out with the globs.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BEFORE AFTER [GLOB...]" >&2
  exit 2
fi
before=$1 after=$2
shift 2
globs=("$@")
[ ${#globs[@]} -gt 0 ] || globs=('*')

matches() {
  local name=$1 g
  for g in "${globs[@]}"; do
    # shellcheck disable=SC2053
    [[ $name == $g ]] && return 0
  done
  return 1
}

same=0 failures=0
while read -r name; do
  matches "$name" || continue
  if [ ! -f "$before/$name" ]; then
    echo "only after:  $name"
    failures=$((failures + 1))
  elif [ ! -f "$after/$name" ]; then
    echo "only before: $name"
    failures=$((failures + 1))
  elif cmp -s "$before/$name" "$after/$name"; then
    same=$((same + 1))
  else
    echo "differs:     $name"
    failures=$((failures + 1))
  fi
done < <({ (cd "$before" && ls -1 -- *.png 2>/dev/null); (cd "$after" && ls -1 -- *.png 2>/dev/null); } | sort -u)

echo "$same picture(s) the same, $failures differing or missing"
[ "$failures" -eq 0 ]
