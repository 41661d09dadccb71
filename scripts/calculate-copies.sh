#!/usr/bin/env bash
# scripts/calculate-copies.sh [PROGRAM]: Calculate of a 10 mm line with an array of 1,000 x 1,000
# copies, as a new user meets it: a fresh data folder (ORVANE_DATA_DIR), a virtual X server at
# 1280x800, the project opened (Ctrl+O) and calculated (F10). Prints the seconds from F10 to the
# program standing idle again, the program's resident size before, at its peak and after, and the
# output file's size. COPIES=N takes another count (made square).
#
# PROGRAM defaults to the optimised tree that scripts/run.sh builds (build/release/bin/Orvane); the
# project is written by bench_calculate_copies beside it (-DORVANE_BENCHMARKS=ON).
# Needs Xvfb and xdotool (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/release/bin/Orvane}
copies=${COPIES:-1000000}
[[ -x "$program" ]] || { echo "no program at $program: build it with scripts/run.sh or scripts/build.sh" >&2; exit 1; }
writer=$(dirname "$program")/bench_calculate_copies
[[ -x "$writer" ]] || { echo "no $writer: build the target bench_calculate_copies" >&2; exit 1; }

# Runs itself again on a virtual X server of its own.
if [[ -z "${ORVANE_COPIES_DISPLAY:-}" ]]; then
  ORVANE_COPIES_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "${BASH_SOURCE[0]}" "$program"
fi

# shellcheck source=SCRIPTDIR/program-on-x.sh
source "$root/scripts/program-on-x.sh"

status_mb() { awk -v field="$1" '$1 == field { printf "%.1f", $2 / 1024 }' "/proc/$orvane/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$orvane/stat"; }

project=$work/copies.uxp
QT_QPA_PLATFORM=offscreen "$writer" --write-project "$copies" "$project" >/dev/null 2>&1 ||
  fail "the project was not written"

start_program "$program"
file_through_dialog ctrl+o "$project" 60
sleep 3
before=$(status_mb VmRSS:)
# The output data file of the work, wherever the program keeps it.
output_file() { find "$work" -name '*.G00' -size +0 | head -1; }
xdotool windowfocus --sync "$window"
start=$(date +%s.%N)
xdotool key F10
# The output file takes its place once whole.
written() { [[ -n "$(output_file)" ]]; }
# Idle: the program used at most a clock tick (10 ms) of CPU over half a second.
idle() {
  local a b
  a=$(cpu_ticks)
  sleep 0.5
  b=$(cpu_ticks)
  ((b - a <= 1))
}
wait_for 600 written || fail "Calculate did not write the output data within 600 s"
file_at=$(date +%s.%N)
wait_for 60 idle || fail "the program did not come to rest within 60 s of Calculate"
end=$(date +%s.%N)
# The half second of rest that told the end is not Calculate's.
awk -v s="$start" -v f="$file_at" -v e="$end" \
  'BEGIN { printf "F10 to the output data written: %.1f s; to idle: %.1f s\n", f - s, e - s - 0.5 }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "resident before $before MB, peak $(status_mb VmHWM:) MB, after $(status_mb VmRSS:) MB"
echo "output data: $(stat -c %s "$(output_file)") bytes"
