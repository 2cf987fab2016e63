# Sourced by the benchmark scripts: running a bench program and reading its
# figures. Each program prints one line "program=NAME key=value ..."; the
# lines of all runs are collected in the file named by $results.

run_one() {  # exe, arguments...: runs it once, appends its line to $results
  local exe=$1 output status=0 errors; shift
  errors=$(mktemp)
  # A failure at start-up would show an error box and wait for ever: bound it.
  output=$(timeout 120 "$WINELOADER" "$exe" "$@" 2>"$errors") || status=$?
  # What the program said, without Wine's own chatter.
  local said line
  said=$(grep -v '^[0-9a-f]*:\(fixme\|err\|warn\|trace\):' "$errors" | tail -n 5 || true)
  rm -f "$errors"
  line=$(printf '%s\n' "$output" | grep '^program=' | tail -n 1 || true)
  if [ "$status" -ne 0 ] || [ -z "$line" ]; then
    echo "$(basename "$exe") failed (exit status $status) without its figures" >&2
    if [ -n "$said" ]; then printf '%s\n' "$said" >&2; fi
    exit 1
  fi
  printf '%s\n' "$line" >>"$results"
}

# figure statistic program key: median, max, min or sum of one key over the runs.
figure() {
  awk -v program="$2" -v key="$3" -v statistic="$1" '
    {
      if ($1 != "program=" program) next
      for (i = 2; i <= NF; i++) {
        split($i, pair, "=")
        if (pair[1] == key) values[n++] = pair[2] + 0
      }
    }
    END {
      if (n == 0) { print "-"; exit }
      for (i = 1; i < n; i++) {  # insertion sort: a handful of values
        v = values[i]
        for (j = i - 1; j >= 0 && values[j] > v; j--) values[j + 1] = values[j]
        values[j + 1] = v
      }
      if (statistic == "sum") { for (i = 0; i < n; i++) result += values[i]; printf "%d", result; exit }
      if (statistic == "max") result = values[n - 1]
      else if (statistic == "min") result = values[0]
      else result = (n % 2) ? values[(n - 1) / 2] : (values[n / 2 - 1] + values[n / 2]) / 2
      printf "%.1f", result
    }' "$results"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# paired A B KEY [KEY_B]: the median over the runs of A's i-th figure over B's
# i-th (the programs having run in turn, A B A B ...).
# PAIRED=totals paired A B KEY: over the same pairs, the sum of A's figures
# over the sum of B's. For a figure counted in whole clock ticks (the CPU
# time, 10 ms a tick), each run's value is off by up to a tick either way, and
# a median of ratios of a few ticks each jumps by whole tenths; the sums keep
# every run's time and resolve the difference.
paired() {
  awk -v a="$1" -v b="$2" -v key="$3" -v key_b="${4:-$3}" -v totals="$([ "${PAIRED:-}" = totals ] && echo 1)" '
    function value(want,   i, pair) {
      for (i = 2; i <= NF; i++) { split($i, pair, "="); if (pair[1] == want) return pair[2] + 0 }
      return ""
    }
    $1 == "program=" a { x[na++] = value(key) }
    $1 == "program=" b { y[nb++] = value(key_b) }
    END {
      n = 0
      for (i = 0; i < na && i < nb; i++) if (x[i] != "" && y[i] > 0) { r[n++] = x[i] / y[i]; sx += x[i]; sy += y[i] }
      if (n == 0) { print "-"; exit }
      if (totals) { printf "%.3f", sx / sy; exit }
      for (i = 1; i < n; i++) { v = r[i]; for (j = i - 1; j >= 0 && r[j] > v; j--) r[j + 1] = r[j]; r[j + 1] = v }
      printf "%.3f", (n % 2) ? r[(n - 1) / 2] : (r[n / 2 - 1] + r[n / 2]) / 2
    }' "$results"
}
