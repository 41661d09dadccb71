# shellcheck shell=bash
# Sourced by the scripts that drive the main program as a new user on a virtual X server
# (idle-cpu.sh, job-memory.sh). Sets `work` (a temporary folder, removed at exit, whose data/ is
# the program's fresh data folder), `orvane` (the program's process) and `window` (its main
# window). A failure prints its reason, keeps a picture of the screen in FAILURE_SHOT when that is
# set, and ends the script.

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-x.XXXXXX")
orvane=''
window=''
cleanup() {
  if [[ -n "$orvane" ]]; then
    kill "$orvane" 2>/dev/null || true
    wait "$orvane" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$1" >&2
  if [[ -n "${FAILURE_SHOT:-}" ]]; then import -window root "$FAILURE_SHOT" || true; fi
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed; fails when the program has ended.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq "$((seconds * 5))"); do
    kill -0 "$orvane" 2>/dev/null || fail "the program ended: $(tail -5 "$work/program.log")"
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

visible_windows() { xdotool search --onlyvisible --pid "$orvane" 2>/dev/null | wc -l || true; }
windows_before=0
more_windows() { [[ $(visible_windows) -gt $windows_before ]]; }
no_more_windows() { [[ $(visible_windows) -le $windows_before ]]; }
calculated() { [[ -s "$work/data/LASER.G00" ]]; }
main_window() {
  window=$(xdotool search --onlyvisible --pid "$orvane" --name 'Orvane' 2>/dev/null | head -1 || true)
  [[ -n "$window" ]]
}

# Starts the program $1 on the fresh data folder and waits for its main window, then for the splash
# to end and the machine to start, within a few seconds of the first tick.
start_program() {
  mkdir -p "$work/data"
  ORVANE_DATA_DIR="$work/data" QT_QPA_PLATFORM=xcb "$1" >"$work/program.log" 2>&1 &
  orvane=$!
  wait_for 60 main_window || fail "no main window appeared"
  sleep 5
}

# Opens the file dialog of the keys $1 (xdotool's names), types the file $2 into it, and waits up
# to $3 seconds for it to close.
file_through_dialog() {
  windows_before=$(visible_windows)
  xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers "$1"
  wait_for 20 more_windows || fail "the dialog of $1 did not open"
  sleep 1
  xdotool type --delay 20 "$2"
  xdotool key Return
  wait_for "$3" no_more_windows || fail "the dialog of $1 did not close"
}

# Imports the DXF file $1 through the import dialog (Ctrl+I) and calculates it (F10); the
# calculation writes the work's output data beside the work.
import_and_calculate() {
  file_through_dialog ctrl+i "$1" 20
  sleep 2
  xdotool windowfocus --sync "$window"
  xdotool key F10
  wait_for 30 calculated || fail "the drawing was not imported and calculated"
  sleep 2
}

# The panel's Datum and Start buttons in the main window, which fills a 1280x800 screen, while an
# imported drawing is selected and its properties stand between the drawing and the panel.
datum_button=(1224 606)
start_button=(1028 645)
# Seconds: the datum run from the middle of the table takes about 14.
datum_seconds=25

# Datum, then waits while it runs.
datum() {
  xdotool mousemove --window "$window" "${datum_button[@]}" click 1
  sleep "$datum_seconds"
}

# Starts the job and waits up to $1 seconds for its end, which writes its work time into the
# work's settings (LASER.ini); the head goes back and the panel settles after it.
run_job() {
  local settings=$work/data/LASER.ini
  [[ -f "$settings" ]] && sed -i '/^OneWorkNeedTimes=/d' "$settings"
  xdotool mousemove --window "$window" "${start_button[@]}" click 1
  wait_for "$1" grep -q '^OneWorkNeedTimes=' "$settings" ||
    fail "the job did not end within $1 s: is the Start button at ${start_button[*]}?"
  sleep 3
}
