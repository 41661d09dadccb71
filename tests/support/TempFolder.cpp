/*
 * Creates and deletes uniquely named scratch folders, and answers where test data lies, from the
 * environment or from a compiled-in source path.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TestDataFolder() {
    const char* dir = std::getenv("ORVANE_DATA_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

std::filesystem::path SourceTestData() { return std::filesystem::path(ORVANE_SOURCE_DIR) / "tests" / "data"; }

}  // namespace testing_support
