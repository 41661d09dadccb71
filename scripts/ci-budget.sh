#!/usr/bin/env bash
# ci-budget.sh [REV]: measures the README's test command as a CI machine with two cores runs it.
# Clones the repository at REV (default HEAD; uncommitted changes are not measured) into a
# temporary folder, runs scripts/test.sh there with an empty compiler cache on cores 0 and 1
# (taskset, CMAKE_BUILD_PARALLEL_LEVEL=2), and prints the wall time, the CPU time, and the ten
# slowest build steps and tests. Measure on a quiet machine: other work on those two cores makes
# every figure larger.
#
#   ci-budget.sh --report TREE   only the report for a checkout whose build/ already holds the
#                                test command's trees (no clone, no build, no times)
#
# Environment, for checking the script itself on a short run:
#   ORVANE_BUDGET_COMMAND   a command run in the clone instead of scripts/test.sh
#   ORVANE_BUDGET_CORES     the cores to pin to (default 0,1)
#   ORVANE_BUDGET_KEEP=1    keep the temporary folder (its path is printed)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The ten slowest build steps over the trees under TREE/build, from each tree's .ninja_log (start
# and end in milliseconds; a step built twice counts with its last build).
slowest_build_steps() {
    local tree=$1 log
    for log in "$tree"/build/*/.ninja_log; do
        [[ -f $log ]] || continue
        awk -v tree="$(basename "$(dirname "$log")")" -F '\t' \
            'NR > 1 { took[$4] = $2 - $1 } END { for (o in took) printf "%8.1f s  %s: %s\n", took[o] / 1000, tree, o }' "$log"
    done | sort -rn | awk "NR <= 10"
}

# The ten slowest tests over the trees under TREE/build, from CTest's record of the last run.
slowest_tests() {
    local tree=$1 costs
    for costs in "$tree"/build/*/Testing/Temporary/CTestCostData.txt; do
        [[ -f $costs ]] || continue
        awk -v tree="$(basename "$(dirname "$(dirname "$(dirname "$costs")")")")" \
            '/^---/ { exit } NF == 3 { printf "%8.1f s  %s: %s\n", $3, tree, $1 }' "$costs"
    done | sort -rn | awk "NR <= 10"
}

report() {
    local tree=$1
    echo "Ten slowest build steps:"
    slowest_build_steps "$tree"
    echo "Ten slowest tests:"
    slowest_tests "$tree"
}

if [[ ${1:-} == --report ]]; then
    report "$(cd "${2:?a checkout with build trees}" && pwd)"
    exit 0
fi

revision=$(git -C "$root" rev-parse --verify "${1:-HEAD}^{commit}")
work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-budget.XXXXXX")
if [[ ${ORVANE_BUDGET_KEEP:-0} == 1 ]]; then
    echo "keeping $work"
else
    trap 'rm -rf "$work"' EXIT
fi

git clone --quiet --no-checkout "$root" "$work/src"
git -C "$work/src" checkout --quiet --detach "$revision"

# An empty cache of its own: neither this machine's earlier builds nor other clones help.
export CCACHE_DIR="$work/ccache"
export CMAKE_BUILD_PARALLEL_LEVEL=2
command=${ORVANE_BUDGET_COMMAND:-scripts/test.sh}
cores=${ORVANE_BUDGET_CORES:-0,1}

echo "measuring $(git -C "$work/src" log -1 --format='%h %s') on cores $cores: $command"
start=$(date +%s)
# Bash's time keyword counts the CPU time of every process the command waited for, compilers and
# tests included.
TIMEFORMAT='%U %S'
status=0
{ time (cd "$work/src" && taskset -c "$cores" bash -c "$command" >"$work/command.log" 2>&1) ; } 2>"$work/cpu" || status=$?
end=$(date +%s)
read -r user system <"$work/cpu"

wall=$((end - start))
printf 'wall time: %d min %02d s\n' $((wall / 60)) $((wall % 60))
awk -v u="$user" -v s="$system" 'BEGIN { c = u + s; printf "CPU time: %d min %02d s (user %.0f s, system %.0f s)\n", c / 60, c % 60, u, s }'
if [[ $status != 0 ]]; then
    echo "the command failed ($status); its last lines:"
    tail -20 "$work/command.log"
fi
report "$work/src"
exit "$status"
