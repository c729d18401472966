#!/usr/bin/env bash
# Installs what is missing, builds, and starts BeamDesk beside the simulated
# machine (TCP on 127.0.0.1). Both run inside a network namespace of their
# own when one can be made, so nothing leaves this machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

build="${BEAMDESK_BUILD_DIR:-$root/build}"
launch="'$build/bin/beamdesk-machine-sim' --tcp 127.0.0.1:8000 >'$build/app/log/machine-sim.log' 2>&1 & sim=\$!; \
'$build/app/beamdesk' \"\$@\"; rc=\$?; kill \$sim 2>/dev/null; wait \$sim 2>/dev/null; exit \$rc"

if [ "${BEAMDESK_IN_NETNS:-}" != 1 ] && unshare -n true 2>/dev/null; then
  exec unshare -n bash -c "ip link set lo up && BEAMDESK_IN_NETNS=1 bash -c \"$launch\" run \"\$@\"" run "$@"
fi
exec bash -c "$launch" run "$@"
