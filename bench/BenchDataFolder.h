#pragma once
// A private data folder for a benchmark: made under the system's temporary folder, named to
// ORVANE_DATA_DIR so that the code measured reads and writes there, and removed afterwards.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace bench_support {

class BenchDataFolder {
public:
    explicit BenchDataFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        setenv("ORVANE_DATA_DIR", folder_.c_str(), 1);
    }
    ~BenchDataFolder() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;

    bool Made() const { return !folder_.empty(); }
    const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
};

// Runs the benchmarks of a program whose code reads or writes settings: in the data folder the
// caller named, else in a private one, so that nothing lands in the program's folder.
inline int RunInDataFolder(int argc, char** argv, const std::string& prefix) {
    std::optional<BenchDataFolder> folder;
    if (!std::getenv("ORVANE_DATA_DIR")) folder.emplace(prefix);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench_support
