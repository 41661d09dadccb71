#pragma once
// Where the hit-point and pen tests find the independent writer (tests/support/hitpen_fixtures.py)
// and the files it wrote (tests/data/hitpen).
#include <filesystem>

#include "tests/support/TempFolder.h"

namespace hitpen_test {

inline std::filesystem::path HitPenData() { return testing_support::SourceTestData() / "hitpen"; }
inline std::filesystem::path FixtureTool() {
    return testing_support::SourceTestData().parent_path() / "support" / "hitpen_fixtures.py";
}

}  // namespace hitpen_test
