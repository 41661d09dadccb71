// The settings reads of a start-up: 600 keys over three files, each read with its default and,
// when the file lacks it, the default written back, as the program does with a fresh data
// folder, each write on its own and in a batch as the start-up makes them; then the same reads
// of files that hold every key, as a later start does. The first includes putting everything on
// disk, and counts the file replacements it made: the disk flushes that a busy disk makes slow
// are two a replacement. Run it with TMPDIR on the disk to see them cost what they cost there.
// A smoke run (ORVANE_BENCH_SMOKE) reads a tenth of the keys.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/win/Profile.h"
#include "platform/win/ProfileWriteBack.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"syscfg.INI", "language.ini", "LASER.ini"};

int KeysEach() { return std::getenv("ORVANE_BENCH_SMOKE") ? 20 : 200; }

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "profile-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Every key of every file read, the missing ones written back with their default.
void ReadEveryDefault(const fs::path& folder) {
    for (const char* name : kFiles) {
        const fs::path file = folder / name;
        for (int k = 0; k < KeysEach(); ++k) {
            const std::string key = "Key" + std::to_string(k);
            const std::string value = win::GetPrivateProfileString("Settings", key, "", file);
            if (value.empty()) win::WritePrivateProfileString("Settings", key, std::to_string(k), file);
            benchmark::DoNotOptimize(value);
        }
    }
}

void FreshDataFolder(benchmark::State& state) {
    std::uint64_t replacements = 0;
    std::optional<Folder> folder;
    for (auto _ : state) {
        state.PauseTiming();
        folder.reset();
        folder.emplace();
        const std::uint64_t before = win::PrivateProfileReplacements();
        state.ResumeTiming();
        if (state.range(0)) {
            const win::ProfileWriteBatch startUp;
            ReadEveryDefault(folder->Path());
        } else {
            ReadEveryDefault(folder->Path());
        }
        replacements += win::PrivateProfileReplacements() - before;
    }
    state.counters["replacements"] =
        benchmark::Counter(static_cast<double>(replacements), benchmark::Counter::kAvgIterations);
}

void SettledDataFolder(benchmark::State& state) {
    Folder folder;
    ReadEveryDefault(folder.Path());
    win::FlushPrivateProfiles();
    for (auto _ : state) ReadEveryDefault(folder.Path());
}

// 0: each write on its own; 1: in a batch, as the program's start-up makes them.
BENCHMARK(FreshDataFolder)->ArgName("batch")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SettledDataFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
