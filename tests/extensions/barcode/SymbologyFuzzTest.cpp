// Random byte strings through a symbology's filter and Encode, and unfiltered to Encode: each one
// encodes or is refused, cleanly under the sanitizers, and a filtered text is never refused.
// Every string goes through the module string of every symbology (Encode's steps that read the
// text); the geometry, which depends on the module string alone and costs far more, is made for
// every 32nd string, so that the 16 symbologies together make 20,000 sets.
#include <gtest/gtest.h>

#include <random>

#include "extensions/barcode/BarcodeRegistry.h"
#include "tests/extensions/barcode/BarcodeTestSupport.h"

namespace marrowby {
namespace {

constexpr int kStrings = 20000;
constexpr int kGeometryEvery = 32;
constexpr std::size_t kMaxLength = 300;

std::string RandomBytes(std::mt19937& random) {
    std::uniform_int_distribution<std::size_t> length(0, kMaxLength);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(length(random), '\0');
    for (char& c : text) c = static_cast<char>(byte(random));
    return text;
}

// Encode's answer, checked against what it handed out.
int EncodeChecked(BarcodeRegistry& registry, const std::string& text) {
    ISet* out = nullptr;
    const int answer = registry.Encode(text, &out);
    EXPECT_EQ(answer == 1, out != nullptr);
    if (out) out->Release();
    return answer;
}

class SymbologyFuzz : public testing::TestWithParam<std::int32_t> {};

TEST_P(SymbologyFuzz, RandomTextsEncodeOrAreRefusedCleanly) {
    const std::int32_t index = GetParam();
    std::mt19937 random(20251215);
    BarcodeRegistry registry;
    registry.Select(index);
    CLinearBarcode& symbology = *registry.Current();
    for (int n = 0; n < kStrings; ++n) {
        const std::string text = RandomBytes(random);
        registry.SetOptions(n % 97 == 0, (n / 2) % 2, (n / 4) % 2);
        registry.SetQuietZone(n % 5);
        const std::string filtered = registry.FilterText(index, text);
        ASSERT_TRUE(symbology.ModuleString(filtered)) << "string " << n;
        symbology.ModuleString(text);
        if (n % kGeometryEvery != 0) continue;
        EXPECT_EQ(EncodeChecked(registry, filtered), 1) << "string " << n;
        EXPECT_EQ(EncodeChecked(registry, text), symbology.ModuleString(text) ? 1 : 0) << "string " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbologies, SymbologyFuzz, testing::Range(0, BarcodeRegistry::kCount));

}  // namespace
}  // namespace marrowby
