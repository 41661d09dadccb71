#pragma once
// What the output data tests and the reader's fuzzer share: the dump of what a reader kept, in the
// form the independent Python reader (tests/support/g00.py) prints, and the C++ builds of the
// fixtures that the Python writer made (tests/data/technics).
#include <cstdint>
#include <string>
#include <vector>

#include "app/technics/records/OutputDataFile.h"

namespace g00_test {

// Header, version and every block and record, as g00.py dump prints them.
std::string Dump(const technics::OutputData& data);

// A fixture that the C++ writer must reproduce byte for byte.
struct WritableFixture {
    const char* name;
    void (*build)(technics::OutputRecordLists& lists);
};
const std::vector<WritableFixture>& WritableFixtures();

// The whole file the C++ writer makes of the lists.
std::string WrittenBytes(technics::OutputRecordLists& lists);
// Reads bytes in memory as the laser data side's readers do.
technics::OutputReadResult ReadBytes(const std::string& bytes, technics::OutputData& data);

}  // namespace g00_test
