#!/usr/bin/env bash
# A remote operator on a thin link, by hand: the program (under an X server of its own) against the
# simulated radio, switched on at start with its RPX server; an RPX client through a TCP proxy that
# carries 250 kB/s with 2 s each way (thin_link_proxy.py) asks "dds:0;" every half second with IQ
# and audio on for SECONDS, keys transceiver 0 and is then stopped (SIGSTOP). Prints the answers'
# delays, and how long after the stop the radio was told to receive. Then CLIENTS clients stream
# IQ and audio straight from the program, and its resident memory is compared with before.
#
# Usage: bench/rpx/thin-link-check.sh [BUILD_DIR] [SECONDS=60] [CLIENTS=8]
# Environment: VTR_CHECK_ADDRESS (the radio's loopback address, default 127.0.0.117),
# VTR_CHECK_PORT (its command port, default 50117), VTR_CHECK_RPX_PORT (default 40117),
# VTR_CHECK_LINK_PORT (the proxy's, default 40217), VTR_CHECK_KEEP (keep the work folder and its
# logs when set).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-60}
clients=${3:-8}
address=${VTR_CHECK_ADDRESS:-127.0.0.117}
port=${VTR_CHECK_PORT:-50117}
rpx=${VTR_CHECK_RPX_PORT:-40117}
link=${VTR_CHECK_LINK_PORT:-40217}
peer_py="$here/../../tests/rpx/rpx_peer.py"
xvfb="$here/../../tests/support/xvfb-run-free"
work=$(mktemp -d "${TMPDIR:-/tmp}/thin-link.XXXXXX") || exit 2

pids=()
cleanup() {
  for p in "${pids[@]}"; do
    kill -CONT "$p" 2>/dev/null
    kill "$p" 2>/dev/null
  done
  wait 2>/dev/null
  if [ -n "${VTR_CHECK_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

"$build/tools/vtr-simradio" --address "$address" --port "$port" --carrier "1899000,-60" --noise -100 --log \
  >"$work/sim.log" 2>&1 &
pids+=($!)
sleep 1
grep -q "listening on" "$work/sim.log" || { echo "simulated radio did not start: $(cat "$work/sim.log")" >&2; exit 2; }

# The program in a folder of its own; its pid in $work/pid.
start_program() {
  mkdir -p "$work"/{home,config,data,cache,runtime}
  chmod 700 "$work/runtime"
  cat >"$work/start.sh" <<EOF
#!/usr/bin/env bash
echo \$\$ > "$work/pid"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=disabled:
exec "$build/bin/Vantrel2" -geometry 1366x768+0+0
EOF
  chmod +x "$work/start.sh"
  rm -f "$work/pid"
  "$xvfb" -s "-screen 0 1366x768x24" "$work/start.sh" >>"$work/program.log" 2>&1 &
  runner=$!
  for _ in $(seq 1 100); do
    [ -s "$work/pid" ] && break
    sleep 0.1
  done
  program=$(cat "$work/pid" 2>/dev/null)
  [ -n "$program" ]
}

# A first start writes the options; the radio's address, the start with the radio on and the RPX
# server are set in them for the second.
start_program || { echo "the program did not start" >&2; exit 2; }
sleep 12
kill "$program"; wait "$runner" 2>/dev/null
ini=$(find "$work/config" -name 'options.ini.back' | head -1)
[ -n "$ini" ] || { echo "no options written" >&2; exit 2; }
sed -e "s|^Marlet2\\\\ip_addr=.*|Marlet2\\\\ip_addr=$address|" \
    -e "s|^Marlet2\\\\port=.*|Marlet2\\\\port=$port|" \
    -e 's|^Options\\Panorama\\AutostartDevice=.*|Options\\Panorama\\AutostartDevice=true|' \
    "$ini" >"${ini%.back}"
printf '\n[RPX]\nenable=true\nport=%s\n' "$rpx" >>"${ini%.back}"
rm -f "$ini" "$ini.md5"
start_program || { echo "the program did not start" >&2; exit 2; }
pids+=("$program")
for _ in $(seq 1 300); do
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $rpx), 1)" 2>/dev/null && break
  sleep 0.1
done
sleep 5 # the radio's start

python3 "$here/thin_link_proxy.py" "$link" "$rpx" --delay 2 --rate 250000 >"$work/proxy.log" 2>&1 &
pids+=($!)
sleep 1

# The client on the thin link: IQ and audio at 48 kHz, a query every half second.
mkfifo "$work/to-client"
python3 "$peer_py" "$link" slow 100000000 "$seconds" <"$work/to-client" >"$work/client.log" 2>&1 &
client=$!
pids+=("$client")
exec 7>"$work/to-client"
for _ in $(seq 1 300); do grep -q '"port"' "$work/client.log" && break; sleep 0.1; done
echo "iq_start:0;audio_start:0;" >&7
sleep 1
echo go >&7
for _ in $(seq 1 $(( (seconds + 30) * 10 ))); do grep -q '"answers"' "$work/client.log" && break; sleep 0.1; done
grep '"answers"' "$work/client.log" | python3 -c '
import json, sys
r = json.loads(sys.stdin.readline())
ms = r["answer_ms"]
print("thin link: %d answers to dds:0; in %s s, slowest %d ms, median %d ms; %d frames; unanswered at the end: %s;"
      " closed: %s" % (len(ms), sys.argv[1], max(ms), sorted(ms)[len(ms) // 2], r["frames"], r["unanswered"], r["close"]))
' "$seconds"

# Keyed, then stopped.
keyed_from=$(grep -c '^command 06 ' "$work/sim.log")
echo "trx:0,true;" >&7
for _ in $(seq 1 100); do
  tail -n +1 "$work/sim.log" | grep '^command 06 ' | tail -n +$((keyed_from + 1)) | grep -q '^command 06 0 1' && break
  sleep 0.1
done
if ! grep '^command 06 ' "$work/sim.log" | tail -n +$((keyed_from + 1)) | grep -q '^command 06 0 1'; then
  echo "the client's trx:0,true; did not key the radio" >&2
else
  kill -STOP "$client"
  stopped=$(date +%s.%N)
  released=
  for _ in $(seq 1 600); do
    if grep '^command 06 ' "$work/sim.log" | tail -n +$((keyed_from + 1)) | grep -q '^command 06 0 0'; then
      released=$(date +%s.%N)
      break
    fi
    sleep 0.1
  done
  if [ -n "$released" ]; then
    echo "stopped while keyed: the radio told to receive (06 0 0) $(awk -v a="$stopped" -v b="$released" 'BEGIN { printf "%.1f", b - a }') s after the stop"
  else
    echo "stopped while keyed: not released within 60 s"
  fi
  grep -a "no answer" "$work/program.log" | tail -1
fi
exec 7>&-

# Memory: clients straight on the program's server, IQ and audio on.
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$program/status"; }
sleep 3
before=$(rss)
for i in $(seq 1 "$clients"); do
  mkfifo "$work/to-$i"
  python3 "$peer_py" "$rpx" slow 100000000 30 <"$work/to-$i" >"$work/direct-$i.log" 2>&1 &
  pids+=($!)
  eval "exec $((10 + i))>\"$work/to-$i\""
done
sleep 3
for i in $(seq 1 "$clients"); do echo "iq_start:0;audio_start:0;" >"$work/to-$i"; done
sleep 10
during=$(rss)
for i in $(seq 1 "$clients"); do eval "exec $((10 + i))>&-"; done
sleep 5
after=$(rss)
awk -v b="$before" -v d="$during" -v a="$after" -v n="$clients" \
  'BEGIN { printf "%d clients streaming: %.0f KiB each; resident after they left / before: %.3f\n", n, (d - b) / n, a / b }'
