// libFuzzer entry: the input is a whole point-list file.
#include "tests/commands/formats/ReaderFuzzSupport.h"

namespace {

std::vector<fuzz_support::Bytes> Seeds() {
    // Together the seeds cover CRLF, LF and semicolon endings, exponent numbers, an upper-case
    // kind and a vertex whose coordinate is no number.
    return {fuzz_support::BytesOf("a  0  0  1\r\nd  10  0  0\r\nd  10  10  0\r\nc  5  5\r\n"),
            fuzz_support::BytesOf("a  1.5E-003  2;d  3  4;v  1  1;A  9  9\n"),
            fuzz_support::BytesOf("d  1  1\nd  abc  5\n")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The helper fixes its path on the first call, so the extension must be the same for every
    // input.
    formats_fuzz::ReadThroughTheFactory(data, size, ".a");
    return 0;
}
