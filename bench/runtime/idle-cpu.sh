#!/usr/bin/env bash
# Idle processor use of the whole program with the power off: each program given is started with a
# fresh configuration on an X server of its own, left to settle, and its CPU time (utime + stime of
# every thread, from /proc) sampled over a window. Programs are run alternately, round after round,
# so that a before and an after build see the same machine. Prints per run the share of one core and
# the busiest threads, then the median per program and each program's ratio to the first.
#
# Usage: bench/runtime/idle-cpu.sh PROGRAM [PROGRAM...]
# Environment: VTR_IDLE_SETTLE (seconds before sampling, default 60), VTR_IDLE_SECONDS (sampling
# window, default 30), VTR_IDLE_ROUNDS (default 3), VTR_IDLE_SIMRADIO (a vtr-simradio to serve on
# 127.0.0.2 during the runs, when that address is free), VTR_IDLE_SCREEN (default 1920x1080x24).
set -uo pipefail

[ $# -gt 0 ] || { sed -n '2,11p' "$0" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/process-cpu.sh"
xvfb="$here/../../tests/support/xvfb-run-free"
settle=${VTR_IDLE_SETTLE:-60}
window=${VTR_IDLE_SECONDS:-30}
rounds=${VTR_IDLE_ROUNDS:-3}
screen=${VTR_IDLE_SCREEN:-1920x1080x24}
work=$(mktemp -d "${TMPDIR:-/tmp}/idle-cpu.XXXXXX") || exit 2

sim_pid=
prog_pid=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

if [ -n "${VTR_IDLE_SIMRADIO:-}" ]; then
  "$VTR_IDLE_SIMRADIO" --address 127.0.0.2 >"$work/sim.log" 2>&1 &
  sim_pid=$!
  sleep 1
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "simulated radio did not start (127.0.0.2 taken?); running without it" >&2
    sim_pid=
  fi
fi

# Runs one program; prints "percent" on the first line, then the busiest thread groups.
measure() {
  local program=$1 dir="$work/run"
  rm -rf "$dir"
  mkdir -p "$dir"/{home,config,data,cache,runtime}
  chmod 700 "$dir/runtime"
  cat >"$dir/start.sh" <<EOF
#!/usr/bin/env bash
echo \$\$ > "$dir/pid"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
  XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=disabled:
exec "$program"
EOF
  chmod +x "$dir/start.sh"
  "$xvfb" -s "-screen 0 $screen" "$dir/start.sh" >"$dir/out.log" 2>&1 &
  local runner=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$dir/pid" ] && break
    sleep 0.1
  done
  prog_pid=$(cat "$dir/pid" 2>/dev/null)
  [ -n "$prog_pid" ] || { echo "did not start"; return 1; }
  sleep "$settle"
  kill -0 "$prog_pid" 2>/dev/null || { echo "exited early"; tail -5 "$dir/out.log" >&2; return 1; }
  threads "$prog_pid" >"$dir/a"
  sleep "$window"
  threads "$prog_pid" >"$dir/b"
  kill "$prog_pid" 2>/dev/null
  wait "$runner" 2>/dev/null
  prog_pid=
  thread_shares "$dir/a" "$dir/b" "$window"
}

declare -A results
for round in $(seq 1 "$rounds"); do
  for program in "$@"; do
    out=$(measure "$program") || { echo "$program round $round: $out" >&2; continue; }
    pct=$(echo "$out" | head -1)
    results[$program]+="$pct "
    echo "round $round  $program  $pct % of a core"
    echo "$out" | tail -n +2
  done
done

first=
for program in "$@"; do
  m=$(echo "${results[$program]:-}" | median)
  [ -n "$m" ] || continue
  [ -n "$first" ] || first=$m
  echo "median  $program  $m % of a core (runs: ${results[$program]}) ratio to first: $(ratio "$m" "$first")"
done
