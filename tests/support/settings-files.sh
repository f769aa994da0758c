#!/usr/bin/env bash
# Compares the files two builds of the program write: each program is started in a folder of its
# own on an X server of its own, let come up, ended with SIGTERM, and its configuration folder
# compared with cmp, file by file (the FFT wisdom and the log left out: they differ from run to
# run). Four starts: a fresh one; one from the first program's own output; one from that output with
# about 300 values changed (flags flipped, numbers moved by one); one from that output with garbage
# values (words, NaN, numbers out of every range, broken variants). Every start of both programs
# reads the same input.
#
# Usage: tests/support/settings-files.sh BEFORE_PROGRAM AFTER_PROGRAM
# Environment: VTR_FILES_SCREEN (default 1366x768x24), VTR_FILES_KEEP=1 keeps the work folder.
# Exit status: 0 when every file of every start is the same, 1 when one differs, 2 when a program
# could not be run.
set -uo pipefail

[ $# -eq 2 ] || { sed -n '2,12p' "$0" >&2; exit 2; }
before=$1
after=$2
here=$(cd "$(dirname "$0")" && pwd)
xvfb="$here/xvfb-run-free"
screen=${VTR_FILES_SCREEN:-1366x768x24}
work=$(mktemp -d "${TMPDIR:-/tmp}/settings-files.XXXXXX") || exit 2

prog_pid=
runner=
cleanup() {
  [ -n "$prog_pid" ] && kill "$prog_pid" 2>/dev/null
  [ -n "$runner" ] && wait "$runner" 2>/dev/null
  if [ "${VTR_FILES_KEEP:-0}" = 1 ]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# Runs a program in $dir, its configuration folder ($app) seeded with options.ini ($3, may be empty);
# returns once the program has come up (its FFT wisdom written), been ended and has exited.
run() {
  local program=$1 dir=$2 input=$3 i
  mkdir -p "$dir"/{home,config,data,cache,runtime}
  chmod 700 "$dir/runtime"
  if [ -n "$input" ]; then
    mkdir -p "$dir/config/$app"
    cp "$input" "$dir/config/$app/options.ini"
  fi
  cat >"$dir/start.sh" <<EOF
#!/usr/bin/env bash
echo \$\$ > "$dir/pid"
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
  XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" QT_QPA_PLATFORM=xcb \
  DBUS_SESSION_BUS_ADDRESS=disabled: ASAN_OPTIONS="\${ASAN_OPTIONS:+\$ASAN_OPTIONS:}detect_leaks=0"
exec "$program" -geometry ${screen%x*}+0+0
EOF
  chmod +x "$dir/start.sh"
  "$xvfb" -s "-screen 0 $screen" "$dir/start.sh" >"$dir/out.log" 2>&1 &
  runner=$!
  for i in $(seq 1 300); do
    [ -s "$dir/pid" ] && break
    sleep 0.2
  done
  prog_pid=$(cat "$dir/pid" 2>/dev/null)
  [ -n "$prog_pid" ] || { echo "$program did not start" >&2; return 1; }
  # Up: the panorama's FFT plans are made once the window is built and its settings read.
  for i in $(seq 1 600); do
    [ -n "$(find "$dir/config" -name 'fftw3f.wisdom' 2>/dev/null)" ] && break
    kill -0 "$prog_pid" 2>/dev/null || break
    sleep 0.2
  done
  sleep 3
  kill -0 "$prog_pid" 2>/dev/null || { echo "$program ended early" >&2; tail -5 "$dir/out.log" >&2; return 1; }
  kill "$prog_pid"
  wait "$runner" 2>/dev/null
  prog_pid=
  runner=
}

# The candidates for a change: "key=value" lines whose value is a flag or a plain number.
changed() {
  awk '
    function plain(v) { return v == "true" || v == "false" || v ~ /^-?[0-9]+(\.[0-9]+)?$/ }
    NR == FNR { if (/^[^[;].*=/ && plain(substr($0, index($0, "=") + 1))) n++; next }
    FNR == 1 { step = n > 300 ? n / 300 : 1; next_at = 0 }
    /^[^[;].*=/ {
      k = substr($0, 1, index($0, "=") - 1); v = substr($0, index($0, "=") + 1)
      if (plain(v)) {
        if (c++ >= next_at) {
          next_at += step
          if (v == "true") v = "false"; else if (v == "false") v = "true"
          else if (v ~ /\./) v = v + 0.5; else v = v + 1
          print k "=" v; next
        }
      }
    }
    { print }' "$1" "$1"
}

# About 400 values, of any kind, spread over the file, replaced by garbage.
garbage() {
  awk '
    BEGIN { split("abc|nan|-inf|1e999|99999999999999999999|-2147483649||@ByteArray(\\\\xzz)|@Rect(1 2)|@Size(a b)|@Variant(\\\\0)|0x7fffffff|--1|true false", g, "|") }
    NR == FNR { if (/^[^[;].*=/) n++; next }
    FNR == 1 { step = n > 400 ? n / 400 : 1; next_at = 0 }
    /^[^[;].*=/ {
      if (c++ >= next_at) {
        next_at += step
        print substr($0, 1, index($0, "=")) g[(c % length(g)) + 1]; next
      }
    }
    { print }' "$1" "$1"
}

# Compares every file the two runs wrote.
compare() {
  local name=$1 a=$2 b=$3 f rel status=0
  while IFS= read -r f; do
    rel=${f#"$a/config/"}
    case "$rel" in *.wisdom | *logfile.log) continue ;; esac
    if [ ! -f "$b/config/$rel" ]; then
      echo "$name: $rel written only by the first program"
      status=1
    elif ! cmp -s "$f" "$b/config/$rel"; then
      echo "$name: $rel differs"
      diff <(tr -d '\r' <"$f") <(tr -d '\r' <"$b/config/$rel") | head -20
      status=1
    fi
  done < <(find "$a/config" -type f | sort)
  while IFS= read -r f; do
    rel=${f#"$b/config/"}
    [ -f "$a/config/$rel" ] || { echo "$name: $rel written only by the second program"; status=1; }
  done < <(find "$b/config" -type f | sort)
  [ $status -ne 0 ] || echo "$name: the same ($(find "$a/config" -type f | wc -l) files)"
  return $status
}

status=0
# Both programs run in the same folder (the files hold its paths), moved aside after each run.
start() {
  local name=$1 input=$2
  run "$before" "$work/run" "$input" || exit 2
  mv "$work/run" "$work/$name-before"
  run "$after" "$work/run" "$input" || exit 2
  mv "$work/run" "$work/$name-after"
  compare "$name" "$work/$name-before" "$work/$name-after" || status=1
}

app=
start fresh ""
# The first program's output: the working copy its SIGTERM wrote.
fresh=$(find "$work/fresh-before/config" -name options.ini.back | head -1)
[ -f "$fresh" ] || { echo "no settings written by $before" >&2; exit 2; }
app=$(dirname "${fresh#"$work/fresh-before/config/"}")
input="$work/input.ini"

cp "$fresh" "$input"
start own "$input"

changed "$fresh" >"$input"
echo "changed: $(diff "$fresh" "$input" | grep -c '^>') values"
start changed "$input"

garbage "$fresh" >"$input"
echo "garbage: $(diff "$fresh" "$input" | grep -c '^>') values"
start garbage "$input"

exit $status
