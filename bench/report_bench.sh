#!/usr/bin/env bash
# Writes a report of 100,000 messages, converts it with vqxml2html, and parses it with xmllint
# as the parse-only reference; prints time and peak memory of each step.
#   bash bench/report_bench.sh [build-folder] [messages]
set -euo pipefail
build=${1:-build}
count=${2:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_STATE_HOME=$work/state

"$build/bin/bench_report_write" "$work/report.xml" "$count"
echo "report: $(stat -c %s "$work/report.xml") bytes"
/usr/bin/time -f "vqxml2html: %e s, peak memory %M KB" "$build/bin/vqxml2html" -i "$work/report.xml" -o "$work/page.html"
echo "page: $(stat -c %s "$work/page.html") bytes"
/usr/bin/time -f "xmllint --noout: %e s, peak memory %M KB" xmllint --noout "$work/report.xml"
