#!/usr/bin/env bash
# Builds everything optimised and starts the main program.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release
program="$root/build/release/bin/Orvane"
if [[ -x "$program" ]]; then
  exec "$program" "$@"
fi
echo "Built everything under build/release/bin; the main program does not exist yet, so nothing starts."
