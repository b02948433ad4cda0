#!/usr/bin/env bash
# Times the interpreter benchmarks and, beside them, duk running the same programs as JavaScript.
# Usage: bench/interp_bench.sh [build folder]   (needs the duktape package for duk)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"

"$build/bin/bench_interp" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

if ! command -v duk >/dev/null; then
  echo "duk not found: install the duktape package to compare" >&2
  exit 0
fi
for program in loop fib string; do
  best=""
  for run in 1 2 3; do
    start=$(date +%s%N)
    duk "$here/interp/$program.js" >/dev/null
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "duk $program.js: best of 3 ${best} ms"
done
