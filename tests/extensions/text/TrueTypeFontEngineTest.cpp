// The TrueType engine's answers: outlines and their absence, the font list, face names that are
// only ever family names, and fonts that cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

#include "core/model/entities/text/TrueTypeOutline.h"
#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/fonts/FontCache.h"
#include "tests/extensions/text/FontEngineTestSupport.h"
#include "tests/platform/fonts/FontTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace marrowby {
namespace {

using font_engine_test::Chain;
using font_engine_test::OutlineOf;

constexpr const char* kDejaVuSans = "DejaVu Sans";

std::unique_ptr<CTrueTypeFontEngine> EngineFor(const std::string& face,
                                               fonts::FontCache& cache = fonts::FontCache::Shared()) {
    auto engine = std::make_unique<CTrueTypeFontEngine>(cache);
    engine->SetFont(face, "");
    return engine;
}

// The chains of the glyph as the cell conversion gives them, asked of the cache directly.
std::vector<Chain> CacheChains(const std::string& face, char32_t character) {
    const fonts::FontDescription description{face, 1000};
    fonts::FontCache& cache = fonts::FontCache::Shared();
    const auto metrics = cache.Metrics(description);
    const auto outline = cache.Outline(description, character);
    EXPECT_TRUE(metrics);
    EXPECT_EQ(outline->status, fonts::GlyphStatus::Found);
    std::vector<Chain> chains;
    for (const auto& chain : ux::text::ChainsFromNativeContours(outline->contours, metrics ? metrics->descent : 0)) {
        Chain points;
        for (const auto& p : chain) points.push_back({p.x, p.y});
        chains.push_back(points);
    }
    return chains;
}

std::string FirstLine(const std::string& command) {
    const auto output = testing_support::RunCommand(command);
    EXPECT_TRUE(output) << command;
    return output ? output->substr(0, output->find('\n')) : std::string();
}

// --- Outlines ----------------------------------------------------------------------------------------

struct NoSetCase {
    const char* name;
    std::string character;
};

class CharacterWithoutSet : public testing::TestWithParam<NoSetCase> {};

TEST_P(CharacterWithoutSet, AnswersTrueAndLeavesThePointerNull) {
    auto engine = EngineFor(kDejaVuSans);
    const auto outline = OutlineOf(*engine, GetParam().character);
    EXPECT_EQ(outline.answer, TRUE);
    EXPECT_FALSE(outline.hasSet);
    EXPECT_EQ(engine->LastError(), "");
}

INSTANTIATE_TEST_SUITE_P(TrueTypeFontEngine, CharacterWithoutSet,
                         testing::Values(NoSetCase{"Space", " "}, NoSetCase{"LoneLeadByte", "\x80"},
                                         // U+554A, which DejaVu Sans lacks: never its missing-glyph box.
                                         NoSetCase{"CharacterTheFontLacks", "\xB0\xA1"},
                                         NoSetCase{"CodeTheCodePageLacks", "\xFF\xFF"},
                                         NoSetCase{"BadTrailByte", "\x81\x7F"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrueTypeFontEngine, NullOutPointerAnswersFalse) {
    auto engine = EngineFor(kDejaVuSans);
    EXPECT_EQ(engine->GetOutline("A", nullptr), FALSE);
}

TEST(TrueTypeFontEngine, OneBezierPerContourInTheCacheOrder) {
    auto engine = EngineFor(kDejaVuSans);
    const auto outline = OutlineOf(*engine, "B");
    ASSERT_EQ(outline.answer, TRUE);
    ASSERT_TRUE(outline.hasSet);
    EXPECT_EQ(outline.chains, CacheChains(kDejaVuSans, U'B'));
    EXPECT_EQ(outline.chains.size(), 3u);
}

TEST(TrueTypeFontEngine, OnlyTheFirstCharacterCounts) {
    auto engine = EngineFor(kDejaVuSans);
    EXPECT_EQ(OutlineOf(*engine, "Bxyz").chains, CacheChains(kDejaVuSans, U'B'));
}

TEST(TrueTypeFontEngine, DoubleByteCodeIsTheCodePageCharacter) {
    auto engine = EngineFor(kDejaVuSans);
    const auto outline = OutlineOf(*engine, "\xA8\xA6");  // é in the code page
    ASSERT_TRUE(outline.hasSet);
    EXPECT_EQ(outline.chains, CacheChains(kDejaVuSans, U'\u00E9'));
}

TEST(TrueTypeFontEngine, BigFontIsIgnored) {
    auto engine = EngineFor(kDejaVuSans);
    engine->SetFont(kDejaVuSans, "gbcbig.shx");
    EXPECT_EQ(engine->FaceName(), kDejaVuSans);
    EXPECT_EQ(OutlineOf(*engine, "B").chains, CacheChains(kDejaVuSans, U'B'));
}

// Arial is not installed on Debian: the face that the font configuration chooses for it draws. The
// engine asks for a sans-serif face beside the name, so the question here names both: with
// Ghostscript's fonts installed, Arial alone answers Nimbus Sans, Arial or sans-serif DejaVu Sans.
TEST(TrueTypeFontEngine, MissingFaceDrawsWithTheConfigurationsChoice) {
    const std::string standIn = FirstLine("fc-match -f '%{family[0]}' 'Arial,sans-serif'");
    ASSERT_FALSE(standIn.empty());
    auto arial = EngineFor("Arial");
    const auto outline = OutlineOf(*arial, "R");
    ASSERT_EQ(outline.answer, TRUE);
    EXPECT_EQ(outline.chains, CacheChains(standIn, U'R')) << "stand-in " << standIn;
}

// A face name is a family value: fontconfig's pattern syntax in it names no file, and neither does
// a relative path. The face of the test folder must not draw.
TEST(TrueTypeFontEngine, FaceNamesNeverReachAFile) {
    ASSERT_TRUE(fonts_test::HasFontTools()) << "python3-fonttools is not installed";
    testing_support::TempFolder folder;
    const auto font = folder / "x.ttf";
    fonts_test::WriteCubicTestFont(font, "Orvane Cubic Test");
    fonts::FontCache cache(std::make_shared<const fonts::FontCatalog>(std::vector{folder.path()}));
    auto unknown = EngineFor("Orvane No Such Family", cache);
    const auto standIn = OutlineOf(*unknown, "O");
    ASSERT_TRUE(standIn.hasSet);
    auto testFace = EngineFor("Orvane Cubic Test", cache);
    ASSERT_NE(OutlineOf(*testFace, "O").chains, standIn.chains) << "the test face draws its own O";
    for (const std::string& face : {"Sans:file=" + font.string(), std::string("../x.ttf"), font.string()}) {
        SCOPED_TRACE(face);
        auto engine = EngineFor(face, cache);
        EXPECT_EQ(OutlineOf(*engine, "O").chains, standIn.chains);
    }
}

// --- Font list ---------------------------------------------------------------------------------------

TEST(TrueTypeFontEngine, FontCountIsTheFamilyCountForTheMainListOnly) {
    CTrueTypeFontEngine engine;
    std::int32_t count = -1;
    EXPECT_EQ(engine.GetFontCount(1, count), TRUE);
    EXPECT_EQ(count, static_cast<std::int32_t>(fonts::FontCatalog::System()->FamilyNames().size()));
    EXPECT_GT(count, 0);
    EXPECT_EQ(engine.GetFontCount(0, count), TRUE);
    EXPECT_EQ(count, 0);
}

TEST(TrueTypeFontEngine, FontNamesComeFromTheMainListWithinIt) {
    CTrueTypeFontEngine engine;
    const auto families = fonts::FontCatalog::System()->FamilyNames();
    const auto last = static_cast<std::int32_t>(families.size()) - 1;
    std::string name = "stale";
    EXPECT_EQ(engine.GetFontName(0, 0, name), TRUE);
    EXPECT_EQ(name, "");
    EXPECT_EQ(engine.GetFontName(2, last, name), TRUE);
    EXPECT_EQ(name, families.back());
    name = "kept";
    EXPECT_EQ(engine.GetFontName(1, last + 1, name), FALSE);
    EXPECT_EQ(engine.GetFontName(1, -1, name), FALSE);
    EXPECT_EQ(name, "kept");
}

// Every TrueType family that fontconfig lists is offered once, whatever its case.
TEST(TrueTypeFontEngine, EveryInstalledTrueTypeFamilyIsListedOnce) {
    CTrueTypeFontEngine engine;
    std::int32_t count = 0;
    engine.GetFontCount(1, count);
    std::multiset<std::string> folded;
    const auto fold = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    };
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        ASSERT_EQ(engine.GetFontName(1, i, name), TRUE);
        folded.insert(fold(name));
    }
    const auto listed = testing_support::RunCommand("fc-list ':fontformat=TrueType' family");
    ASSERT_TRUE(listed);
    std::istringstream lines(*listed);
    std::size_t families = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::string first = fold(line.substr(0, line.find(',')));
        if (first.empty()) continue;
        ++families;
        EXPECT_EQ(folded.count(first), 1u) << first;
    }
    EXPECT_GT(families, 0u);
}

TEST(TrueTypeFontEngine, EngineTypeIsTrueType) {
    CTrueTypeFontEngine engine;
    std::int32_t type = -1;
    EXPECT_EQ(engine.GetEngineType(type), TRUE);
    EXPECT_EQ(type, 0);
}

// --- Fonts that cannot be read -----------------------------------------------------------------------

struct Damage {
    const char* name;
    // Damages the file's bytes; the glyph of 'A' starts at glyphOffset.
    void (*apply)(std::string& bytes, std::size_t glyphOffset);
};

class DamagedFont : public testing::TestWithParam<Damage> {};

// The damaged copy carries a family of its own, so that no installed DejaVu Sans answers for it;
// it is listed before it is damaged, as a font that broke after it was installed.
TEST_P(DamagedFont, OutlineFailsNamingTheFileAndLeavesItAlone) {
    ASSERT_TRUE(fonts_test::HasFontTools()) << "python3-fonttools is not installed";
    testing_support::TempFolder folder;
    const auto font = folder / "DamagedSans.ttf";
    const std::string family = "Orvane Damaged Sans";
    const auto answer = testing_support::RunCommand(
        "/usr/bin/python3 " + testing_support::Quoted(std::string(FONT_ENGINE_TEST_SOURCE_DIR) + "/renamed_font.py") +
        " " + testing_support::Quoted(fonts_test::DejaVuSansFile()) + " " + testing_support::Quoted(font) + " '" +
        family + "' 65");
    ASSERT_TRUE(answer);
    std::istringstream fields(*answer);
    std::string word;
    std::size_t glyphOffset = 0;
    fields >> word >> glyphOffset;
    ASSERT_EQ(word, "glyph");
    fonts::FontCache cache(std::make_shared<const fonts::FontCatalog>(std::vector{folder.path()}));
    ASSERT_FALSE(cache.Catalog().Resolve({family, 1000})->fallback);

    std::string bytes = testing_support::ReadBytes(font).value();
    GetParam().apply(bytes, glyphOffset);
    testing_support::WriteBytes(font, bytes);
    auto engine = EngineFor(family, cache);
    const auto outline = OutlineOf(*engine, "A");
    EXPECT_EQ(outline.answer, FALSE);
    EXPECT_FALSE(outline.hasSet);
    EXPECT_NE(engine->LastError().find(font.string()), std::string::npos) << engine->LastError();
    EXPECT_NE(engine->LastError().find(family), std::string::npos) << engine->LastError();
    EXPECT_EQ(testing_support::ReadBytes(font), bytes);

    // The next character that draws clears the message.
    engine->SetFont(kDejaVuSans, "");
    EXPECT_EQ(OutlineOf(*engine, "A").answer, TRUE);
    EXPECT_EQ(engine->LastError(), "");
}

INSTANTIATE_TEST_SUITE_P(TrueTypeFontEngine, DamagedFont,
                         testing::Values(Damage{"CutAtHalf", [](std::string& bytes,
                                                                std::size_t) { bytes.resize(bytes.size() / 2); }},
                                         Damage{"GlyphBytesFlipped",
                                                [](std::string& bytes, std::size_t glyph) {
                                                    for (std::size_t i = glyph; i < glyph + 64 && i < bytes.size(); ++i)
                                                        bytes[i] = static_cast<char>(~bytes[i]);
                                                }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marrowby
