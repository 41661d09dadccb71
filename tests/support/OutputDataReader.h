#pragma once
// The independent reader of the output data files (tests/support/g00.py), as the tests run it.
#include <optional>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

// The reader's dump of an output data file's records; nothing when the reader failed.
inline std::optional<std::string> DumpOutputData(const std::string& file) {
    return RunCommand("/usr/bin/python3 " + Quoted(SourceTestData().parent_path() / "support" / "g00.py") + " dump " +
                      Quoted(file));
}

}  // namespace testing_support
