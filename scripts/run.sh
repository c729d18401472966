#!/usr/bin/env bash
# Installs what is missing, builds, and starts BeamDesk beside the simulated
# machine (TCP on 127.0.0.1:8000). Both run inside a network namespace of
# their own when one can be made, so nothing leaves this machine.
# Arguments are passed to BeamDesk (for example a .bwf document).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BEAMDESK_BUILD_DIR:-$root/build}"

if [ "${BEAMDESK_IN_NETNS:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  # Only what is started here: the program (with its application folder) and
  # the simulated machine, not the test suite.
  "$root/scripts/build.sh" --target beamdesk beamdesk-machine-sim
  # Without root, a user namespace lets an ordinary user make the network one.
  for ns in "-n" "-rn"; do
    if unshare "$ns" true 2>/dev/null; then
      exec unshare "$ns" env BEAMDESK_IN_NETNS=1 bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
    fi
  done
  echo "run.sh: no network namespace available here; running on loopback as it is" >&2
fi

mkdir -p "$build/app/log"
"$build/bin/beamdesk-machine-sim" --tcp 127.0.0.1:8000 >"$build/app/log/machine-sim.log" 2>&1 &
sim=$!
rc=0
"$build/app/beamdesk" "$@" || rc=$?
kill "$sim" 2>/dev/null || true
wait "$sim" 2>/dev/null || true
exit "$rc"
