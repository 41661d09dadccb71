// The open drawing as a source: the summary's layer tables, the items by layer colour and the
// selection switch, through the factory's "map" row; pictures, texts, mark texts and groups.
#include "commands/formats/native/MapFileImporter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <set>

#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/commands/formats/PictureEntity.h"
#include "tests/core/base/ArrayCountCases.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrix;
using formats_test::Picture;
using formats_test::PicturePath;

// A drawing with layers in known colours, and a factory that reads it. The open layer and its twin
// share colour 5 and the second layer has 7. The locked and hidden layers have colours of their
// own, so that anything read from them by mistake would stand out.
class MapFileImporterTest : public kestrix_test::DrawingFixture {
protected:
    void SetUp() override {
        // Runs first, because it creates the drawing and the layers that are coloured below.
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
        // Set after the layer has received the object, so the tests count on the layer holding
        // this same object.
        attributes->SetAttrib(com::Bstr::FromUtf8("Material").Get(), com::Bstr::FromUtf8("steel").Get());
    }
    // A layer's colour is the line colour of its symbol. The tests use it as the key under which
    // items and tables are grouped.
    static void Colour(IUxLayer* layer, OLE_COLOR colour) {
        auto symbol = core_test::Make<IUxSymbol>(CLSID_UxSymbol);
        symbol->put_LineColor(colour);
        layer->put_Symbol(symbol.Get());
    }
    // Returns the object id, as Add does for curves. The position is of no interest; the point is
    // there for its geometry type.
    LONG AddPoint(IUxLayer* layer) {
        auto entity = core_test::Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(kestrix_test::Point({1, 1}).As<IUxGeEntity2d>().Get());
        return AddEntity(entity.Get(), layer);
    }
    // The target is set before CreateHandler, since the factory passes it on when it makes the
    // handler. The path serves just to pick the handler by its extension; the content comes from
    // the open drawing. The cast relies on the .map extension giving a MapFileImporter. The
    // reference lasts until the factory replaces or releases its handler.
    MapFileImporter& Handler(int32_t option = 0) {
        factory_.SetTarget(app_, option);
        EXPECT_TRUE(factory_.CreateHandler("/w/WORK.MAP"));
        return static_cast<MapFileImporter&>(*factory_.handler);
    }
    void TearDown() override {
        // Lets the handler go while the drawing it reads still exists.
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
    // The point and one line each on the open, twin and second layers. The lines on the locked and
    // hidden layers don't count.
    EXPECT_EQ(summary.itemCount, 4);
    // Three layers contribute, but two of them share colour 5, and there is one table for each
    // colour.
    ASSERT_EQ(summary.tables.size(), 2u);
    EXPECT_EQ(summary.tables[0]->colour, 5);
    // The point was added to colour 5 first, so it decides the type; the lines that follow in the
    // same colour don't change it.
    EXPECT_EQ(summary.tables[0]->GetValue("LAYER", "GEO_TYPE", "-"), "POINT");
    EXPECT_EQ(summary.tables[0]->GetValue("LAYER", "MATERIAL", "-"), "STEEL");
    EXPECT_EQ(summary.tables[1]->colour, 7);
    EXPECT_EQ(summary.tables[1]->GetValue("LAYER", "GEO_TYPE", "-"), "LINE");
    EXPECT_EQ(summary.xmax, 10.0);
}

// The mode is -1 for all colours or the colour to read. Option 1 narrows the result to selected
// entities, and with nothing selected the read still succeeds with an empty list.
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
        // The selection is set anew for every case, as it belongs to the drawing and would
        // otherwise carry over.
        Select(c.selected);
        ASSERT_EQ(Handler(c.option).ReadItems(c.mode, items), 1);
        std::vector<int32_t> colours;
        for (const auto& item : items) colours.push_back(item->colourKey);
        EXPECT_EQ(colours, c.colours) << c.mode << " " << c.option;
        // The list is reused, so it has to be emptied before the next case appends to it.
        FreeGeoEntityList(items);
    }
}

// A mark text as the object-extension library makes it: a custom entity that explodes into its
// outline curves.
class MarkTextProbe : public kestrix_test::ProbeEntityOf<IUxDbMarkText> {
public:
    explicit MarkTextProbe(int curves) : members_(core_test::Make<ISet>(CLSID_Set)) {
        // Marks the probe as a custom entity, which is how the importer meets a mark text.
        kind = UxDbCustomType;
        for (int i = 0; i < curves; ++i) members_->Add(kestrix_test::Line({0, 10.0 * i}, {5, 10.0 * i}).Get());
    }
    // Gives the caller a counted reference to the set, so the members stay with the probe and can
    // be asked for again.
    HRESULT Convert2BaseEntity(ISet** pSet) override { return members_.CopyTo(pSet); }
    // The import gets by with the conversion above, so the rest of the interface just answers
    // E_NOTIMPL.
    HRESULT ConvertToContour(BSTR, IDispatch**) override { return E_NOTIMPL; }
    HRESULT SetFontSize(double, double) override { return E_NOTIMPL; }
    HRESULT SetTextTransform(double, double, double, double) override { return E_NOTIMPL; }
    HRESULT SetFontStyle(BSTR, BSTR, int, LONG*) override { return E_NOTIMPL; }
    HRESULT SetAlignType(int, LONG) override { return E_NOTIMPL; }
    HRESULT SetRowSpace(double) override { return E_NOTIMPL; }
    HRESULT IsContinue(LONG*) override { return E_NOTIMPL; }
    HRESULT SetCharSpaceLength(double) override { return E_NOTIMPL; }

private:
    com::ComPtr<ISet> members_;
};

// Pictures, alone or in a group, are read from copies in files of their own in the process's
// private folder; the drawing's entities keep their picture paths. Group items carry the group's
// object id.
TEST_F(MapFileImporterTest, PicturesAreReadFromCopiesInThePrivateFolder) {
    const testing_support::TempFolder folder;
    const std::string picture = (folder / "pic.bmp").string();
    const auto alone = Picture(picture);
    const LONG aloneId = AddEntity(alone.Get(), open_.Get());
    const auto member = Picture(picture);
    const LONG memberId = AddEntity(member.Get(), second_.Get());
    const LONG lineId = Add(kestrix_test::Line({0, 0}, {10, 0}), second_.Get());
    auto group = core_test::Make<IUxDbEntity>(CLSID_UxDbGroup);
    // The group receives its members as object ids, so it is given the map before the first Add.
    group.As<IUxDbGroup>()->SetRefMap(map_.Get());
    group.As<IUxDbGroup>()->Add(memberId);
    group.As<IUxDbGroup>()->Add(lineId);
    system_->Remove(memberId), system_->Remove(lineId);  // members only, as grouping leaves them
    const LONG groupId = AddEntity(group.Get(), second_.Get());

    std::set<std::string> files;
    // Read twice to show that a second read makes files of its own and doesn't reuse the names of
    // the first.
    for (int read = 0; read < 2; ++read) {
        GeoEntityList items;
        ASSERT_EQ(Handler().ReadItems(-1, items), 1);
        ASSERT_EQ(items.size(), 3u);
        // The lone picture keeps its own id. The two members of the group both carry the id of the
        // group, not their own.
        const std::pair<int32_t, LONG> expected[] = {{5, aloneId}, {7, groupId}, {7, groupId}};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(items[i]->colourKey, expected[i].first) << i;
            EXPECT_EQ(items[i]->GetParam("MACHINE_DATA", "GEO_OID", ""), std::to_string(expected[i].second)) << i;
        }
        for (size_t i : {0, 1}) {
            ASSERT_EQ(items[i]->itemKind, kGeoImageItem) << i;
            const std::string copy = static_cast<GeoImageEntity&>(*items[i]).imageFile;
            EXPECT_EQ(std::filesystem::path(copy).parent_path(), win::ProcessTempFolder()) << copy;
            // Checked before the list is freed, while the items that name the files are still
            // there.
            EXPECT_GT(std::filesystem::file_size(copy), 0u) << copy;
            files.insert(copy);
        }
        EXPECT_EQ(items[2]->itemKind, kGeoCurveItem);
        FreeGeoEntityList(items);
    }
    // Two pictures read twice give four different paths. Both pictures come from the same source
    // file, so a name derived from the source alone would clash.
    EXPECT_EQ(files.size(), 4u);
    // The entities must still point to the original, or reading would have changed the drawing.
    EXPECT_EQ(PicturePath(alone.Get()), picture);
    EXPECT_EQ(PicturePath(member.Get()), picture);
}

// Whatever array counts a project holds, the output makes every copy of a member's array below
// the bound of copies, the copies the view draws; past it the drawing is refused whole, with the
// counts that take it there, and no item is left.
TEST_F(MapFileImporterTest, AnArrayMakesEveryCopyBelowTheBoundAndIsRefusedPastIt) {
    const auto cases = core_test::ArrayCountCases();
    const LONG lineId = Add(kestrix_test::Line({0, 0}, {10, 0}), second_.Get());
    // Held on to, because the loop changes the array counts after the line has been taken out of
    // the system.
    const auto line = Entity(lineId);
    auto group = core_test::Make<IUxDbEntity>(CLSID_UxDbGroup);
    group.As<IUxDbGroup>()->SetRefMap(map_.Get());
    group.As<IUxDbGroup>()->Add(lineId);
    system_->Remove(lineId);  // a member only, as grouping leaves it
    const LONG groupId = AddEntity(group.Get(), second_.Get());
    line->put_IsArray(VARIANT_TRUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        line->put_Row(c.rows);
        line->put_Column(c.columns);
        GeoEntityList items;
        std::string refusal;
        // The refusal arrives as a ComError, whose description is kept for the checks below.
        try {
            ASSERT_EQ(Handler().ReadItems(-1, items), 1);
        } catch (const com::ComError& error) {
            refusal = error.Description();
        }
        // The size is noted and the list freed before any assertion, since a failing ASSERT leaves
        // the test at once.
        const size_t made = items.size();
        FreeGeoEntityList(items);
        // Below the bound each copy of the single line is one item, so the number of items equals
        // the number of copies.
        if (!c.outlined) {
            ASSERT_EQ(made, c.copies);
            continue;
        }
        EXPECT_EQ(made, 0u);
        // The message names the group, the object that stands in the drawing, and not the member
        // line that holds the array counts.
        EXPECT_NE(refusal.find("object " + std::to_string(groupId)), std::string::npos) << refusal;
        EXPECT_NE(refusal.find("1,000,000"), std::string::npos) << refusal;
    }
}

// A text gives one item per outline curve, a mark text one per member of its explosion; each
// carries the object id of its text.
TEST_F(MapFileImporterTest, TextsAndMarkTextsGiveTheirOutlineCurves) {
    auto style = core_test::Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
    style->put_FontName(com::Bstr(u"DejaVu Sans"));
    style.As<IUxTextStyle>()->put_FontHeight(10);
    auto text = core_test::Make<IUxDbText>(CLSID_UxDbText);
    for (LONG code : {0x49, 0x4F}) {
        auto character = core_test::Make<IUxCharItem>(CLSID_UxCharItem);
        character->put_CharItem(code);
        character->put_TextStyle(style.As<IUxTextStyle>().Get());
        text->Add(character.Get());
    }
    text.As<IUxDbEntity>()->put_Geometry(kestrix_test::Point({20, 20}).As<IUxGeEntity2d>().Get());
    com::ComPtr<ISet> outline;
    ASSERT_EQ(text->Convert2Curves(outline.Put()), S_OK);
    LONG curves = 0;
    outline->get_Count(&curves);
    ASSERT_GE(curves, 3);  // I, and O with its hole
    const LONG textId = AddEntity(text.As<IUxDbEntity>().Get(), open_.Get());
    const auto mark = com::MakeObject<MarkTextProbe>(2);
    const LONG markId = AddEntity(mark->DefaultInterface(), open_.Get());

    GeoEntityList items;
    ASSERT_EQ(Handler().ReadItems(-1, items), 1);
    std::vector<std::string> ids;
    for (const auto& item : items) {
        EXPECT_EQ(item->colourKey, 5);
        ids.push_back(item->GetParam("MACHINE_DATA", "GEO_OID", ""));
    }
    // Items follow the order in which the entities were added: first one per outline curve of the
    // text, then the two lines of the mark text.
    std::vector<std::string> expected(static_cast<size_t>(curves), std::to_string(textId));
    expected.insert(expected.end(), 2, std::to_string(markId));
    EXPECT_EQ(ids, expected);
    FreeGeoEntityList(items);
}

// The handler is made directly instead of through the factory, so no target was ever set. Reading
// must then raise an exception with E_POINTER; it must not return 0 or an empty list.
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
