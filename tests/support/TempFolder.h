#pragma once
#include <filesystem>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it on
// destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The data folder this test process runs with (ORVANE_DATA_DIR, set fresh by the test main).
std::filesystem::path TestDataFolder();

// tests/data in the source tree.
std::filesystem::path SourceTestData();

}  // namespace testing_support
