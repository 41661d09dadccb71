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
windows_before=$(visible_windows)
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+o
wait_for 20 more_windows || fail "the open dialog did not open"
sleep 1
xdotool type --delay 20 "$project"
xdotool key Return
wait_for 60 no_more_windows || fail "the open dialog did not close"
sleep 3
before=$(status_mb VmRSS:)
# The output data file of the work, wherever the program keeps it.
output_file() { find "$work" -name '*.G00' -size +0 | head -1; }
xdotool windowfocus --sync "$window"
start=$(date +%s.%N)
xdotool key F10
# Idle: the output file is there and the program used no CPU over half a second.
idle() {
  [[ -n "$(output_file)" ]] || return 1
  local a b
  a=$(cpu_ticks)
  sleep 0.5
  b=$(cpu_ticks)
  [[ $a == "$b" ]]
}
wait_for 600 idle || fail "Calculate did not end within 600 s"
end=$(date +%s.%N)
# The half second of idleness that told the end is not Calculate's.
awk -v s="$start" -v e="$end" 'BEGIN { printf "F10 to idle: %.1f s (at most 0.7 s of it the idle check)\n", e - s - 0.5 }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "resident before $before MB, peak $(status_mb VmHWM:) MB, after $(status_mb VmRSS:) MB"
echo "output data: $(stat -c %s "$(output_file)") bytes"
