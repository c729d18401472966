#!/usr/bin/env bash
# Checks the launcher's user folder on a stand-in install tree whose
# "program" only reports where it runs and what it was given: the first
# start lays the folder, what the program wrote survives later starts, an
# upgraded or downgraded program and a newer shipped file replace the user's
# copies, an older shipped file does not.
#   check-launcher.sh [LAUNCHER]   (default: beamdesk-launcher.sh beside this script)
set -euo pipefail
launcher=$(readlink -f "${1:-$(dirname "$0")/beamdesk-launcher.sh}")
fail() { echo "check-launcher: FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app="$work/usr/lib/beamdesk"
mkdir -p "$work/usr/bin" "$app/language/EN_US" "$app/log"
install -m 755 "$launcher" "$work/usr/bin/beamdesk"
program() {
  printf '#!/bin/sh\n# %s\necho "dir=$(dirname "$(readlink -f "$0")") args=$*"\n' "$1" >"$app/beamdesk"
  chmod 755 "$app/beamdesk"
}
program v1
echo v1 >"$app/language/EN_US/EN_US.qm"
start() { (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work/home" "$@" "$work/usr/bin/beamdesk" "my job.bwf" second); }
user="$work/home/.local/share/beamdesk"

out=$(start)
[ "$out" = "dir=$user args=my job.bwf second" ] || fail "first start ran: $out"
[ -d "$user/log" ] && [ "$(cat "$user/language/EN_US/EN_US.qm")" = v1 ] || fail "user folder not laid"

# What the program wrote stays; a newer shipped translation replaces the copy.
echo "lang=ZH_CN" >"$user/config.ini"
echo mine >"$user/log/today.txt"
echo v2 >"$app/language/EN_US/EN_US.qm"
touch -d "+1 minute" "$app/language/EN_US/EN_US.qm"
start >/dev/null
[ "$(cat "$user/config.ini")" = "lang=ZH_CN" ] && [ "$(cat "$user/log/today.txt")" = mine ] \
  || fail "a start touched what the program wrote"
[ "$(cat "$user/language/EN_US/EN_US.qm")" = v2 ] || fail "newer shipped translation not taken"

# A user's own edit newer than the shipped file stays.
echo edited >"$user/language/EN_US/EN_US.qm"
touch -d "+2 minutes" "$user/language/EN_US/EN_US.qm"
start >/dev/null
[ "$(cat "$user/language/EN_US/EN_US.qm")" = edited ] || fail "an older shipped file replaced a newer copy"

# Another program, even one older than the copy (a downgrade), is taken.
program v0
touch -d "-1 day" "$app/beamdesk"
start >/dev/null
cmp -s "$app/beamdesk" "$user/beamdesk" || fail "downgraded program not taken"

# XDG_DATA_HOME chooses where the folder goes.
out=$(start XDG_DATA_HOME="$work/data")
[ "$out" = "dir=$work/data/beamdesk args=my job.bwf second" ] || fail "XDG_DATA_HOME not followed: $out"
echo "check-launcher: OK"
