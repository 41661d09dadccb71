// DXF text through the menu's Import, as the operator imports a drawing: TEXT becomes outline
// curves of the drawing, laid out by the object-extension library's mark text; the command
// library's reader passes MTEXT over with its one message. Text of the standard style is drawn in
// the default SHX font that the build puts beside the program, in a fresh data folder too.
#include <QFileDialog>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "app/shell/import/ProgramImport.h"
#include "app/technics/LaserDataApp.h"
#include "commands/formats/model/ImportModel.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/MapInterfaces.h"
#include "platform/win/DataFolder.h"
#include "tests/app/shell/view/ViewTestSupport.h"
#include "tests/commands/formats/DxfTestText.h"

namespace {

using namespace view_test;
using formats_test::Pairs;
using formats_test::Section;
namespace fs = std::filesystem;

struct Span {
    double low, high;
};

// A millimetre drawing: TEXT "Tall" 5 high standing on y = 0, TEXT "Row" 3 high on y = −20, and an
// MTEXT of two rows.
std::string TextDrawing() {
    const std::string header = Section("HEADER", Pairs({{9, "$INSUNITS"}, {70, "4"}}));
    const std::string styles = Section("TABLES", Pairs({{0, "TABLE"},
                                                        {2, "STYLE"},
                                                        {0, "STYLE"},
                                                        {2, "DJV"},
                                                        {70, "0"},
                                                        {40, "0"},
                                                        {41, "1"},
                                                        {3, "DejaVuSans.ttf"},
                                                        {4, ""},
                                                        {0, "ENDTAB"}}));
    const std::string entities = Section(
        "ENTITIES",
        Pairs({{0, "TEXT"}, {8, "0"},   {10, "0"},   {20, "0"}, {40, "5"},  {1, "Tall"},    {7, "DJV"},   {0, "TEXT"},
               {8, "0"},    {10, "0"},  {20, "-20"}, {40, "3"}, {1, "Row"}, {7, "DJV"},     {0, "MTEXT"}, {8, "0"},
               {10, "0"},   {20, "50"}, {40, "4"},   {71, "1"}, {44, "1"},  {1, "AB\\PCD"}, {7, "DJV"}}));
    return header + styles + entities + Pairs({{0, "EOF"}});
}

// TEXT "HELLO" 5 high on y = 0 and an MTEXT "AB", paragraph break, "CD" 4 high from y = 50, both
// in the standard style, whose font the style table names ("txt") or, without a table, the reader
// gives ("txt.shx").
std::string StandardStyleDrawing(bool withStyleTable) {
    const std::string header = Section("HEADER", Pairs({{9, "$INSUNITS"}, {70, "4"}}));
    const std::string styles = withStyleTable ? Section("TABLES", Pairs({{0, "TABLE"},
                                                                         {2, "STYLE"},
                                                                         {0, "STYLE"},
                                                                         {2, "STANDARD"},
                                                                         {70, "0"},
                                                                         {40, "0"},
                                                                         {41, "1"},
                                                                         {3, "txt"},
                                                                         {4, ""},
                                                                         {0, "ENDTAB"}}))
                                              : std::string();
    const std::string entities = Section("ENTITIES", Pairs({{0, "TEXT"},
                                                            {8, "0"},
                                                            {10, "0"},
                                                            {20, "0"},
                                                            {40, "5"},
                                                            {1, "HELLO"},
                                                            {7, "STANDARD"},
                                                            {0, "MTEXT"},
                                                            {8, "0"},
                                                            {10, "0"},
                                                            {20, "50"},
                                                            {40, "4"},
                                                            {71, "1"},
                                                            {44, "1"},
                                                            {1, "AB\\PCD"},
                                                            {7, "STANDARD"}}));
    return header + styles + entities + Pairs({{0, "EOF"}});
}

// Three texts in a style whose SHX font no folder holds.
std::string MissingFontDrawing() {
    const std::string styles = Section("TABLES", Pairs({{0, "TABLE"},
                                                        {2, "STYLE"},
                                                        {0, "STYLE"},
                                                        {2, "GONE"},
                                                        {70, "0"},
                                                        {40, "0"},
                                                        {41, "1"},
                                                        {3, "nosuch.shx"},
                                                        {4, ""},
                                                        {0, "ENDTAB"}}));
    std::string texts;
    for (const char* y : {"0", "5", "10"})
        texts += Pairs({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, y}, {40, "2"}, {1, "T"}, {7, "GONE"}});
    return styles + Section("ENTITIES", texts) + Pairs({{0, "EOF"}});
}

// Rows of spans merged where they overlap, the highest first.
std::vector<Span> MergedRows(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.high > b.high; });
    std::vector<Span> rows;
    for (const Span& span : spans) {
        if (!rows.empty() && span.high >= rows.back().low)
            rows.back().low = std::min(rows.back().low, span.low);
        else
            rows.push_back(span);
    }
    return rows;
}

class ImportTextTest : public ViewTest {
protected:
    // The vertical extents of the drawing's curves merged where they overlap: one per row of text.
    static std::vector<Span> Rows() {
        com::ComPtr<IUxMap> map;
        g_ZvApplication->GetMap(map.Put());
        com::ComPtr<IUxDbObjectTable> shapes;
        map->get_ShapeTable(shapes.Put());
        LONG count = 0;
        shapes->get_Count(&count);
        std::vector<Span> spans;
        for (LONG i = 0; i < count; ++i) {
            LONG id = 0;
            shapes->GetID(i, &id);
            com::ComPtr<IUxDbEntity> entity;
            shapes->FindObject(id, entity.Put());
            com::ComPtr<IUxGeBound2d> bound;
            if (entity) entity->GetBound(bound.Put());
            if (!bound) continue;
            double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
            bound->get(&xMin, &xMax, &yMin, &yMax);
            // The drawing's markers are points.
            if (xMax > xMin || yMax > yMin) spans.push_back({yMin, yMax});
        }
        return MergedRows(std::move(spans));
    }

    // Imports the file through the menu, its file dialog answered.
    void ImportThroughTheMenu(const fs::path& file) {
        AnswerFileDialog(file);
        frame_->OnCommand(7104);
    }
};

// The data folder is the test's own and fresh: the font comes from the folder beside the program.
TEST(DefaultShxFontTest, TheRunTreeHoldsTheStandardStylesFontBesideTheProgram) {
    const std::string font = shell_test::ReadFileText(win::ProgramFolder() / "shx" / "txt.shx");
    EXPECT_EQ(font.rfind("AutoCAD-86 shapes 1.0\r\n", 0), 0u);
}

class StandardStyleImportTest : public ImportTextTest, public testing::WithParamInterface<bool> {};

TEST_P(StandardStyleImportTest, TheMenusImportDrawsTextOfTheStandardStyleAsHighAsItIs) {
    MakeView();
    ASSERT_FALSE(fs::exists(DataFolder() / "shx"));
    testing_support::TempFolder folder;
    const fs::path file = folder / "standard.dxf";
    shell_test::WriteFileText(file, StandardStyleDrawing(GetParam()));
    ImportThroughTheMenu(file);
    // The file dialog and the one message of the MTEXT, which the command library passes over;
    // no font is missing.
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_TRUE(Asked()[1].text.contains("MTEXT")) << Asked()[1].text.toStdString();
    const std::vector<Span> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NEAR(rows[0].high - rows[0].low, 5.0, 5.0 * 0.05);
}

TEST_P(StandardStyleImportTest, TheProgramsReadDrawsTextAndMTextOfTheStandardStyleAsHighAsTheyAre) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path file = folder / "standard.dxf";
    shell_test::WriteFileText(file, StandardStyleDrawing(GetParam()));
    kestrix::FileFormatFactory factory = orvane::MakeProgramFormatFactory();
    ASSERT_TRUE(factory.CreateHandler(file.string()));
    kestrix::ImportData summary;
    kestrix::GeoEntityList items;
    EXPECT_NE(factory.Import(&summary, &items), 0);
    std::vector<Span> spans;
    for (const auto& item : items) spans.push_back({item->yMin, item->yMax});
    kestrix::FreeGeoEntityList(items);
    factory.Release();
    // Nothing to report: every text found its font.
    EXPECT_TRUE(Asked().empty()) << Asked().front().text.toStdString();
    const std::vector<Span> rows = MergedRows(spans);
    // The MTEXT's two rows from y = 50 down, the TEXT's on y = 0.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(rows[0].high - rows[0].low, 4.0, 4.0 * 0.05);
    EXPECT_NEAR(rows[0].high, 50.0, 4.0 * 0.05);
    EXPECT_NEAR(rows[1].high - rows[1].low, 4.0, 4.0 * 0.05);
    EXPECT_NEAR(rows[2].high - rows[2].low, 5.0, 5.0 * 0.05);
    EXPECT_NEAR(rows[2].low, 0.0, 5.0 * 0.05);
}

INSTANTIATE_TEST_SUITE_P(StyleTable, StandardStyleImportTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Named" : "Absent"; });

// A font that no folder holds: the texts are left out and the operator is told once, with the
// font's name, in the file's report.
TEST_F(ImportTextTest, AFontNoFolderHoldsIsToldOnceWhenTheMenuImportsTheFile) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path file = folder / "missing.dxf";
    shell_test::WriteFileText(file, MissingFontDrawing());
    ImportThroughTheMenu(file);
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[1].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_TRUE(Asked()[1].text.contains("NOSUCH.SHX")) << Asked()[1].text.toStdString();
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ImportTextTest, AFontNoFolderHoldsIsToldOnceInTheProgramsReport) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path file = folder / "missing.dxf";
    shell_test::WriteFileText(file, MissingFontDrawing());
    kestrix::FileFormatFactory factory = orvane::MakeProgramFormatFactory();
    ASSERT_TRUE(factory.CreateHandler(file.string()));
    kestrix::ImportData summary;
    kestrix::GeoEntityList items;
    factory.Import(&summary, &items);
    EXPECT_TRUE(items.empty());
    kestrix::FreeGeoEntityList(items);
    factory.Release();
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(Asked()[0].text.contains("NOSUCH.SHX")) << Asked()[0].text.toStdString();
}

TEST_F(ImportTextTest, TheMenusImportPutsTextRowsOfTheirHeights) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path file = folder / "text.dxf";
    shell_test::WriteFileText(file, TextDrawing());
    ui::ModalScript::Instance().Answer(QDialog::Accepted, [file](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.setDirectory(QString::fromStdString(file.parent_path().string()));
        files.selectFile(QString::fromStdString(file.filename().string()));
    });
    frame_->OnCommand(7104);
    // The file dialog, then the one message of the MTEXT.
    ASSERT_EQ(Asked().size(), 2u);
    EXPECT_EQ(Asked()[1].kind, ui::AskedPrompt::Kind::MessageBox);
    EXPECT_TRUE(Asked()[1].text.contains("MTEXT")) << Asked()[1].text.toStdString();
    const std::vector<Span> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Each row is its entity's height, where the entity stands: 17 from the top of "Row" to the
    // foot of "Tall".
    EXPECT_NEAR(rows[0].high - rows[0].low, 5.0, 0.01);
    EXPECT_NEAR(rows[1].high - rows[1].low, 3.0, 0.01);
    EXPECT_NEAR(rows[0].low - rows[1].high, 17.0, 0.01);
}

// The data side reads a drawing with the program's rules too: its information, then its items,
// and the operator hears once of the font that no folder holds.
TEST_F(ImportTextTest, TheDataSideTellsOnceOfAFontNoFolderHolds) {
    MakeView();
    testing_support::TempFolder folder;
    const fs::path file = folder / "missing.dxf";
    shell_test::WriteFileText(file, MissingFontDrawing());
    const auto source = technics::MakeFormatFactorySource();
    ASSERT_TRUE(source->Open(file.string(), g_ZvApplication, 0));
    kestrix::ImportData summary;
    source->ReadInfo(summary);
    kestrix::GeoEntityList items;
    source->ReadItems(-1, items);
    EXPECT_TRUE(items.empty());
    kestrix::FreeGeoEntityList(items);
    ASSERT_EQ(Asked().size(), 1u);
    EXPECT_TRUE(Asked()[0].text.contains("NOSUCH.SHX")) << Asked()[0].text.toStdString();
}

}  // namespace
