// libFuzzer entry: the first input byte picks the fixture font's kind, the rest is an edit
// script applied to it; the reader then loads the damaged font and outlines its shapes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "tests/commands/draw/shx/ShxFuzzSupport.h"

namespace {

// The damaged font of the current input, in a folder of its own made under a fresh name (a fixed
// name in the shared temporary folder could be another user's file or link); removed when the
// fuzzer exits.
struct FuzzFileHolder {
    std::filesystem::path folder = MakeFolder();
    std::filesystem::path path = folder / "font.shx";
    ~FuzzFileHolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static std::filesystem::path MakeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "shx-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("shx fuzzer: cannot make a temporary folder");
            std::abort();
        }
        return pattern;
    }
};

const std::filesystem::path& FuzzFile() {
    static const FuzzFileHolder holder;
    return holder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const kestrix::ShxFontKind kinds[] = {kestrix::ShxFontKind::Shapes, kestrix::ShxFontKind::Unifont,
                                          kestrix::ShxFontKind::BigFont};
    const auto kind = kinds[data[0] % 3];
    shx_test::WriteBytes(FuzzFile(), shx_test::ApplyEdits(shx_test::FuzzFixture(kind), std::span(data + 1, size - 1)));
    const std::string problems = shx_test::ExerciseReader(FuzzFile(), shx_test::FuzzShapeNumbers()).problems;
    if (!problems.empty()) {
        std::fputs(problems.c_str(), stderr);
        std::abort();
    }
    return 0;
}
