#!/usr/bin/env bash
# scripts/idle-cpu.sh [PROGRAM]: the share of one core that the main program uses while it stands
# idle, as a new user starts it: a fresh data folder (ORVANE_DATA_DIR), a virtual X server at
# 1280x800. Measured twice over IDLE_SECONDS (default 10) from the program's user and system
# time (/proc/PID/stat): after the start, and again once a drawing is imported (Ctrl+I) and
# calculated (F10), so that a job is loaded. PROGRAM defaults to the optimised tree that
# scripts/run.sh builds (build/release/bin/Orvane); IDLE_SHOT=FILE keeps a picture of the screen
# with the job loaded. Needs Xvfb and xdotool (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/release/bin/Orvane}
seconds=${IDLE_SECONDS:-10}
[[ -x "$program" ]] || { echo "no program at $program: build it with scripts/run.sh or scripts/build.sh" >&2; exit 1; }

# Runs itself again on a virtual X server of its own.
if [[ -z "${ORVANE_IDLE_DISPLAY:-}" ]]; then
  ORVANE_IDLE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "${BASH_SOURCE[0]}" "$program"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-idle.XXXXXX")
orvane=''
cleanup() {
  if [[ -n "$orvane" ]]; then
    kill "$orvane" 2>/dev/null || true
    wait "$orvane" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/data"
ORVANE_DATA_DIR="$work/data" QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
orvane=$!

# Ticks of user and system time of the program; its name may hold blanks, the fields after it not.
ticks() {
  local stat
  stat=$(<"/proc/$orvane/stat")
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

# The program's share of one core over the idle time, in percent.
measure() {
  local before after
  before=$(ticks)
  sleep "$seconds"
  after=$(ticks)
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# The main window, once the program has shown it; it waits up to a minute.
window=''
for _ in $(seq 60); do
  kill -0 "$orvane" 2>/dev/null || { echo "the program ended: $(tail -5 "$work/program.log")" >&2; exit 1; }
  window=$(xdotool search --onlyvisible --pid "$orvane" --name 'Orvane' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 1
done
[[ -n "$window" ]] || { echo "no main window appeared" >&2; exit 1; }
# The splash ends and the machine starts within a few seconds of the first tick.
sleep 5
echo "idle after the start: $(measure) % of a core over ${seconds} s"

# A drawing of a square, an arc and a line, imported through the file dialog and calculated.
cat >"$work/parts.dxf" <<'DXF'
0
SECTION
2
ENTITIES
0
LWPOLYLINE
8
0
90
4
70
1
10
0
20
0
10
20
20
0
10
20
20
20
10
0
20
20
0
ARC
8
0
10
50
20
0
40
10
50
0
51
180
0
LINE
8
0
10
40
20
0
11
60
21
0
0
ENDSEC
0
EOF
DXF
xdotool windowfocus --sync "$window"
xdotool key --clearmodifiers ctrl+i
sleep 2
xdotool type --delay 20 "$work/parts.dxf"
xdotool key Return
sleep 3
xdotool windowfocus --sync "$window"
xdotool key F10
# The calculation writes the work's output data beside the work.
for _ in $(seq 30); do
  [[ -s "$work/data/LASER.G00" ]] && break
  sleep 1
done
[[ -s "$work/data/LASER.G00" ]] || { echo "the drawing was not imported and calculated" >&2; exit 1; }
[[ -n "${IDLE_SHOT:-}" ]] && import -window root "$IDLE_SHOT"
sleep 2
echo "idle with a job loaded: $(measure) % of a core over ${seconds} s"
