// libFuzzer entry for the SHX engine: the input is the font file, asked for a few single- and
// double-byte characters as the small font and as the big font. An answer of FALSE comes with a
// reason and no set; TRUE with or without a set; nothing brings the process down.
#include <filesystem>
#include <string>
#include <vector>

#include "extensions/text/ShxFontEngine.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Bytes;
using fuzz_support::Fault;

std::filesystem::path FontFolder() { return fuzz_support::Folder() / "shx"; }

std::vector<Bytes> MakeSeeds() {
    const std::vector<shx_test::TestShape> shapes = {{'A', {0x14, 0x10, 0x0A, 0x01, 0x12}}, {0xB0A1, {0x14, 0x10}}};
    return {shx_test::FontFileBytes(kestrix::ShxFontKind::Shapes, shapes, {}),
            shx_test::FontFileBytes(kestrix::ShxFontKind::BigFont, shapes, {}),
            shx_test::FontFileBytes(kestrix::ShxFontKind::Unifont, shapes, {})};
}

void Ask(marrowby::CShxFontEngine& engine, const std::string& font, const std::string& bigFont) {
    engine.SetFont(font, bigFont);
    for (const char* character : {"A", "O", "\xB0\xA1"}) {
        com::ComPtr<ISet> set;
        if (engine.GetOutline(character, set.Put())) continue;
        if (set) Fault("a failed outline handed back a set");
        if (engine.LastError().empty()) Fault("a failed outline gave no reason");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::UsePrivateDataFolder();
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, MakeSeeds);
    std::filesystem::create_directories(FontFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_support::WriteFile(FontFolder() / "input.shx", std::span<const std::uint8_t>(data, size));
    marrowby::CShxFontEngine engine(FontFolder());
    Ask(engine, "input", "");
    Ask(engine, "", "input");
    return 0;
}
