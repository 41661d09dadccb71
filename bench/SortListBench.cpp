// Sorting the texts of a sort list column: the readings of every text (hexadecimal, real, date)
// are made once per sort, then the merge sort compares them. Columns of numbers, of words and of
// dates, since a date is the costly reading. A smoke run (ORVANE_BENCH_SMOKE) sorts a hundredth.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "shell/widgets/SortOrder.h"

namespace {

std::string NumberText(std::mt19937& random) { return std::to_string(random() % 100000); }

std::string WordText(std::mt19937& random) {
    std::string word;
    for (int i = 0; i < 8; ++i) word += static_cast<char>('g' + random() % 20);
    return word;
}

std::string DateText(std::mt19937& random) {
    return "20" + std::to_string(10 + random() % 15) + "-0" + std::to_string(1 + random() % 9) + "-1" +
           std::to_string(random() % 10) + " 12:" + std::to_string(10 + random() % 50) + ":00";
}

template <std::string (*MakeText)(std::mt19937&)>
void SortColumn(benchmark::State& state) {
    std::mt19937 random(11);
    std::vector<std::string> texts(static_cast<size_t>(state.range(0)));
    for (auto& text : texts) text = MakeText(random);
    for (auto _ : state) {
        std::vector<shell::ListSortKey> keys;
        keys.reserve(texts.size());
        for (const auto& text : texts) keys.push_back(shell::MakeListSortKey(text));
        auto order = shell::SortPositions(static_cast<int>(keys.size()), [&](int a, int b) {
            return shell::CompareListSortKeys(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        });
        benchmark::DoNotOptimize(order);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Rows(benchmark::internal::Benchmark* benchmark) {
    const int divisor = std::getenv("ORVANE_BENCH_SMOKE") ? 100 : 1;
    for (const int rows : {1000, 10000}) benchmark->Arg(rows / divisor);
}

BENCHMARK_TEMPLATE(SortColumn, NumberText)->Apply(Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(SortColumn, WordText)->Apply(Rows)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(SortColumn, DateText)->Apply(Rows)->Unit(benchmark::kMillisecond);

}  // namespace
