/*
 * Covers the path from a file name to a summary. SelectFormatHandler maps the extension, and for
 * NC files a library setting, to a kind of reader; FileFormatFactory creates that reader, passes
 * its option and rules on and forwards the reading calls. The items read are then condensed into
 * an ImportData, which holds colours, the united box, counts and attribute tables. Option, target
 * and rules have to be set on the factory before CreateHandler, which is where the handler
 * receives them.
 */
#include "commands/formats/model/ImportModel.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/FileFormatFactory.h"
#include "platform/ge/Polyline2d.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrix;

struct FactoryCase {
    const char* what;
    const char* path;
    const char* ncType;  // NCTYPE of IMPORTFILE, or null to leave it unset
    FormatHandlerKind kind;
    // Separates extensions that share a reader: dxf and ddd both select Dxf, with flag 1 and 0.
    int32_t flag;
};

class FactoryTable : public testing::TestWithParam<FactoryCase> {};

TEST_P(FactoryTable, TheExtensionSelectsItsHandler) {
    const auto& c = GetParam();
    // Has to be written before the selection, which reads it for the NC extensions.
    if (c.ncType) LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", c.ncType);
    const FormatSelection selection = SelectFormatHandler(c.path);
    EXPECT_EQ(selection.kind, c.kind);
    EXPECT_EQ(selection.flag, c.flag);
}

// Case doesn't matter, and only a dot in the file name itself counts: /d.a/x selects nothing
// although .a is a known extension.
INSTANTIATE_TEST_SUITE_P(
    ImportModel, FactoryTable,
    testing::Values(FactoryCase{"A1GoesToTheIllustratorReader", "/d/x.A1", nullptr, FormatHandlerKind::Ai, 0},
                    FactoryCase{"AIsAPointList", "/d/x.a", nullptr, FormatHandlerKind::PointList, 0},
                    FactoryCase{"UpperCaseAIsAPointList", "/d/x.A", nullptr, FormatHandlerKind::PointList, 0},
                    FactoryCase{"DxfOfAnyCase", "/d/x.Dxf", nullptr, FormatHandlerKind::Dxf, 1},
                    FactoryCase{"DddIsDxfWithFlag0", "/d/x.ddd", nullptr, FormatHandlerKind::Dxf, 0},
                    FactoryCase{"NcDefaultsToReaderA", "/d/x.nc", nullptr, FormatHandlerKind::NcA, 0},
                    FactoryCase{"NcType1", "/d/x.NC1", "1", FormatHandlerKind::NcB, 0},
                    FactoryCase{"NcType2IsDrill", "/d/x.NC", "2", FormatHandlerKind::Drill, 0},
                    FactoryCase{"NcType5IsNone", "/d/x.NC", "5", FormatHandlerKind::None, 0},
                    FactoryCase{"RouAfterDrill", "/d/x.rou", nullptr, FormatHandlerKind::Route, 0},
                    FactoryCase{"CopyExtensionOfDst", "/d/x.DS1", nullptr, FormatHandlerKind::Dst, 0},
                    FactoryCase{"HpglBesidePlt", "/d/x.hpgl", nullptr, FormatHandlerKind::Plt, 0},
                    FactoryCase{"HpgOfAnyCase", "/d/x.Hpg", nullptr, FormatHandlerKind::Plt, 0},
                    FactoryCase{"Bitmap", "/d/x.bmp", nullptr, FormatHandlerKind::Bmp, 0},
                    FactoryCase{"Image", "/d/x.tiff", nullptr, FormatHandlerKind::Image, 0},
                    FactoryCase{"NoDot", "/d/x", nullptr, FormatHandlerKind::None, 0},
                    FactoryCase{"DotInTheFolderOnly", "/d.a/x", nullptr, FormatHandlerKind::None, 0},
                    FactoryCase{"Unknown", "/d/x.doc", nullptr, FormatHandlerKind::None, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// Without a handler the reading calls return 0 instead of failing, so a caller may go on after
// CreateHandler returned false.
TEST(ImportModel, TheFactoryHoldsNoHandlerForWhatItCannotRead) {
    LibrarySettings().WriteProfileString("IMPORTFILE", "NCTYPE", "5");
    FileFormatFactory factory;
    GeoEntityList items;
    ImportData summary;
    double bound = 0;
    // Two ways to no handler: an NC file whose NCTYPE selects none, and a name without an
    // extension.
    for (const char* path : {"/d/x.NC", "/d/x"}) {
        EXPECT_FALSE(factory.CreateHandler(path)) << path;
        EXPECT_FALSE(factory.handler) << path;
        EXPECT_EQ(factory.ReadAll(&items), 0);
        EXPECT_EQ(factory.Import(&summary, &items), 0);
        EXPECT_EQ(factory.ShowOptions(&items, &bound, &bound, &bound, &bound), 0);
    }
}

TEST(ImportModel, TheFactoryPreparesTheHandler) {
    const testing_support::TempFolder folder;
    const auto path = (folder / "x.a").string();
    // The file has to exist with real content here, because Import reads it further down.
    testing_support::WriteBytes(path, "a  1  2\n");
    // The section belongs to the format, so this limit is picked up by CreateHandler for an .a
    // file.
    LibrarySettings().WriteProfileString("FileFormatCfg_A", "MaxCurveNumber", "77");
    FileFormatFactory factory;
    factory.option = 3;
    ASSERT_TRUE(factory.CreateHandler(path));
    EXPECT_EQ(factory.maxCurveNumber, 77);
    EXPECT_EQ(factory.handler->filePath, path);
    EXPECT_EQ(factory.handler->option, 3);
    ImportData summary;
    // Both a summary and a list are needed; with either one null nothing is read and the result is
    // 0.
    EXPECT_EQ(factory.Import(&summary, nullptr), 0);
    GeoEntityList items;
    EXPECT_EQ(factory.Import(nullptr, &items), 0);
    ASSERT_EQ(factory.Import(&summary, &items), 1);
    EXPECT_EQ(summary.itemCount, 1);
    factory.Release();
    EXPECT_FALSE(factory.handler);
}

TEST(ImportModel, TheFactoryHandsItsTargetAndRulesToTheHandler) {
    const testing_support::TempFolder folder;
    const auto path = (folder / "x.a").string();
    testing_support::WriteBytes(path, "a  1  2\n");
    FileFormatFactory factory;
    ImportData summary;
    GeoEntityList items;
    // Calls made before CreateHandler return 0, just as calls with a null argument do later on.
    EXPECT_EQ(factory.ReadInfo(&summary), 0);
    EXPECT_EQ(factory.ReadItems(0, &items), 0);
    // The second argument becomes the option, which the handler shows as 1 below. A null target is
    // accepted, since this reader works from a file.
    EXPECT_EQ(factory.SetTarget(nullptr, 1), 1);
    factory.rules = ReaderRules::Program;
    ASSERT_TRUE(factory.CreateHandler(path));
    EXPECT_EQ(factory.handler->option, 1);
    EXPECT_EQ(factory.handler->rules, ReaderRules::Program);
    EXPECT_EQ(factory.ReadInfo(nullptr), 0);
    EXPECT_EQ(factory.ReadItems(0, nullptr), 0);
    EXPECT_EQ(factory.ReadInfo(&summary), 1);
    ASSERT_EQ(factory.ReadItems(0, &items), 1);
    EXPECT_EQ(items.size(), 1u);
    FreeGeoEntityList(items);
}

TEST(ImportModel, SyncAttribTablesMakesTablesAndIdentifiersCorrespond) {
    ImportData data;
    data.SyncAttribTables();  // neither: nothing changes
    EXPECT_TRUE(data.tables.empty());
    EXPECT_TRUE(data.identifiers.empty());

    // With identifiers alone, each one gets an empty table that carries its colour, in the same
    // order.
    data.identifiers = {0x0000FF, 0x00FF00};
    data.SyncAttribTables();
    ASSERT_EQ(data.tables.size(), 2u);
    EXPECT_EQ(data.tables[0]->colour, 0x0000FF);
    EXPECT_EQ(data.tables[1]->colour, 0x00FF00);
    EXPECT_EQ(data.tables[1]->GetCount(), 0);

    // Tables put into another order, one more: the list follows them.
    std::swap(data.tables[0], data.tables[1]);
    data.tables.push_back(std::make_unique<AttribTable>());
    data.tables.back()->colour = 7;
    data.SyncAttribTables();
    // Once tables exist they lead, and the identifiers are rebuilt from their colours: after the
    // swap and the added table that is 0x00FF00, 0x0000FF, 7.
    EXPECT_EQ(data.identifiers, (std::vector<int32_t>{0x00FF00, 0x0000FF, 7}));
    EXPECT_EQ(data.tables.size(), 3u);

    data.Reset();
    EXPECT_TRUE(data.identifiers.empty());
}

// An image item serves here because it can hold a colour and a box without any geometry.
std::unique_ptr<GeoEntity> Item(int32_t colour, double x0, double x1, double y0, double y1) {
    auto item = std::make_unique<GeoImageEntity>();
    item->colourKey = colour;
    item->SetBounds(x0, x1, y0, y1);
    return item;
}

// Colour 5 occurs on two items and is listed once. The box takes its sides from different items:
// -3 and 9 from the second, 6 and -1 from the third. The unit code was set beforehand and survives
// the summary.
TEST(ImportModel, ASummaryTakesColoursFromTheLastItemAndUnitesBounds) {
    GeoEntityList items;
    items.push_back(Item(5, 0, 1, 0, 1));
    items.push_back(Item(7, -3, 0, 2, 9));
    items.push_back(Item(5, 4, 6, -1, 0));
    ImportData summary;
    summary.unitCode = 4;
    SummariseItems(items, 120, summary);
    EXPECT_EQ(summary.colours, (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(summary.xmin, -3);
    EXPECT_EQ(summary.xmax, 6);
    EXPECT_EQ(summary.ymin, -1);
    EXPECT_EQ(summary.ymax, 9);
    EXPECT_EQ(summary.itemCount, 3);
    EXPECT_EQ(summary.fileLength, 120);
    EXPECT_EQ(summary.unitCode, 4u);
}

TEST(ImportModel, ImportDataResetsAllButTheUnitCode) {
    ImportData summary;
    // The box starts inside out, with maxima far below the minima, so that the first item united
    // with it replaces all four sides. An item count of -1 means that nothing has been counted
    // yet.
    EXPECT_EQ(summary.xmax, -1000000.0);
    EXPECT_EQ(summary.ymin, 10000000.0);
    EXPECT_EQ(summary.reservedMaximum, -1000000.0);
    EXPECT_EQ(summary.reservedMinimum, 10000000.0);
    EXPECT_EQ(summary.itemCount, -1);
    EXPECT_EQ(summary.fileLength, -1);
    summary.colours = {1, 2};
    summary.tables.push_back(std::make_unique<AttribTable>());
    summary.unitCode = 6;
    summary.xmin = 3;
    summary.Reset();
    EXPECT_TRUE(summary.colours.empty());
    EXPECT_TRUE(summary.tables.empty());
    EXPECT_EQ(summary.xmin, 10000000.0);
    EXPECT_EQ(summary.unitCode, 6u);
}

// An empty list gives a count of 0, not -1, and leaves the box inside out. Check the count before
// using the box.
TEST(ImportModel, AnEmptyListSummarisesToResetBoundsAndNoItems) {
    ImportData summary;
    SummariseItems({}, 0, summary);
    EXPECT_EQ(summary.itemCount, 0);
    EXPECT_EQ(summary.xmax, -1000000.0);
    EXPECT_EQ(summary.xmin, 10000000.0);
}

TEST(ImportModel, AttributeTablesStoreUpperCasedAndKeepDefaults) {
    AttribTable table;
    table.SetValue("layer", "color", "red");
    EXPECT_EQ(table.GetValue("LAYER", "COLOR", "x"), "RED");
    table.SetValue("Layer", "Color", "blue");
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetValue("layer", "width", "Thin"), "Thin");
    // Unlike an item's GetParam, a read of a missing row stores the default here. The first read
    // returns it as passed, the second finds the stored, upper-cased THIN and ignores its own
    // default.
    EXPECT_EQ(table.GetValue("layer", "width", "other"), "THIN");
    std::string section = "s", key = "k", value = "v";
    // The read above added a second row, so 2 is the first index past the end. A failed call
    // leaves the three strings untouched.
    EXPECT_EQ(table.GetAt(2, section, key, value), 0);
    EXPECT_EQ(table.GetAt(-1, section, key, value), 0);
    EXPECT_EQ(section + key + value, "skv");
    ASSERT_EQ(table.GetAt(0, section, key, value), 1);
    EXPECT_EQ(section + key + value, "LAYERCOLORBLUE");
}

}  // namespace
