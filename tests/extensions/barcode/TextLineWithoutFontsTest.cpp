// Without any font to draw the line (the font configuration of this process lists none), Encode
// fails with the engine's reason instead of handing out a symbol whose line is silently missing;
// with the line off it still encodes.
#include <gtest/gtest.h>

#include "extensions/barcode/BarcodeRegistry.h"
#include "platform/com/ErrorInfo.h"

namespace marrowby {
namespace {

TEST(TextLineWithoutFonts, EncodeFailsSayingWhyAndHandsOutNothing) {
    BarcodeRegistry registry;
    for (std::int32_t index : {0, 3, 7, 12, 14}) {
        registry.Select(index);
        registry.SetOptions(1, 0, 0);
        const std::string text = registry.FilterText(index, "12");
        ISet* out = nullptr;
        try {
            registry.Encode(text, &out);
            ADD_FAILURE() << "symbology " << index << " encoded without a font for its line";
        } catch (const com::ComError& error) {
            EXPECT_NE(error.Description().find("Arial"), std::string::npos) << error.Description();
        }
        EXPECT_EQ(out, nullptr);
        registry.SetOptions(0, 0, 0);
        EXPECT_EQ(registry.Encode(text, &out), 1);
        ASSERT_NE(out, nullptr);
        out->Release();
    }
}

}  // namespace
}  // namespace marrowby
