#!/usr/bin/env bash
# Processor use of the whole program while it receives: each program given is started against the
# simulated radio with the radio switched on at start (one receiver at 312.5 kHz, the main window
# filling an X server of its own, panorama and waterfall open), left to settle, and its CPU
# time (utime + stime of every thread, from /proc) sampled over a window, together with what it
# showed in that window: window frames and waterfall rows (counted through OpenGL by gl-counts.c,
# preloaded). Programs are run alternately, round after round, so that a before and an after
# build see the same machine. Prints per run the share of one core, the frame and row rates and
# the busiest threads, then the median per program and each program's ratio to the first.
#
# Usage: bench/runtime/receive-cpu.sh PROGRAM[:VIEW,...][+KEY=VALUE...] [...]
# Each KEY=VALUE after a program replaces the line of that key in its seeded options file (keys as
# the file writes them, e.g. 'build/bin/Vantrel2+MainWindow\BandScopeEnable=true' with the band
# scope open), so one run compares a build in two set-ups.
# Environment: VTR_RECEIVE_SIMRADIO (the vtr-simradio to serve, default the one beside the first
# program's build), VTR_RECEIVE_ADDRESS (its loopback address, default 127.0.0.2),
# VTR_RECEIVE_PORT (its command port, default 50001), VTR_RECEIVE_SETTLE (seconds before sampling,
# default 20), VTR_RECEIVE_SECONDS (sampling window, default 30), VTR_RECEIVE_ROUNDS (default 3),
# VTR_RECEIVE_SCREEN (default 1600x900x24), LP_NUM_THREADS (Mesa's rasteriser threads, passed on;
# when unset each program makes its own choice). Views the first receiver also shows, after a
# program (the same program may be given with and without them): "analyzer" (the transmit signal
# analyser's dock), "meter" (the needle meter's dock), e.g. build/bin/Vantrel2:analyzer,meter.
set -uo pipefail

[ $# -gt 0 ] || { sed -n '2,20p' "$0" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/process-cpu.sh"
xvfb="$here/../../tests/support/xvfb-run-free"
settle=${VTR_RECEIVE_SETTLE:-20}
window=${VTR_RECEIVE_SECONDS:-30}
rounds=${VTR_RECEIVE_ROUNDS:-3}
screen=${VTR_RECEIVE_SCREEN:-1600x900x24}
address=${VTR_RECEIVE_ADDRESS:-127.0.0.2}
port=${VTR_RECEIVE_PORT:-50001}
simradio=${VTR_RECEIVE_SIMRADIO:-$(dirname "$(dirname "${1%%+*}")")/tools/vtr-simradio}
work=$(mktemp -d "${TMPDIR:-/tmp}/receive-cpu.XXXXXX") || exit 2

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

cc -O2 -shared -fPIC -o "$work/gl-counts.so" "$here/gl-counts.c" -ldl || exit 2
[ -x "$simradio" ] || { echo "no simulated radio at $simradio" >&2; exit 2; }
"$simradio" --address "$address" --port "$port" --carrier "7074000,-80" --noise -100 >"$work/sim.log" 2>&1 &
sim_pid=$!
sleep 1
kill -0 "$sim_pid" 2>/dev/null || { echo "simulated radio did not start ($address:$port taken?)" >&2; exit 2; }

# The three counters of gl-counts.so: frames, row uploads, rows.
counts() { od -An -t u8 -w24 "$1" 2>/dev/null | awk '{print $1, $2, $3}'; }

# Starts a program in a fresh folder and leaves it running; its pid in $dir/pid.
start() {
  local program=${1%%:*} dir=$2
  mkdir -p "$dir"/{home,config,data,cache,runtime}
  chmod 700 "$dir/runtime"
  cat >"$dir/start.sh" <<EOF
#!/usr/bin/env bash
echo \$\$ > "$dir/pid"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
  XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=disabled: VTR_GL_COUNTS="$dir/counts" LD_PRELOAD="$work/gl-counts.so"
exec "$program" -geometry ${screen%x*}+0+0
EOF
  chmod +x "$dir/start.sh"
  rm -f "$dir/pid"
  "$xvfb" -s "-screen 0 $screen" "$dir/start.sh" >"$dir/out.log" 2>&1 &
  runner=$!
  local i
  for i in $(seq 1 100); do
    [ -s "$dir/pid" ] && break
    sleep 0.1
  done
  prog_pid=$(cat "$dir/pid" 2>/dev/null)
  [ -n "$prog_pid" ]
}

stop() {
  kill "$prog_pid" 2>/dev/null
  wait "$runner" 2>/dev/null
  prog_pid=
}

# A configuration for each program: what its first start writes, with the radio's address, the
# 312.5 kHz rate, the start with the radio on and the main window full screen (with no window
# manager that request does nothing: -geometry in start() makes the window fill the screen).
seed() {
  local program=${1%%+*} dir=$2 ini
  start "$program" "$dir" || return 1
  sleep 12
  stop
  ini=$(find "$dir/config" -name 'options.ini.back' | head -1)
  [ -n "$ini" ] || return 1
  sed -e "s|^Marlet2\\\\ip_addr=.*|Marlet2\\\\ip_addr=$address|" \
      -e "s|^Marlet2\\\\port=.*|Marlet2\\\\port=$port|" \
      -e 's|^Marlet2\\sample_rate=.*|Marlet2\\sample_rate=3|' \
      -e 's|^Options\\Panorama\\AutostartDevice=.*|Options\\Panorama\\AutostartDevice=true|' \
      -e 's|^MainWindow\\ViewMode=.*|MainWindow\\ViewMode=1|' \
      "$ini" | settings "$1" >"${ini%.back}"
  rm -f "$ini" "$ini.md5"
  [[ "$program" != *:* ]] || open_views "${ini%.back}" "${program#*:}" || return 1
  rm -rf "$dir/home" "$dir/data" "$dir/cache" "$dir/runtime" "$dir/pid" "$dir/counts"
}

# The docks named (comma-separated) shown at start: the visible flag of each in the first
# receiver's saved dock state is set (the byte after the dock's name, UTF-16 as QSettings escapes
# it: a hex digit after the high byte's \0 in \x form), the meter's own key too.
dock_pattern() {
  local name=$1 out= c i
  for ((i = 0; i < ${#name}; i++)); do
    c=${name:i:1}
    case "$c" in
      [0-9a-fA-F]) out+=$(printf '\\\\0\\\\x%x' "'$c") ;;
      *) out+="\\\\0$c" ;;
    esac
  done
  printf '%s' "$out"
}
open_views() {
  local ini=$1 view dock pattern
  for view in ${2//,/ }; do
    case "$view" in
      meter) dock=DockSmeterKT9; sed -i 's|^Receiver0\\extSM=.*|Receiver0\\extSM=true|' "$ini" ;;
      analyzer) dock=DockTxAnalyzer ;;
      *) echo "unknown view $view" >&2; return 1 ;;
    esac
    pattern=$(dock_pattern "$dock")
    sed -i "/^Receiver0\\\\WindowState=/s|\\($pattern\\)\\\\0|\\1\\\\x1|" "$ini"
    grep -q "^Receiver0\\\\WindowState=.*$pattern\\\\x1" "$ini" || { echo "no $dock in the saved dock state" >&2; return 1; }
  done
}

# The options file on standard input with the settings of a program given as PROGRAM+KEY=VALUE...
settings() {
  local IFS=+
  # shellcheck disable=SC2086 # the settings are the words after the program
  set -- $1
  shift
  awk 'BEGIN { for (i = 1; i < ARGC; i++) { eq = index(ARGV[i], "="); set[substr(ARGV[i], 1, eq)] = ARGV[i] }
               ARGC = 1 }
       { eq = index($0, "="); if (eq && (substr($0, 1, eq) in set)) print set[substr($0, 1, eq)]; else print }' "$@"
}

# Runs one program; prints "percent frames-per-s rows-per-s" on the first line, then the busiest
# thread groups.
measure() {
  local program=$1 seeded=$2 dir="$work/run"
  rm -rf "$dir"
  cp -a "$seeded" "$dir"
  start "$program" "$dir" || { echo "did not start"; return 1; }
  sleep "$settle"
  kill -0 "$prog_pid" 2>/dev/null || { echo "exited early"; tail -5 "$dir/out.log" >&2; return 1; }
  local c0 c1
  threads "$prog_pid" >"$dir/a"
  c0=$(counts "$dir/counts")
  sleep "$window"
  threads "$prog_pid" >"$dir/b"
  c1=$(counts "$dir/counts")
  stop
  local shares
  shares=$(thread_shares "$dir/a" "$dir/b" "$window")
  read -r f0 _ r0 <<<"$c0"
  read -r f1 _ r1 <<<"$c1"
  echo "$(echo "$shares" | head -1) $(awk -v a="$f0" -v b="$f1" -v s="$window" 'BEGIN { printf "%.1f", (b - a) / s }')" \
       "$(awk -v a="$r0" -v b="$r1" -v s="$window" 'BEGIN { printf "%.1f", (b - a) / s }')"
  echo "$shares" | tail -n +2
}

declare -A seeded results frames rows
k=0
for program in "$@"; do
  k=$((k + 1))
  seeded[$program]="$work/seed-$k"
  seed "$program" "${seeded[$program]}" || { echo "$program: could not make its configuration" >&2; exit 1; }
done

for round in $(seq 1 "$rounds"); do
  for program in "$@"; do
    out=$(measure "${program%%+*}" "${seeded[$program]}") || { echo "$program round $round: $out" >&2; continue; }
    read -r pct fps rps <<<"$(echo "$out" | head -1)"
    results[$program]+="$pct "
    frames[$program]+="$fps "
    rows[$program]+="$rps "
    echo "round $round  $program  $pct % of a core, $fps frames/s, $rps waterfall rows/s"
    echo "$out" | tail -n +2
  done
done

first=
for program in "$@"; do
  m=$(echo "${results[$program]:-}" | median)
  [ -n "$m" ] || continue
  [ -n "$first" ] || first=$m
  echo "median  $program  $m % of a core (runs: ${results[$program]}) ratio to first: $(ratio "$m" "$first");" \
       "frames/s $(echo "${frames[$program]}" | median), rows/s $(echo "${rows[$program]}" | median)"
done
