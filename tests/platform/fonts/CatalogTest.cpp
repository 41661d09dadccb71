// Choosing faces for font descriptions, the font list, and face name <-> font file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/FontError.h"
#include "tests/support/TempFolder.h"

namespace fonts {
namespace {

struct ResolveCase {
    const char* name;
    FontDescription description;
    const char* fileName;    // of the chosen face
    const char* familyName;  // the face is used under
    bool fallback;
    bool syntheticBold;
    bool syntheticItalic;
};

// Leaves the pitch and family field at its default, with which the unknown names in the table
// below fall back to a sans face.
FontDescription Face(const char* name, std::int32_t weight = kWeightNormal, bool italic = false) {
    FontDescription description;
    description.faceName = name;
    description.height = 1000;
    description.weight = weight;
    description.italic = italic;
    return description;
}

// Holds no state; the body below runs once for each case of the instantiation.
class ResolveFace : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveFace, ChoosesTheFaceAndSaysWhatStandsIn) {
    const ResolveCase& c = GetParam();
    const auto face = FontCatalog::System()->Resolve(c.description);
    // Fatal, because the checks after it read through `face`.
    ASSERT_TRUE(face);
    EXPECT_EQ(face->font.file.filename(), c.fileName);
    EXPECT_EQ(face->familyName, c.familyName);
    EXPECT_EQ(face->fallback, c.fallback);
    // A style is made up only where the family has no file for it: bold DejaVu Sans comes from
    // DejaVuSans-Bold.ttf with no synthesis, while bold DejaVu Math TeX Gyre keeps its regular
    // file and sets this flag.
    EXPECT_EQ(face->synthesis.bold, c.syntheticBold);
    EXPECT_EQ(face->synthesis.italic, c.syntheticItalic);
}

// The default face of text items ("Aria") is not a font anywhere: a sans face stands in, and says so.
INSTANTIATE_TEST_SUITE_P(
    Faces, ResolveFace,
    testing::Values(
        ResolveCase{"Installed", Face("DejaVu Sans"), "DejaVuSans.ttf", "DejaVu Sans", false, false, false},
        ResolveCase{"NameInOtherCase", Face("dejavu SANS"), "DejaVuSans.ttf", "DejaVu Sans", false, false, false},
        ResolveCase{"BoldInstalled", Face("DejaVu Sans", kWeightBold), "DejaVuSans-Bold.ttf", "DejaVu Sans", false,
                    false, false},
        ResolveCase{"ItalicInstalled", Face("DejaVu Serif", kWeightNormal, true), "DejaVuSerif-Italic.ttf",
                    "DejaVu Serif", false, false, false},
        ResolveCase{"StyleFamily", Face("DejaVu Sans Condensed"), "DejaVuSansCondensed.ttf", "DejaVu Sans Condensed",
                    false, false, false},
        ResolveCase{"BoldMadeUp", Face("DejaVu Math TeX Gyre", kWeightBold), "DejaVuMathTeXGyre.ttf",
                    "DejaVu Math TeX Gyre", false, true, false},
        ResolveCase{"ItalicMadeUp", Face("DejaVu Math TeX Gyre", kWeightNormal, true), "DejaVuMathTeXGyre.ttf",
                    "DejaVu Math TeX Gyre", false, false, true},
        ResolveCase{"DefaultFaceOfTextItems", Face("Aria"), "DejaVuSans.ttf", "DejaVu Sans", true, false, false},
        ResolveCase{"UnknownFace", Face("No Such Face 4711"), "DejaVuSans.ttf", "DejaVu Sans", true, false, false},
        ResolveCase{"UnknownFaceBold", Face("No Such Face 4711", kWeightBold), "DejaVuSans-Bold.ttf", "DejaVu Sans",
                    true, false, false},
        ResolveCase{"NoFaceNamed", Face(""), "DejaVuSans.ttf", "DejaVu Sans", true, false, false}),
    [](const testing::TestParamInfo<ResolveCase>& info) { return info.param.name; });

TEST(ResolveFace, UnknownFaceOfTheRomanFamilyFallsBackToASerifFace) {
    FontDescription description = Face("No Such Face 4711");
    // The same unknown name resolves to DejaVu Sans in the table above, so the family bits alone
    // turn the choice to the serif face.
    description.pitchAndFamily = kVariablePitch | kFamilyRoman;
    const auto face = FontCatalog::System()->Resolve(description);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->fallback);
    EXPECT_EQ(face->familyName, "DejaVu Serif");
}

TEST(FontList, ListsEveryOutlineFaceWithItsFile) {
    const auto fonts = FontCatalog::System()->InstalledFonts();
    ASSERT_FALSE(fonts.empty());
    for (const InstalledFont& font : fonts) {
        EXPECT_FALSE(font.familyNames.empty());
        EXPECT_TRUE(std::filesystem::exists(font.file)) << font.file;
    }
    // Compares the file name without its folder, so the test does not depend on where the system
    // keeps its fonts.
    const auto regular = std::find_if(
        fonts.begin(), fonts.end(), [](const InstalledFont& font) { return font.file.filename() == "DejaVuSans.ttf"; });
    ASSERT_NE(regular, fonts.end());
    EXPECT_EQ(regular->FamilyName(), "DejaVu Sans");
    EXPECT_EQ(regular->fullName, "DejaVu Sans");
    EXPECT_EQ(regular->weight, 400);
    EXPECT_FALSE(regular->italic);
    EXPECT_EQ(regular->format, OutlineFormat::TrueType);
}

TEST(FontList, NamesEachFamilyOnceWithoutRegardToCase) {
    const auto names = FontCatalog::System()->FamilyNames();
    // Regular and bold DejaVu Sans are separate files of one family, so the catalog has to merge
    // their names for the count to be 1.
    for (const char* family : {"DejaVu Sans", "DejaVu Sans Condensed", "DejaVu Serif", "DejaVu Sans Mono"})
        EXPECT_EQ(std::count(names.begin(), names.end(), family), 1) << family;
    std::vector<std::string> lowered;
    for (std::string name : names) {
        // The parameter is an unsigned char because `tolower` is undefined for negative values,
        // which bytes of non-ASCII names can be where char is signed.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        lowered.push_back(name);
    }
    // Sorting puts equal names side by side, which `adjacent_find` relies on. Two names that
    // differ only in case, such as "Abc" and "ABC", would be caught here.
    std::sort(lowered.begin(), lowered.end());
    EXPECT_EQ(std::adjacent_find(lowered.begin(), lowered.end()), lowered.end());
}

struct FileLookupCase {
    const char* name;
    const char* faceName;
    const char* fileName;  // nullptr: not found
};

class FaceNameToFontFile : public testing::TestWithParam<FileLookupCase> {};

TEST_P(FaceNameToFontFile, FindsTheFileTheFontListNames) {
    const auto font = FontCatalog::System()->FindFontFile(GetParam().faceName);
    if (!GetParam().fileName) {
        // The message is evaluated only when the check fails, which is just when there is a font
        // to read the file from.
        EXPECT_FALSE(font) << font->file;
        return;
    }
    ASSERT_TRUE(font);
    EXPECT_EQ(font->file.filename(), GetParam().fileName);
}

// A family name leads to the regular face, a full name to exactly that face. Case names may hold
// only letters, digits and underscores, since they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Names, FaceNameToFontFile,
    testing::Values(FileLookupCase{"FamilyGivesRegularFace", "DejaVu Sans", "DejaVuSans.ttf"},
                    FileLookupCase{"FullNameGivesThatFace", "DEJAVU SANS BOLD OBLIQUE", "DejaVuSans-BoldOblique.ttf"},
                    FileLookupCase{"StyleFamily", "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
                    FileLookupCase{"NoStandIn", "Aria", nullptr}, FileLookupCase{"Empty", "", nullptr}),
    [](const testing::TestParamInfo<FileLookupCase>& info) { return info.param.name; });

TEST(FontFileToFace, BareFileNameComparesWithoutRegardToCase) {
    const auto& catalog = *FontCatalog::System();
    const auto font = catalog.FindFontByFile("dejavusans-BOLD.TTF");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FamilyName(), "DejaVu Sans");
    // The full name is what proves the bold file was found, as the regular file has the same
    // family name.
    EXPECT_EQ(font->fullName, "DejaVu Sans Bold");

    const auto byPath = catalog.FindFontByFile(font->file.string());
    ASSERT_TRUE(byPath);
    EXPECT_EQ(byPath->file, font->file);

    // Holds only while the machine running the test has no font file of this name.
    EXPECT_FALSE(catalog.FindFontByFile("arial.ttf"));
    EXPECT_FALSE(catalog.FindFontByFile(""));
    // A path is compared as it stands: the installed file under another folder is another file.
    EXPECT_FALSE(catalog.FindFontByFile("/elsewhere/DejaVuSans.ttf"));
}

TEST(FontCatalogFolders, FontsInAnExtraFolderJoinTheList) {
    testing_support::TempFolder folder;
    const auto installed = FontCatalog::System()->FindFontFile("DejaVu Sans");
    ASSERT_TRUE(installed);
    // The copy gets a new file name so that it can be told from the installed original.
    std::filesystem::copy_file(installed->file, folder / "CopyOfSans.ttf");
    // Built once the copy is in place, so the file is there whenever the catalog reads the folder.
    const FontCatalog catalog({folder.path()});
    const auto copy = catalog.FindFontByFile("copyofsans.ttf");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->file, folder / "CopyOfSans.ttf");
    // The extra folder belongs to the local catalog alone; the system one must not gain its fonts.
    EXPECT_FALSE(FontCatalog::System()->FindFontByFile("CopyOfSans.ttf"));
}

TEST(FontCatalogFolders, AMissingFolderIsAnError) {
    testing_support::TempFolder folder;
    EXPECT_THROW(FontCatalog({folder / "missing"}), FontError);
    const auto file = folder / "not-a-folder.ttf";
    // The stream is a temporary, so the file is written and closed before the next line tries it.
    // Its .ttf ending does not help: the path has to be a folder.
    std::ofstream(file) << "x";
    EXPECT_THROW(FontCatalog({file}), FontError);
}

}  // namespace
}  // namespace fonts
