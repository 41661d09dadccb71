// libFuzzer entry: the input is a whole output data file as the laser data side's readers meet
// it. A refused input keeps nothing; an accepted one, written again and read back, gives the same
// blocks and records (the dump of both readings is compared).
#include "app/technics/records/Archive.h"
#include "tests/app/technics/G00TestSupport.h"
#include "tests/support/FuzzSupport.h"

namespace {

using namespace technics;

std::vector<fuzz_support::Bytes> Seeds() {
    std::vector<fuzz_support::Bytes> seeds;
    for (const auto& fixture : g00_test::WritableFixtures()) {
        OutputRecordLists lists;
        fixture.build(lists);
        seeds.push_back(fuzz_support::BytesOf(g00_test::WrittenBytes(lists)));
    }
    return seeds;
}

// The dump without its first two lines (header and version), which a writer makes its own.
std::string BlocksOf(const OutputData& data) {
    const std::string dump = g00_test::Dump(data);
    return dump.substr(dump.find('\n', dump.find('\n') + 1) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OutputData read;
    const auto archive = Archive::LoadFrom(std::span(data, size));
    const OutputReadResult result = ReadOutputData(*archive, kLaserApplication, read);
    if (result != OutputReadResult::Read) {
        if (!read.lists.empty()) fuzz_support::Fault("a refused file kept blocks");
        return 0;
    }
    OutputData again;
    if (g00_test::ReadBytes(g00_test::WrittenBytes(read.lists), again) != OutputReadResult::Read)
        fuzz_support::Fault("what the writer wrote of an accepted file is refused");
    if (BlocksOf(again) != BlocksOf(read)) fuzz_support::Fault("an accepted file changes when written and read again");
    return 0;
}
