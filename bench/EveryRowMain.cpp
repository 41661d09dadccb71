// The main of the benchmarks whose every row must run (bench/EveryRowRuns.h).
#include "bench/EveryRowRuns.h"

int main(int argc, char** argv) { return bench_support::RunEveryRow(argc, argv); }
