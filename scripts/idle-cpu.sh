#!/usr/bin/env bash
# scripts/idle-cpu.sh [PROGRAM]: the share of one core that the main program uses while it stands
# idle, as a new user starts it: a fresh data folder (ORVANE_DATA_DIR), a virtual X server at
# 1280x800. Measured three times over IDLE_SECONDS (default 10) from the program's user and system
# time (/proc/PID/stat): after the start, once a drawing is imported (Ctrl+I) and calculated
# (F10), so that a job is loaded, and after Datum and that job have run, when it also counts the
# program's writes to the X server (strace). PROGRAM defaults to the optimised tree that
# scripts/run.sh builds (build/release/bin/Orvane); IDLE_SHOT=FILE keeps a picture of the screen
# with the job loaded. Needs Xvfb, xdotool and strace (scripts/install-deps.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$root/build/release/bin/Orvane}
seconds=${IDLE_SECONDS:-10}
[[ -x "$program" ]] || { echo "no program at $program: build it with scripts/run.sh or scripts/build.sh" >&2; exit 1; }

# Runs itself again on a virtual X server of its own.
if [[ -z "${ORVANE_IDLE_DISPLAY:-}" ]]; then
  ORVANE_IDLE_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "${BASH_SOURCE[0]}" "$program"
fi

# shellcheck source=SCRIPTDIR/program-on-x.sh
source "$root/scripts/program-on-x.sh"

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

start_program "$program"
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
import_and_calculate "$work/parts.dxf"
[[ -n "${IDLE_SHOT:-}" ]] && import -window root "$IDLE_SHOT"
echo "idle with a job loaded: $(measure) % of a core over ${seconds} s"

# The writes of the program to the X server over the idle time: with nothing to show, none. The
# X server's ends of its connections are the sockets named X11-unix; the last field ss gives for
# each is the inode of the client's end, as strace names the client's socket.
x_writes() {
  local trace=$work/x-writes.trace inodes
  timeout "$seconds" strace -f -yy -e trace=write,writev,sendmsg,sendto -o "$trace" -p "$orvane" 2>/dev/null || true
  inodes=$(ss -x | awk '/X11-unix/ { printf "%s%s", sep, $NF; sep = "|" }')
  [[ -n "$inodes" ]] || fail "no connection to the X server found"
  grep -cE "UNIX-STREAM:\[($inodes)->" "$trace" || true
}

datum
run_job 180
echo "idle after a job: $(measure) % of a core over ${seconds} s"
echo "writes to the X server while idle after a job: $(x_writes) over ${seconds} s"
