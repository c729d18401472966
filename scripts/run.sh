#!/usr/bin/env bash
# Installs what is missing, builds, and starts BeamDesk beside the simulated
# machine. Both run inside a network namespace of their own when one can be
# made, so nothing leaves this machine. There the simulated machine gets a
# second namespace, joined to the program's by a virtual Ethernet cable on
# the subnet 10.77.0.0/24 (program 10.77.0.1, machine 10.77.0.2): the
# program's scan broadcasts on that cable and the machine answers from its
# own address, as on a LAN. Without namespaces both share the loopback.
# Arguments are passed to BeamDesk (for example a .bwf document);
# BEAMDESK_SIM_ARGS to the simulated machine (for example "--model K9").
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

simbin="$build/bin/beamdesk-machine-sim"
mkdir -p "$build/app/log"
simlog="$build/app/log/machine-sim.log"
host_if=bd-host
machine_if=bd-machine
sim=""
read -r -a sim_args <<<"${BEAMDESK_SIM_ARGS:-}"

# Qt keeps its per-session files in XDG_RUNTIME_DIR, which a desktop login
# sets and an ssh, sudo or container shell often does not (Qt then warns
# "QStandardPaths: XDG_RUNTIME_DIR not set" and falls back to /tmp). Such a
# run gets a private one (mode 0700, as Qt wants it), removed at the end.
own_runtime=""
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
  own_runtime=$(mktemp -d "${TMPDIR:-/tmp}/beamdesk-runtime.XXXXXX")
  export XDG_RUNTIME_DIR="$own_runtime"
fi

stop_sim() {
  if [ -n "$sim" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  sim=""
}

finish() {
  stop_sim
  [ -z "$own_runtime" ] || rm -rf "$own_runtime"
}

# The machine in a namespace of its own, on the far end of a veth pair.
# Every wait is bounded; any failure leaves nothing behind and returns 1.
start_sim_on_lan() {
  [ "${BEAMDESK_IN_NETNS:-}" = 1 ] && command -v ip >/dev/null 2>&1 || return 1
  unshare -n bash -c '
    for _ in $(seq 100); do ip link show "$1" >/dev/null 2>&1 && break; sleep 0.05; done
    ip link set lo up && ip addr add 10.77.0.2/24 dev "$1" && ip link set "$1" up || exit 1
    shift
    exec "$0" --tcp 10.77.0.2:8000 --discovery 0.0.0.0:1234 --address 10.77.0.2 "$@"
  ' "$simbin" "$machine_if" "${sim_args[@]}" </dev/null >"$simlog" 2>&1 &
  sim=$!
  # The cable's far end goes into the machine's namespace once it exists.
  local own
  own=$(readlink /proc/$$/ns/net)
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$sim/ns/net" 2>/dev/null)" != "$own" ] && break
    sleep 0.02
  done
  if [ "$(readlink "/proc/$sim/ns/net" 2>/dev/null || echo "$own")" = "$own" ] \
     || ! ip link add "$host_if" type veth peer name "$machine_if" netns "$sim" 2>/dev/null \
     || ! ip addr add 10.77.0.1/24 dev "$host_if" || ! ip link set "$host_if" up; then
    stop_sim
    ip link del "$host_if" 2>/dev/null || true
    return 1
  fi
  # Listening once its TCP port answers (or it has died).
  for _ in $(seq 100); do
    kill -0 "$sim" 2>/dev/null || break
    if (exec 3<>/dev/tcp/10.77.0.2/8000) 2>/dev/null; then
      echo "run.sh: simulated machine BeamDesk-Sim at 10.77.0.2 (TCP 8000, UDP discovery 1234)" >&2
      return 0
    fi
    sleep 0.05
  done
  stop_sim
  ip link del "$host_if" 2>/dev/null || true
  return 1
}

# The machine goes with the program, however the script ends.
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if ! start_sim_on_lan; then
  echo "run.sh: simulated machine on 127.0.0.1:8000 (no discovery: connect by address)" >&2
  "$simbin" --tcp 127.0.0.1:8000 --no-discovery "${sim_args[@]}" </dev/null >"$simlog" 2>&1 &
  sim=$!
fi

rc=0
"$build/app/beamdesk" "$@" || rc=$?
stop_sim
exit "$rc"
