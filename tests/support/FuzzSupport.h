#pragma once
// What the libFuzzer targets share: a private folder for the files a reader needs, unique file
// names inside it, and the seed inputs each target can write for a first corpus.
//
// Every target takes the extra flag -write_seeds=DIR: it then writes its seed inputs into DIR
// (made when missing) and exits, so that a run can start from them:
//   some_fuzzer -write_seeds=seeds && some_fuzzer -max_total_time=300 corpus seeds
// The files live under the system's temporary folder; TMPDIR=/dev/shm keeps them in memory, which
// makes the targets that write a file for every input several times faster.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fuzz_support {

using Bytes = std::vector<std::uint8_t>;

inline Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A fresh folder of this process under the system's temporary folder, removed at exit.
class PrivateFolder {
public:
    PrivateFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("cannot create a temporary folder");
            std::abort();
        }
        path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The process's private folder, made at first use.
inline const std::filesystem::path& Folder() {
    static const PrivateFolder folder;
    return folder.path();
}

// A new empty file of a unique name in the private folder, ending in `suffix` (".plt").
inline std::filesystem::path UniqueFile(std::string_view suffix = {}) {
    std::string pattern = (Folder() / "input-XXXXXX").string();
    pattern += suffix;
    const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        std::perror("cannot create a temporary file");
        std::abort();
    }
    close(fd);
    return pattern;
}

inline void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

// Settings, the registry store and the class registrations are read from the data folder: the
// targets point it at the private folder, so that a fuzzing run neither reads nor changes a
// developer's own settings.
inline void UsePrivateDataFolder() { setenv("ORVANE_DATA_DIR", Folder().c_str(), 1); }

// A fault the sanitizers cannot see (a broken promise of the reader): stops the run with its
// description, so that libFuzzer keeps the input.
[[noreturn]] inline void Fault(const std::string& what) {
    std::fprintf(stderr, "FAULT: %s\n", what.c_str());
    std::abort();
}

// Handles -write_seeds=DIR among the arguments: writes the seeds there and exits.
template <class MakeSeeds>
void WriteSeedsWhenAsked(int argc, char** argv, MakeSeeds&& makeSeeds) {
    constexpr std::string_view flag = "-write_seeds=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with(flag)) continue;
        const std::filesystem::path folder(argument.substr(flag.size()));
        std::filesystem::create_directories(folder);
        const std::vector<Bytes> seeds = makeSeeds();
        for (std::size_t n = 0; n < seeds.size(); ++n) WriteFile(folder / ("seed-" + std::to_string(n)), seeds[n]);
        std::printf("%zu seeds written to %s\n", seeds.size(), folder.c_str());
        std::exit(0);
    }
}

}  // namespace fuzz_support
