#!/bin/bash
# The counted rows of the export, ordering and engraving benchmarks, each beside its goal: counts
# that do not drift with the machine's load as times do. Needs the optimised tree with the
# benchmarks (build/release, -DORVANE_BENCH_TESTS=ON; targets bench_export, bench_ordering,
# bench_engrave and bench_calculate_copies) and valgrind.
#
#   scripts/bench-counts.sh [build folder]
#
# - Export: fresh pages (minor faults) a run of the whole chain takes after the first, in one
#   process exporting again and again, at 100,000 and 400,000 polylines, per format.
# - DXF writer: callgrind's instructions over the writer (WriteDxfItems) per four-vertex polyline.
# - Ordering: callgrind's simulated last-level misses of PathOrdering::Order (data and
#   instructions, 1 MB and 4 MB caches) at 40,000 parts over those at 10,000.
# - Engraving: fresh pages a run takes after the first at x16 over x1.
# - Calculate of a line with 100,000 and 1,000,000 array copies (bench_calculate_copies, a child
#   each): the progress window's updates, the heap in use at the peak per copy, the peak resident
#   size, the resident size kept after it, and its seconds (quoted with the load); then the CPU
#   seconds of each stage from 10,000 to 640,000 copies, and their growth per four times the copies.
# The times of the same rows are those of `ctest -L bench` (medians of five repetitions).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/release}"
bin="$build/bin"
for program in bench_export bench_ordering bench_engrave bench_calculate_copies; do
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

echo "== Calculate of a line with array copies (load $(cut -d' ' -f1-3 /proc/loadavg))"
for count in 100000 1000000; do
    "$bin/bench_calculate_copies" --calculate-once "$count" >"$scratch/calculate.$count"
    awk -v count="$count" '{ row[$1] = $2 }
        END {
            verdict = "met"
            # The window at most every 100 ms, and the few steps that always show it.
            most = 10 * row["seconds"] + 20
            if (row["progress_updates"] > most) verdict = "NOT MET"
            printf "%7d copies: progress updates %d in %.2f s, goal <= %.0f (10 a second and the steps): %s\n",
                count, row["progress_updates"], row["seconds"], most, verdict
            printf "%7d copies: heap in use at the peak per copy %.0f B, goal <= 400: %s\n", count,
                row["heap_peak_per_copy"], row["heap_peak_per_copy"] <= 400 ? "met" : "NOT MET"
            printf "%7d copies: resident after minus before %+.0f MB, goal <= 100: %s\n", count,
                row["after_minus_before_mb"], row["after_minus_before_mb"] <= 100 ? "met" : "NOT MET"
            if (count == 1000000) {
                printf "%7d copies: peak resident %.0f MB, goal <= 800: %s\n", count, row["peak_mb"],
                    row["peak_mb"] <= 800 ? "met" : "NOT MET"
                printf "%7d copies: Calculate %.2f s (%.2f s of CPU), goal <= 10 on a quiet machine: %s\n", count,
                    row["seconds"], row["cpu_seconds"], row["seconds"] <= 10 ? "met" : "NOT MET"
            }
        }' "$scratch/calculate.$count"
done
echo "== Calculate's stages: CPU seconds (least of three runs), and growth per four times the copies (goal <= 4.4)"
sizes=(10000 40000 160000 640000)
for size in "${!sizes[@]}"; do
    for run in 1 2 3; do
        "$bin/bench_calculate_copies" --stages "${sizes[$size]}" | sed "s/^/$size /" >>"$scratch/stages"
    done
done
awk '$2 != "copies" {
        key = $2 SUBSEP $1
        if (!(key in cpu) || $3 < cpu[key]) cpu[key] = $3
        if (!($2 in seen)) { seen[$2] = 1; order[++stages] = $2 }
    }
    END {
        printf "%-9s %9s %9s %9s %9s  %s\n", "stage", "10k", "40k", "160k", "640k", "growth per x4 (each step; over all)"
        for (s = 1; s <= stages; ++s) {
            name = order[s]
            # A stage too short for the clock at 10k counts as one millisecond.
            for (k = 0; k < 4; ++k) t[k] = cpu[name, k] < 0.001 ? 0.001 : cpu[name, k]
            overall = exp(log(t[3] / t[0]) / 3)
            printf "%-9s %9.3f %9.3f %9.3f %9.3f  %.2f %.2f %.2f; %.2f: %s\n", name, cpu[name, 0], cpu[name, 1],
                cpu[name, 2], cpu[name, 3], t[1] / t[0], t[2] / t[1], t[3] / t[2], overall,
                overall <= 4.4 ? "met" : "NOT MET"
        }
    }' "$scratch/stages"
