#!/usr/bin/env bash
# Checks an installed BeamDesk in a throw-away root:
#   check-install.sh --install BUILD_DIR   the tree `cmake --install` lays from a build
#   check-install.sh --deb FILE.deb        the Debian package, unpacked with dpkg -x
# It looks for what the program and a desktop need, reads the package's
# dependencies, registers the document type in a scratch MIME database, and
# starts the installed program offscreen through its launcher, as a user with
# an empty home, with a document on its command line: the program must come
# up, open that document and read the English translation.
set -euo pipefail

usage() { echo "usage: $0 --install BUILD_DIR | --deb FILE.deb" >&2; exit 2; }
[ $# -eq 2 ] || usage
mode=$1
what=$2
fail() { echo "check-install: FAIL: $*" >&2; exit 1; }
say() { echo "check-install: $*"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
prefix="$root/usr"
mkdir -p "$root"

case "$mode" in
  --install)
    cmake --install "$what" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
    ;;
  --deb)
    dpkg-deb -I "$what"
    dpkg-deb -c "$what" | tee "$work/contents" | awk '{print $1, $6}'
    depends=$(dpkg-deb -f "$what" Depends)
    say "Depends: $depends"
    # The libraries the program links, by their bookworm package names.
    for lib in libqt5widgets5 libqt5network5 libqt5serialport5 libqt5svg5 libzint \
               libpolyclipping libdxflib libopencv-core libopencv-imgproc libopencv-imgcodecs; do
      grep -q "\b$lib" <<<"$depends" || fail "Depends lacks $lib"
    done
    # Every file belongs to root; nothing of a build folder's own use came along.
    if awk '$2 != "root/root"' "$work/contents" | grep -q .; then fail "files not owned by root"; fi
    dpkg -x "$what" "$root"
    ;;
  *) usage ;;
esac

app="$prefix/lib/beamdesk"
for f in bin/beamdesk bin/beamdesk-machine-sim lib/beamdesk/beamdesk \
         lib/beamdesk/language/EN_US/EN_US.qm lib/beamdesk/language/ZH_CN/lang.ini \
         lib/beamdesk/language/EN_US/lang.ini lib/beamdesk/wait.gif lib/beamdesk/sucai/jichu/star.plt \
         share/applications/beamdesk.desktop share/mime/packages/beamdesk.xml \
         share/icons/hicolor/48x48/apps/beamdesk.png share/icons/hicolor/256x256/apps/beamdesk.png; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
for d in log jobs temp sucaiConv uploadFile fonts/ttf markParam/param/fiber markParam/param/grbl; do
  [ -d "$app/$d" ] || fail "missing folder lib/beamdesk/$d"
done
[ -x "$prefix/bin/beamdesk" ] && [ -x "$app/beamdesk" ] && [ -x "$prefix/bin/beamdesk-machine-sim" ] \
  || fail "a program is not executable"
# What a run of the program writes into its folder is not shipped.
leftovers=$(find "$app" -name config.ini -o -path "*/log/*" -type f -o -path "*/sucaiConv/*" -type f)
[ -z "$leftovers" ] || fail "user files shipped: $leftovers"

# The desktop entry and the document type.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/beamdesk.desktop" || fail "desktop entry"
fi
grep -q '^Exec=beamdesk %f$' "$prefix/share/applications/beamdesk.desktop" || fail "desktop entry does not pass the file"
grep -q '^MimeType=application/x-beamdesk;$' "$prefix/share/applications/beamdesk.desktop" || fail "desktop entry MIME type"
if command -v update-mime-database >/dev/null; then
  mkdir -p "$work/mime/packages"
  cp "$prefix/share/mime/packages/beamdesk.xml" "$work/mime/packages/"
  update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "update-mime-database"; }
  grep -q '^50:application/x-beamdesk:\*\.bwf$' "$work/mime/globs2" || fail "MIME database lacks *.bwf"
  say "MIME type: $(grep bwf "$work/mime/globs2")"
fi

"$prefix/bin/beamdesk-machine-sim" --help >/dev/null || fail "beamdesk-machine-sim --help"

# The document lies in a folder of its own and is named relative to it.
docs="$work/my documents"
mkdir -p "$docs"
"$(dirname "$0")/sample-document.sh" >"$docs/sample job.bwf"

# The program, as a user with an empty home whose system speaks English.
home="$work/home"
mkdir -p "$home"
run=(env -i PATH=/usr/bin:/bin HOME="$home" LANG=en_US.UTF-8 QT_QPA_PLATFORM=offscreen
     BEAMDESK_REPORT_IDLE=1 BEAMDESK_CLOSE_AFTER_MS=30000 "$prefix/bin/beamdesk" "sample job.bwf")
trace=()
command -v strace >/dev/null && trace=(strace -f -qq -e trace=openat -o "$work/trace")
set +e
(cd "$docs" && timeout 60 "${trace[@]}" "${run[@]}") >"$work/out" 2>"$work/err"
rc=$?
set -e
grep -q '^beamdesk idle$' "$work/out" || { cat "$work/out" "$work/err"; fail "program did not come up (exit $rc)"; }
[ "$rc" -eq 0 ] || { cat "$work/err"; fail "program exit $rc"; }

user="$home/.local/share/beamdesk"
[ -x "$user/beamdesk" ] || fail "launcher made no application folder in the home"
cmp -s "$user/beamdesk" "$app/beamdesk" || fail "user folder runs another executable"
config="$user/config.ini"
[ -f "$config" ] || fail "no config.ini written in $user"
grep -qx 'lang=EN_US' "$config" || fail "language is not EN_US: $(grep -i lang "$config")"
grep -qxF "strName=$docs/sample job.bwf" "$config" || fail "document not opened: $(grep strName "$config")"
ls "$user"/log/beamdesk_log_*.txt >/dev/null 2>&1 || fail "no log written"
if [ ${#trace[@]} -gt 0 ]; then
  grep -E "openat\(.*\"$user/language/EN_US/EN_US\.qm\", O_RDONLY[^)]*\) = [0-9]+" "$work/trace" >/dev/null \
    || fail "the English translation was not read"
  say "translation read: $user/language/EN_US/EN_US.qm"
else
  say "strace not found: the reading of the translation is not watched"
fi
say "OK: started, opened \"sample job.bwf\", language EN_US ($mode $what)"
