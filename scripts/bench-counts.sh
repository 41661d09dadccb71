#!/bin/bash
# The counted rows of the export, ordering and engraving benchmarks, each beside its goal: counts
# that do not drift with the machine's load as times do. Needs the optimised tree with the
# benchmarks (build/release, -DORVANE_BENCH_TESTS=ON; targets bench_export, bench_ordering and
# bench_engrave) and valgrind.
#
#   scripts/bench-counts.sh [build folder]
#
# - Export: fresh pages (minor faults) a run of the whole chain takes after the first, in one
#   process exporting again and again, at 100,000 and 400,000 polylines, per format.
# - DXF writer: callgrind's instructions over the writer (WriteDxfItems) per four-vertex polyline.
# - Ordering: callgrind's simulated last-level misses of PathOrdering::Order (data and
#   instructions, 1 MB and 4 MB caches) at 40,000 parts over those at 10,000.
# - Engraving: fresh pages a run takes after the first at x16 over x1.
# The times of the same rows are those of `ctest -L bench` (medians of five repetitions).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
bin="$build/bin"
for program in bench_export bench_ordering bench_engrave; do
    [ -x "$bin/$program" ] || { echo "missing $bin/$program: build the optimised tree with the benchmarks" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/bench-counts.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "NOT MET") }'; }
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== Export: fresh pages a run after the first (largest of runs 2 and 3)"
for format in plt dxf a; do
    declare -A faults=()
    for count in 100000 400000; do
        faults[$count]=$("$bin/bench_export" --export-runs "$format" "$count" 3 "$scratch/export.$format" |
            awk '$2 > 1 && $4 > most { most = $4 } END { print most + 0 }')
    done
    small=${faults[100000]} large=${faults[400000]}
    goal=$(awk -v s="$small" 'BEGIN { print 4.4 * s }')
    printf '%-4s 100k %7d  400k %7d  goal 400k <= 4.4 x 100k = %.0f: %s\n' "$format" "$small" "$large" "$goal" \
        "$(verdict "$large" "$goal")"
done

echo "== DXF writer: instructions per four-vertex polyline (20,000 polylines)"
valgrind --tool=callgrind --callgrind-out-file="$scratch/writer.out" --toggle-collect='kestrix::WriteDxfItems(*' \
    "$bin/bench_export" --export-once dxf 20000 "$scratch/writer.dxf" >/dev/null 2>"$scratch/writer.log"
instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$scratch/writer.log")
per=$((instructions / 20000))
echo "$per per polyline, goal <= 3000: $(verdict "$per" 3000)"

echo "== Ordering: simulated last-level misses of Order, 40,000 parts over 10,000"
for cache in 1048576 4194304; do
    declare -A misses=()
    for count in 10000 40000; do
        valgrind --tool=callgrind --cache-sim=yes --LL="$cache,16,64" --callgrind-out-file="$scratch/order.out" \
            --toggle-collect='technics::PathOrdering::Order(*' "$bin/bench_ordering" --order-once "$count" \
            >/dev/null 2>"$scratch/order.log"
        # The totals of the events ILmr, DLmr and DLmw, found by their names on the events line.
        misses[$count]=$(awk '/^events:/ { for (i = 2; i <= NF; ++i) at[$i] = i }
            /^summary:/ { print $at["ILmr"] + $at["DLmr"] + $at["DLmw"] }' "$scratch/order.out")
    done
    ratio=$(awk -v a="${misses[40000]}" -v b="${misses[10000]}" 'BEGIN { printf "%.2f", a / b }')
    printf 'LL %4d kB: 10k %9d  40k %9d  ratio %s, goal <= 4.4: %s\n' $((cache / 1024)) "${misses[10000]}" \
        "${misses[40000]}" "$ratio" "$(verdict "$ratio" 4.4)"
done

echo "== Engraving: fresh pages a run after the first, x16 over x1"
"$bin/bench_engrave" --benchmark_filter='BM_EngraveText/(1|16)$' --benchmark_format=json >"$scratch/engrave.json" 2>/dev/null
python3 - "$scratch/engrave.json" <<'EOF'
import json, sys
rows = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
x1, x16 = rows["BM_EngraveText/1"]["faults"], rows["BM_EngraveText/16"]["faults"]
# A row that faults nothing counts as one page, so that the quotient stays defined.
ratio = x16 / max(x1, 1.0)
print(f"x1 {x1:.0f}  x16 {x16:.0f}  ratio {ratio:.2f}, goal <= 16: {'met' if ratio <= 16 else 'NOT MET'}")
EOF
