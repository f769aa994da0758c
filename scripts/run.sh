#!/usr/bin/env bash
# Sets up the machine, builds and starts the program. Without a radio on the network the
# simulated radio is started on 127.0.0.2 first, with a carrier 1 kHz below where a first start
# tunes (160 m, 1.900 MHz LSB: a 1 kHz tone once the radio is switched on, and a line in the band
# scope) over a low noise floor; it refuses to start, saying so, when 127.0.0.2:50001 or 50002 is
# taken (a radio started earlier, which the program then uses). Without a display the program runs
# under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo

SIM=build/tools/vtr-simradio
if [ -x "$SIM" ] && [ "${VTR_NO_SIM:-0}" != 1 ]; then
  "$SIM" --address 127.0.0.2 --carrier "${VTR_SIM_CARRIER:-1899000,-75}" --noise -100 &
  SIM_PID=$!
  trap 'kill $SIM_PID 2>/dev/null || true' EXIT
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/Vantrel2 "$@"
else
  build/bin/Vantrel2 "$@"
fi
