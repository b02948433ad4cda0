#!/usr/bin/env bash
# Times the interpreter programs in bench/interp/ as a user runs them, each the whole process of
# `Vanquil -b` on a one-script project, beside duk running the same program as JavaScript: CPU time
# (user + system), best of three, and the ratio. Then the string program with twice the appends
# (linear building at most doubles the time) and the peak memory of building a 1,000,000-element
# array and a 1,000,000-character string.
# Usage: bench/interp_bench.sh [build folder]   (needs GNU time, and the duktape package for duk)
# memory_programs="array1m" limits the memory figures, for a build whose string building is slow.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
vanquil="$build/bin/Vanquil"
programs="$here/interp"

if [ ! -x /usr/bin/time ]; then
  echo "/usr/bin/time not found: install the time package" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The batch runner writes its preferences and logs under HOME: keep them out of the user's.
export HOME="$work/home" XDG_STATE_HOME="$work/state" XDG_DATA_HOME="$work/data"
mkdir -p "$HOME"

# project <program>: a project whose one script is the program, by its absolute path.
project() {
  local file="$work/$1.vqp"
  cat >"$file" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Project App="Vanquil" Version="1.0">
 <Options>
  <Launch AppLoadType="remoteloader" sdkVer="3.5" loaderURL="" Param="" CloseBrowser="no" WaitForAgent="0" LaunchBrowser="0"/>
  <Connection AcceptAlways="0" AllowMulti="no"/>
 </Options>
 <Scripts>
  <Script File="$programs/$1.vqs"/>
 </Scripts>
</Project>
EOF
  echo "$file"
}

# measure <format> <command...>: prints what GNU time's format gives for one run; a failed run ends the script.
measure() {
  local format="$1"
  shift
  /usr/bin/time -o "$work/time" -f "$format" "$@" >"$work/out" 2>&1 || {
    echo "failed: $*" >&2
    cat "$work/out" >&2
    exit 1
  }
  cat "$work/time"
}

# cpu_ms <command...>: the user + system time of one run in milliseconds, measured to the
# millisecond (GNU time's own figures come in steps of ten); a failed run ends the script.
cpu_ms() {
  local TIMEFORMAT='%3U %3S'
  { time "$@" >"$work/out" 2>&1 || {
      echo "failed: $*" >&2
      cat "$work/out" >&2
      exit 1
    }; } 2>"$work/time"
  awk '{ printf "%d", ($1 + $2) * 1000 + 0.5 }' "$work/time"
}

# best_cpu <command...>: the least user + system time of three runs, in milliseconds.
best_cpu() {
  local best="" run ms
  for run in 1 2 3; do
    ms=$(cpu_ms "$@")
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

vanquil_run() { echo "$vanquil" -b -r -p "$(project "$1")"; }

have_duk=1
command -v duk >/dev/null || { have_duk=0; echo "duk not found: install the duktape package to compare" >&2; }

printf '%-12s %12s %12s %8s\n' program "Vanquil ms" "duk ms" ratio
for program in loop fib string sort; do
  ours=$(best_cpu $(vanquil_run "$program"))
  if [ "$have_duk" = 1 ]; then
    theirs=$(best_cpu duk "$programs/$program.js")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  else
    theirs="-"
    ratio="-"
  fi
  printf '%-12s %12s %12s %8s\n' "$program" "$ours" "$theirs" "$ratio"
done

single=$(best_cpu $(vanquil_run string))
double=$(best_cpu $(vanquil_run string200k))
echo "string building: 100,000 appends ${single} ms, 200,000 appends ${double} ms" \
     "(x$(awk -v a="$double" -v b="$single" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'))"

for program in ${memory_programs:-array1m string1m}; do
  echo "peak memory of $program: $(measure "%M" $(vanquil_run "$program")) KB"
done
