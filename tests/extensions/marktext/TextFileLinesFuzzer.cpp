// libFuzzer entry for the lines of an operator's text file taken into a mark text's list: within
// the bounds every line is valid UTF-8 without a line end, and no more lines come back than the
// bound allows.
#include <sstream>
#include <string>
#include <vector>

#include "extensions/marktext/TextFileLines.h"
#include "platform/win/TextCodec.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

std::vector<Bytes> MakeSeeds() {
    return {fuzz_support::BytesOf("one\r\ntwo\nthree"), fuzz_support::BytesOf("\xEF\xBB\xBFx\r\r\n"),
            fuzz_support::BytesOf("\xC4\xE3\xBA\xC3\n")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const marrowby::TextFileLines read = marrowby::ReadTextFileLines(in);
    if (read.outcome != marrowby::TextFileLines::Outcome::Read) {
        if (!read.lines.empty()) Fault("a refused file gave lines");
        return 0;
    }
    if (read.lines.size() > marrowby::kMaxTextFileLines) Fault("more lines than the bound");
    for (const std::string& line : read.lines) {
        if (!win::IsValidUtf8(line)) Fault("a line is no UTF-8");
        if (line.find_first_of("\r\n") != std::string::npos) Fault("a line keeps its end");
    }
    return 0;
}
