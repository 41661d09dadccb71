#!/usr/bin/env bash
# scripts/job-memory.sh [PROGRAM]: the main program's resident memory (VmRSS of /proc/PID/status)
# after each of five runs of the same job on the simulated board, as a new user runs it: a fresh
# data folder (ORVANE_DATA_DIR), a virtual X server at 1280x800, a 200 mm square and a circle
# imported (Ctrl+I) and calculated (F10), Datum once, then Start five times, each run waited for
# until it writes its work time into the work's settings (LASER.ini). The resident size after the fifth run should
# stay within 10 MB of the size after the first; the script fails when it does not.
#
# PROGRAM defaults to the optimised tree that scripts/run.sh builds (build/release/bin/Orvane).
# RUNS=N runs the job N times (default 5); ORVANE_BOARD_TRACE=1 makes the board keep its whole
# trace, as the tests that read it do, to show what that costs. The panel's buttons are clicked
# where the program lays them out on a fresh data folder with the drawing selected; when that
# layout changes no run ends and the script says so (MEMORY_SHOT=FILE keeps a picture of the
# screen then).
# Needs Xvfb, xdotool and ImageMagick's import (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/release/bin/Orvane}
runs=${RUNS:-5}
[[ -x "$program" ]] || { echo "no program at $program: build it with scripts/run.sh or scripts/build.sh" >&2; exit 1; }

# Runs itself again on a virtual X server of its own.
if [[ -z "${ORVANE_MEMORY_DISPLAY:-}" ]]; then
  ORVANE_MEMORY_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "${BASH_SOURCE[0]}" "$program"
fi

# Seconds: one job takes about 25.
job_limit=180

FAILURE_SHOT=${MEMORY_SHOT:-}
# shellcheck source=SCRIPTDIR/program-on-x.sh
source "$root/scripts/program-on-x.sh"

resident_mb() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$orvane/status"; }

start_program "$program"
echo "after the start: $(resident_mb) MB"

# A 200 mm square and a circle of radius 80 inside it.
printf '%s\n' 0 SECTION 2 ENTITIES \
  0 LWPOLYLINE 8 0 90 4 70 1 10 0 20 0 10 200 20 0 10 200 20 200 10 0 20 200 \
  0 CIRCLE 8 0 10 100 20 100 40 80 \
  0 ENDSEC 0 EOF >"$work/parts.dxf"
import_and_calculate "$work/parts.dxf"

datum

first=''
last=''
for run in $(seq "$runs"); do
  run_job "$job_limit"
  size=$(resident_mb)
  echo "after run $run: $size MB"
  [[ -z "$first" ]] && first=$size
  last=$size
done
awk -v first="$first" -v last="$last" -v runs="$runs" 'BEGIN {
  growth = last - first
  printf "from run 1 to run %d: %+.1f MB\n", runs, growth
  exit (growth > 10 ? 1 : 0)
}'
