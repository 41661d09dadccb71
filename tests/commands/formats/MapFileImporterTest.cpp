// The open drawing as a source: the summary's layer tables, the items by layer colour and the
// selection switch, through the factory's "map" row.
#include "commands/formats/MapFileImporter.h"

#include <gtest/gtest.h>

#include "commands/formats/FileFormatFactory.h"
#include "core/interfaces/SymbolInterface.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/commands/base/DrawingFixture.h"

namespace {

using namespace kestrix;

class MapFileImporterTest : public kestrix_test::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        Colour(open_.Get(), 5);
        Colour(locked_.Get(), 9);
        Colour(hidden_.Get(), 11);
        second_ = AddLayer(50);
        Colour(second_.Get(), 7);
        twin_ = AddLayer(60);  // the same colour as the open layer
        Colour(twin_.Get(), 5);
        auto attributes = core_test::Make<IExternAttrib>(CLSID_ExternAttrib);
        open_->put_UxAttribute(attributes.Get());
        attributes->SetAttrib(com::Bstr::FromUtf8("Material").Get(), com::Bstr::FromUtf8("steel").Get());
    }
    static void Colour(IUxLayer* layer, OLE_COLOR colour) {
        auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
        symbol->put_LineColor(colour);
        layer->put_Symbol(symbol.Get());
    }
    LONG AddPoint(IUxLayer* layer) {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(kestrix_test::Point({1, 1}).As<IUxGeEntity2d>().Get());
        return AddEntity(entity.Get(), layer);
    }
    MapFileImporter& Handler(int32_t option = 0) {
        factory_.SetTarget(app_, option);
        EXPECT_TRUE(factory_.CreateHandler("/w/WORK.MAP"));
        return static_cast<MapFileImporter&>(*factory_.handler);
    }
    void TearDown() override {
        factory_.Release();
        DrawingFixture::TearDown();
    }

    com::ComPtr<IUxLayer> second_, twin_;
    FileFormatFactory factory_;
};

TEST_F(MapFileImporterTest, LayerTablesComeFromTheFirstEntityOfEachColour) {
    AddPoint(open_.Get());
    Add(kestrix_test::Line({0, 0}, {10, 0}), open_.Get());
    Add(kestrix_test::Line({0, 5}, {10, 5}), twin_.Get());
    Add(kestrix_test::Line({0, 9}, {10, 9}), second_.Get());
    Add(kestrix_test::Line({0, 9}, {10, 9}), locked_.Get());
    Add(kestrix_test::Line({0, 9}, {10, 9}), hidden_.Get());
    ImportData summary;
    ASSERT_EQ(Handler().ReadInfo(&summary), 1);
    EXPECT_EQ(summary.itemCount, 4);
    ASSERT_EQ(summary.tables.size(), 2u);
    EXPECT_EQ(summary.tables[0]->colour, 5);
    EXPECT_EQ(summary.tables[0]->GetValue("LAYER", "GEO_TYPE", "-"), "POINT");
    EXPECT_EQ(summary.tables[0]->GetValue("LAYER", "MATERIAL", "-"), "STEEL");
    EXPECT_EQ(summary.tables[1]->colour, 7);
    EXPECT_EQ(summary.tables[1]->GetValue("LAYER", "GEO_TYPE", "-"), "LINE");
    EXPECT_EQ(summary.xmax, 10.0);
}

TEST_F(MapFileImporterTest, ItemsByColourAndSelection) {
    const LONG line = Add(kestrix_test::Line({0, 0}, {10, 0}), open_.Get());
    Add(kestrix_test::Line({0, 9}, {10, 9}), second_.Get());
    GeoEntityList items;
    struct Case {
        int mode;
        int32_t option;
        std::vector<LONG> selected;
        std::vector<int32_t> colours;
    } cases[] = {{-1, 0, {}, {5, 7}}, {7, 0, {}, {7}}, {-1, 1, {}, {}}, {-1, 1, {line}, {5}}};
    for (const Case& c : cases) {
        Select(c.selected);
        ASSERT_EQ(Handler(c.option).ReadItems(c.mode, items), 1);
        std::vector<int32_t> colours;
        for (const auto& item : items) colours.push_back(item->colourKey);
        EXPECT_EQ(colours, c.colours) << c.mode << " " << c.option;
        FreeGeoEntityList(items);
    }
}

TEST_F(MapFileImporterTest, NoApplicationRaisesEPointer) {
    MapFileImporter handler;
    GeoEntityList items;
    try {
        handler.ReadItems(-1, items);
        FAIL() << "no error raised";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Result(), E_POINTER);
    }
}

}  // namespace
