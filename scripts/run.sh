#!/usr/bin/env bash
# Builds everything optimised and starts the main program, Orvane.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/enable-hooks.sh"
"$root/scripts/build.sh" release -DCMAKE_BUILD_TYPE=Release
exec "$root/build/release/bin/Orvane" "$@"
