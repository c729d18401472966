#!/usr/bin/env bash
# Builds the Debian package of BeamDesk into build/ (beamdesk_<version>_<arch>.deb):
# installs what is missing, builds the program and the simulated machine,
# runs CPack, then checks the package (contents, dependencies, and the
# program started from it unpacked into a throw-away root).
# Install it afterwards with:  sudo apt-get install ./build/beamdesk_*.deb
# BEAMDESK_CLEAN_ROOT=1 also installs it into a new minimal Debian root
# (packaging/check-clean-root.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BEAMDESK_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
# dpkg-shlibdeps (dpkg-dev) and file find the package's library dependencies; strace lets the
# check see which translation file the started program reads.
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in dpkg-dev file strace desktop-file-utils shared-mime-info; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "package.sh: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

"$root/scripts/build.sh" --target beamdesk beamdesk-machine-sim
rm -f "$build"/beamdesk_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/beamdesk_*.deb)

"$root/packaging/check-install.sh" --deb "$deb"
# The same package installed with apt-get into a new minimal root (root only;
# fetches the dependencies from the Debian mirror).
if [ "${BEAMDESK_CLEAN_ROOT:-}" = 1 ]; then
  command -v mmdebstrap >/dev/null || $SUDO apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
  $SUDO "$root/packaging/check-clean-root.sh" "$deb"
fi
echo "package.sh: $deb"
