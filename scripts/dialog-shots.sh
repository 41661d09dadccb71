#!/bin/sh
# Pictures of the technics dialogs and pages in English and Chinese, of the machine dialogs and
# pages, of every dialog the menus and toolbars open in English and Chinese (menuCOMMAND-WHAT_LANG.png,
# each page of a tabbed one), and of the main window at every step of the operator's road
# (operator-NN-STEP.png), drawn on a virtual X server, for a look by eye: scripts/dialog-shots.sh
# [FOLDER] (default: build/test/shots). Needs the test tree (build/test) with technics_dialogs_test,
# machine_dialogs_test, dialog_texts_test and operator_test built.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:-$root/build/test/shots}
mkdir -p "$folder"
shoot() {
  ASAN_OPTIONS=detect_leaks=0 ORVANE_SHOTS_DIR=$folder QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${3:-1280x1024}x24" "$root/build/test/bin/$1" --gtest_filter="$2"
}
shoot technics_dialogs_test 'DialogShotsTest.*'
shoot machine_dialogs_test 'DialogTest.Screenshots'
shoot dialog_texts_test '*' 800x600
shoot operator_test 'OperatorTest.FromStartUpThroughAJobToTheFrameWalk'
echo "pictures in $folder"
