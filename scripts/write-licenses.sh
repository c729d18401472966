#!/usr/bin/env bash
# Writes resources/appfolder/LICENSES: the copyright and licence file of the
# Debian package behind every library the program links directly (its
# NEEDED entries) and of the header-only libraries it is built with. Run it
# after a build whenever the linked libraries change; the file is committed
# and laid into the application folder with the other shipped files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary="${1:-$root/build/app/beamdesk}"
out="$root/resources/appfolder/LICENSES"
# Built in, no library of their own at run time.
headerOnly=(libeigen3-dev)

[ -x "$binary" ] || { echo "write-licenses: no program at $binary (build first)" >&2; exit 1; }

packages=()
while read -r lib; do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && !p { p = $NF } END { print p }')
    [ -n "$path" ] || { echo "write-licenses: $lib not found" >&2; exit 1; }
    pkg=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n1 | cut -d: -f1 || true)
    [ -n "$pkg" ] || pkg=$(dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 || true)
    [ -n "$pkg" ] || pkg=$(dpkg -S "${path/\/lib\//\/usr\/lib\/}" | head -n1 | cut -d: -f1)
    packages+=("$pkg")
done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
packages+=("${headerOnly[@]}")

{
    echo "BeamDesk uses the following libraries. Each is listed with the copyright"
    echo "and licence text of the Debian package it comes from."
    # One entry per source package: the Qt and OpenCV modules share theirs.
    for pkg in $(printf '%s\n' "${packages[@]}" | sort -u); do
        src=$(dpkg-query -W -f='${source:Package}' "$pkg")
        echo "$src $pkg"
    done | sort -u -k1,1 | while read -r src pkg; do
        echo
        echo "================================================================================"
        echo "$src (package $pkg, version $(dpkg-query -W -f='${Version}' "$pkg"))"
        echo "================================================================================"
        cat "/usr/share/doc/$pkg/copyright"
    done
} > "$out"
echo "write-licenses: wrote $out"
