// Faces, sized fonts and outlines kept for reuse.
#include <gtest/gtest.h>

#include <thread>

#include "platform/fonts/AnsiCode.h"
#include "platform/fonts/FontCache.h"

namespace fonts {
namespace {

// Checks that a FontCache hands out one shared outline per face, size and character, and that what
// it hands out equals what an uncached ScaledFont reads. Tests describe a font by name and height
// only and ask the cache for outlines or metrics. Comparing the returned pointers tests sharing,
// comparing what they point to tests content. The fixture gives each test a new cache over the
// system catalog, so outline counts start at zero.
FontDescription FaceOfHeight(const char* name, std::int32_t height) {
    FontDescription description;
    description.faceName = name;
    description.height = height;
    return description;
}

class FontCacheTest : public testing::Test {
protected:
    FontCache cache_{FontCatalog::System()};
};

TEST_F(FontCacheTest, AnOutlineIsReadOncePerFaceSizeAndCharacter) {
    const auto first = cache_.Outline(FaceOfHeight("DejaVu Sans", 1000), U'O');
    ASSERT_EQ(first->status, GlyphStatus::Found);
    // Compares the pointers, so an equal copy would not pass.
    EXPECT_EQ(cache_.Outline(FaceOfHeight("DejaVu Sans", 1000), U'O'), first);
    EXPECT_EQ(cache_.OutlineCount(), 1u);
    // Another name for the same face at the same size shares the outline.
    EXPECT_EQ(cache_.Outline(FaceOfHeight("Aria", 1000), U'O'), first);
    EXPECT_EQ(cache_.OutlineCount(), 1u);

    const auto otherSize = cache_.Outline(FaceOfHeight("DejaVu Sans", 500), U'O');
    const auto otherCharacter = cache_.Outline(FaceOfHeight("DejaVu Sans", 1000), U'Q');
    const auto otherFace = cache_.Outline(FaceOfHeight("DejaVu Serif", 1000), U'O');
    // The contours are compared as well as the pointers, so a cache that mixed up size, character
    // or face would show even if it made new objects.
    for (const auto& other : {otherSize, otherCharacter, otherFace}) {
        EXPECT_NE(other, first);
        EXPECT_NE(other->contours, first->contours);
    }
    EXPECT_EQ(cache_.OutlineCount(), 4u);
}

TEST_F(FontCacheTest, CachedOutlinesEqualFreshOnes) {
    const FontDescription description = FaceOfHeight("DejaVu Sans", 37);
    const auto resolved = cache_.Resolve(description);
    ASSERT_TRUE(resolved);
    const ScaledFont fresh(FontFace::Open(resolved->font.file, resolved->font.faceIndex), 37);
    // The text includes a space and a Chinese character the font lacks, so blank and missing
    // results are compared too. The first request for a character fills the cache, the second
    // reads it back.
    for (char32_t character : std::u32string(U"Ag& \u4E2D")) {
        EXPECT_EQ(*cache_.Outline(description, character), fresh.Outline(character));
        EXPECT_EQ(*cache_.Outline(description, character), fresh.Outline(character));
    }
    EXPECT_EQ(cache_.Metrics(description), fresh.Metrics());
}

TEST_F(FontCacheTest, ClearForgetsEverything) {
    const auto before = cache_.Outline(FaceOfHeight("DejaVu Sans", 1000), U'O');
    cache_.Clear();
    EXPECT_EQ(cache_.OutlineCount(), 0u);
    const auto after = cache_.Outline(FaceOfHeight("DejaVu Sans", 1000), U'O');
    // The old outline is still held by before, so the new one cannot land at the same address.
    // Clearing the cache leaves outlines already handed out usable.
    EXPECT_NE(after, before);
    EXPECT_EQ(*after, *before);
}

TEST_F(FontCacheTest, AnsiCodesAreCharactersOfTheCodePage) {
    const FontDescription description = FaceOfHeight("DejaVu Sans", 1000);
    EXPECT_EQ(cache_.OutlineOfAnsiCode(description, 0x4F), cache_.Outline(description, U'O'));
    // The code is not the Unicode number here: 0x80 has to become U+20AC before the lookup.
    EXPECT_EQ(cache_.OutlineOfAnsiCode(description, 0x80), cache_.Outline(description, U'\u20AC'));
    const auto notACharacter = cache_.OutlineOfAnsiCode(description, 0x81);
    EXPECT_EQ(notACharacter->status, GlyphStatus::MissingGlyph);
    EXPECT_TRUE(notACharacter->contours.empty());
    // A Chinese character DejaVu Sans does not have.
    EXPECT_EQ(cache_.OutlineOfAnsiCode(description, 0xD6D0)->status, GlyphStatus::MissingGlyph);
}

TEST_F(FontCacheTest, SizesOutOfRangeDrawNothingAndSaySo) {
    // One past the limit. Finding the face does not depend on the size and still succeeds, while
    // metrics come back empty and the outline is an object marked Failed, not a null pointer.
    const FontDescription huge = FaceOfHeight("DejaVu Sans", kMaxFontHeight + 1);
    EXPECT_TRUE(cache_.Resolve(huge));
    EXPECT_FALSE(cache_.Metrics(huge));
    const auto outline = cache_.Outline(huge, U'O');
    EXPECT_EQ(outline->status, GlyphStatus::Failed);
    EXPECT_TRUE(outline->contours.empty());
}

TEST_F(FontCacheTest, ThreadsSharingTheCacheGetTheSameOutlines) {
    const std::u32string text = U"The quick brown fox jumps over the lazy dog 0123456789";
    const FontDescription description = FaceOfHeight("DejaVu Sans", 1000);
    // Sized before the threads start and not resized after. Each thread appends to its own
    // element, so the cache is the only thing they share.
    std::vector<std::vector<std::shared_ptr<const GlyphOutline>>> seen(4);
    std::vector<std::thread> threads;
    for (auto& outlines : seen)
        threads.emplace_back([&, &outlines = outlines] {
            for (char32_t character : text) outlines.push_back(cache_.Outline(description, character));
        });
    // The lists may be read only after every thread has finished, and destroying a thread that was
    // not joined would end the program.
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < text.size(); ++i)
        for (const auto& outlines : seen) EXPECT_EQ(*outlines[i], *seen[0][i]);
    // Stricter than the comparison of contents above: the first thread's pointers must be the very
    // ones the cache kept.
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(cache_.Outline(description, text[i]), seen[0][i]);
}

TEST(SharedFontCache, IsOneCacheOverTheInstalledFonts) {
    // Compares addresses: both calls must give the same object, and its catalog must be the system
    // one and not a copy.
    EXPECT_EQ(&FontCache::Shared(), &FontCache::Shared());
    EXPECT_EQ(&FontCache::Shared().Catalog(), FontCatalog::System().get());
}

}  // namespace
}  // namespace fonts
