#!/usr/bin/env bash
# Installs the Debian package with apt-get into a new minimal bookworm root,
# as on a machine that has never seen BeamDesk or its build, and starts the
# installed program there offscreen as an ordinary user with a document on
# its command line. Then removes it with apt-get purge.
#   check-clean-root.sh build/beamdesk_<version>_<arch>.deb
# Needs root, mmdebstrap, and the Debian mirror this machine's apt uses
# (a few hundred MB are fetched). scripts/package.sh runs it when
# BEAMDESK_CLEAN_ROOT=1.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 FILE.deb" >&2; exit 2; }
deb=$(readlink -f "$1")
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "check-clean-root: FAIL: $*" >&2; exit 1; }
say() { echo "check-clean-root: $*"; }

work=$(mktemp -d)
r="$work/root"
trap 'rm -rf "$work"' EXIT

# The suite and mirror this machine's apt knows (no mirror named here).
sources=()
for f in /etc/apt/sources.list.d/debian.sources /etc/apt/sources.list; do
  [ -s "$f" ] && sources+=("$f")
done
say "making a minimal bookworm root"
# The package lists stay, so apt-get in the root finds the dependencies.
mmdebstrap --quiet --variant=apt --skip=cleanup/apt/lists bookworm "$r" "${sources[@]}"

cp "$deb" "$r/tmp/"
"$here/sample-document.sh" >"$r/tmp/sample job.bwf"
# The program finds its folder through /proc; the root gets its own mount of it.
in_root() { unshare -m bash -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$r" "$@"; }

say "apt-get install ./$(basename "$deb")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 \
  || { tail -30 "$work/apt.log"; fail "apt-get install"; }
grep -E "^(Setting up|Processing triggers)" "$work/apt.log" | tail -8
in_root useradd -m tester
in_root install -o tester -g tester -d "/home/tester/documents"
in_root install -o tester -g tester -m 644 "/tmp/sample job.bwf" "/home/tester/documents/sample job.bwf"

grep -q ':\*\.bwf$' "$r/usr/share/mime/globs2" || fail "the MIME database lacks *.bwf"
grep -q '^application/x-beamdesk=beamdesk.desktop;' "$r/usr/share/applications/mimeinfo.cache" 2>/dev/null \
  || fail "the desktop does not open .bwf documents with beamdesk"

say "starting beamdesk as user tester"
set +e
in_root setpriv --reuid=tester --regid=tester --init-groups \
  env -i PATH=/usr/bin:/bin HOME=/home/tester LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen \
  BEAMDESK_REPORT_IDLE=1 BEAMDESK_CLOSE_AFTER_MS=30000 \
  sh -c 'cd /home/tester/documents && exec timeout 60 beamdesk "sample job.bwf"' >"$work/out" 2>"$work/err"
rc=$?
set -e
grep -q '^beamdesk idle$' "$work/out" || { cat "$work/out" "$work/err"; fail "program did not come up (exit $rc)"; }
config="$r/home/tester/.local/share/beamdesk/config.ini"
grep -qx 'lang=EN_US' "$config" || fail "language is not EN_US"
grep -qxF 'strName=/home/tester/documents/sample job.bwf' "$config" || fail "document not opened"
in_root setpriv --reuid=tester --regid=tester --init-groups beamdesk-machine-sim --help >/dev/null \
  || fail "beamdesk-machine-sim --help"

in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q beamdesk >"$work/purge.log" 2>&1 \
  || { tail -20 "$work/purge.log"; fail "apt-get purge"; }
[ ! -e "$r/usr/bin/beamdesk" ] && [ ! -e "$r/usr/lib/beamdesk" ] || fail "files left after purge"
say "OK: installed with its dependencies, started as a user, opened the document, English; purged"
