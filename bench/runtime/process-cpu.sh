# Sourced by idle-cpu.sh and receive-cpu.sh: the processor time of a program's threads, from /proc.

# "tid name ticks" for every thread of a process.
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    local stat name
    stat=$(cat "$t/stat" 2>/dev/null) || continue
    name=$(cat "$t/comm" 2>/dev/null | tr ' ' '_')
    # Fields after the parenthesised name: utime and stime are the 12th and 13th.
    echo "${t##*/} $name $(echo "${stat##*) }" | awk '{print $12 + $13}')"
  done | sort
}

# From two thread lists taken 'seconds' apart: the share of one core of the whole process (percent)
# on the first line, then the six busiest thread groups.
thread_shares() {
  join "$1" "$2" | awk -v tk="$(getconf CLK_TCK)" -v s="$3" '
    { d = $5 - $3; total += d; byname[$2] += d; count[$2]++ }
    END {
      printf "%.2f\n", total * 100 / tk / s
      for (n in byname) if (byname[n] > 0) printf "  %s x%d: %.2f %%\n", n, count[n], byname[n] * 100 / tk / s
    }' | { read -r first; echo "$first"; sort -t: -k2 -n -r | head -6; }
}

# The median of the numbers on standard input.
median() { tr ' ' '\n' | grep -v '^$' | sort -n | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

# "a / b" to three places, "-" when b is 0.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }'; }
