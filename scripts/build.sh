#!/usr/bin/env bash
# build.sh <build-dir-name> <cmake args...>: configures and builds one build tree under build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
name=$1; shift

# ccache with the source root as base folder, so that a clone elsewhere on this machine
# reuses the objects of an earlier build.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S "$root" -B "$root/build/$name" -G Ninja "$@"
cmake --build "$root/build/$name"
