// The group entity's drawing: the symbol it hands its members, and its array copies, drawn into a
// recording display by members that are multi-geometry entities on a layer.
#include <algorithm>

#include "core/base/ArrayGrid.h"
#include "tests/core/base/ArrayCountCases.h"
#include "tests/core/model/entities/GroupEntityTestSupport.h"
#include "tests/core/model/view/RecordingDisplay.h"

namespace {

using namespace group_test;
using core_test::RecordingDisplay;

class GroupDrawing : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        layer_ = Make<IUxLayer>(CLSID_UxLayer);
        layerSymbol_ = Make<IUxSymbol>(CLSID_UxSymbol);
        layerSelected_ = Make<IUxSymbol>(CLSID_UxSymbol);
        given_ = Make<IUxSymbol>(CLSID_UxSymbol);
        layer_->put_Symbol(layerSymbol_.Get());
        layer_->put_SelSymbol(layerSelected_.Get());
        // Two members on the layer: a point at the origin and a 10 x 5 box drawn by its outline.
        const LONG point = AddEntity(MakeMulti({PointAt(0, 0)}).Get());
        const LONG box = AddEntity(MakeMulti({Polyline({{0, 0}, {10, 0}, {10, 5}})}).Get());
        group_ = GroupOf({point, box});
        entity_ = group_.As<IUxDbEntity>();
        entity_->put_Layer(layer_.Get());
        display_ = com::MakeObject<RecordingDisplay>();
    }

    com::ComPtr<IUxLayer> layer_;
    com::ComPtr<IUxSymbol> layerSymbol_, layerSelected_, given_;
    com::ComPtr<IUxDbGroup> group_;
    com::ComPtr<IUxDbEntity> entity_;
    com::ComPtr<RecordingDisplay> display_;
};

TEST_F(GroupDrawing, MembersDrawWithTheSymbolTheGroupHandsThem) {
    struct Case {
        bool selected;
        VARIANT_BOOL output;
        bool withGiven;
        enum { Given, Layer, Selected, Disable } expected;
    };
    const Case cases[] = {
        {false, VARIANT_TRUE, true, Case::Given},    {false, VARIANT_TRUE, false, Case::Layer},
        {false, VARIANT_FALSE, true, Case::Disable}, {false, VARIANT_FALSE, false, Case::Disable},
        {true, VARIANT_TRUE, true, Case::Given},     {true, VARIANT_TRUE, false, Case::Selected},
        {true, VARIANT_FALSE, true, Case::Given},    {true, VARIANT_FALSE, false, Case::Disable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", output " << c.output << ", given "
                                        << c.withGiven);
        display_->Clear();
        entity_->put_Output(c.output);
        IUxSymbol* given = c.withGiven ? given_.Get() : nullptr;
        const HRESULT hr = c.selected ? entity_->DrawSelected(display_.Get(), given, 3, 4)
                                      : entity_->Draw(display_.Get(), given, 3, 4);
        EXPECT_EQ(hr, S_OK);
        IUxSymbol* const symbols[] = {given_.Get(), layerSymbol_.Get(), layerSelected_.Get(),
                                      display_->DisableSymbol()};
        ASSERT_EQ(display_->Calls().size(), 2u);
        for (const auto& call : display_->Calls()) {
            EXPECT_EQ(call.symbol, symbols[c.expected]);
            EXPECT_EQ(call.x, 3);
            EXPECT_EQ(call.y, 4);
        }
    }
    EXPECT_EQ(entity_->Draw(nullptr, given_.Get(), 0, 0), S_OK);
}

// Whatever counts a project holds, an array draws every copy below the bound of copies and, past
// it, the original once and the array's outline; it keeps its counts.
TEST_F(GroupDrawing, AnArrayDrawsEveryCopyBelowTheBoundAndItsOutlinePastIt) {
    auto cases = core_test::ArrayCountCases();
    // A single row of the most columns a count can hold.
    cases.insert(cases.end() - 1, {1, 2147483647, 1, true});
    const auto multi = MakeMulti({Polyline({{0, 0}, {10, 0}, {10, 5}})}).As<IUxDbEntity>();
    multi->put_Layer(layer_.Get());
    const struct {
        const char* name;
        com::ComPtr<IUxDbEntity> entity;
        size_t callsPerCopy;
    } entities[] = {{"group of two", entity_, 2}, {"multi-geometry", multi, 1}};
    for (const auto& e : entities) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << c.rows << " x " << c.columns);
            display_->Clear();
            e.entity->put_IsArray(VARIANT_TRUE);
            e.entity->put_Row(c.rows);
            e.entity->put_Column(c.columns);
            ASSERT_EQ(e.entity->Draw(display_.Get(), given_.Get(), 0, 0), S_OK);
            ASSERT_EQ(display_->Calls().size(), e.callsPerCopy * c.copies + (c.outlined ? 1 : 0));
            EXPECT_EQ(display_->Calls().back().outline, c.outlined);
            LONG rows = 0, columns = 0;
            e.entity->get_Row(&rows);
            e.entity->get_Column(&columns);
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(columns, c.columns);
        }
    }
}

// The bound counts a group's array times the copies each cell makes: both members, and the
// arrays of the members themselves.
TEST_F(GroupDrawing, AGroupArrayCountsTheCopiesItsMembersMake) {
    com::ComPtr<IUxDbEntity> box;
    group_->GetObject(1, box.Put());
    const struct {
        LONG rows, columns;  // the group's
        LONG memberRows;     // the box's own array, 1 column
        size_t calls;
        bool outlined;
    } cases[] = {
        {250, 1000, 1, 500000, false},   // two members: 500,000 copies
        {500, 1001, 1, 2, true},         // 1,001,000: each member once, and the outline
        {100, 100, 49, 500000, false},   // 100 x 100 cells of the point and 49 boxes
        {100, 100, 100, 1 + 100, true},  // 1,010,000: the point once, the box's own 100
    };
    entity_->put_IsArray(VARIANT_TRUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns << " of " << c.memberRows);
        entity_->put_Row(c.rows);
        entity_->put_Column(c.columns);
        box->put_IsArray(c.memberRows > 1 ? VARIANT_TRUE : VARIANT_FALSE);
        box->put_Row(c.memberRows);
        display_->Clear();
        ASSERT_EQ(entity_->Draw(display_.Get(), given_.Get(), 0, 0), S_OK);
        EXPECT_EQ(display_->Calls().size(), c.calls + (c.outlined ? 1 : 0));
        EXPECT_EQ(display_->Calls().back().outline, c.outlined);
    }
}

// On a display that draws a drawing past the bound of copies (the whole drawing's copies counted
// together, each array's own within it), every array shows its original once and its outline: a
// group's, each member's inside a group that is no array, and a plain entity's.
TEST_F(GroupDrawing, OnADrawingPastTheBoundEveryArrayShowsByItsOutline) {
    com::ComPtr<IUxDbEntity> box;
    group_->GetObject(1, box.Put());
    const auto multi = MakeMulti({Polyline({{0, 0}, {10, 0}, {10, 5}})}).As<IUxDbEntity>();
    multi->put_Layer(layer_.Get());
    const struct {
        const char* name;
        com::ComPtr<IUxDbEntity> entity;
        LONG rows, columns;  // the entity's own array; 1 x 1 is none
        LONG memberRows;     // the box's own array in the group, 1 column
        bool pastBound;
        size_t calls;
        size_t outlines;
    } cases[] = {
        {"group 3 x 2, within", entity_, 3, 2, 1, false, 12, 0},
        {"group 3 x 2, past", entity_, 3, 2, 1, true, 2, 1},
        {"group of a 4 x 1 box, within", entity_, 1, 1, 4, false, 5, 0},
        {"group of a 4 x 1 box, past", entity_, 1, 1, 4, true, 2, 1},
        {"group 3 x 2 of a 4 x 1 box, past", entity_, 3, 2, 4, true, 2, 2},
        {"multi-geometry 999 x 1001, past", multi, 999, 1001, 1, true, 1, 1},
        {"multi-geometry without an array, past", multi, 1, 1, 1, true, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.entity->put_IsArray(c.rows * c.columns > 1 ? VARIANT_TRUE : VARIANT_FALSE);
        c.entity->put_Row(c.rows);
        c.entity->put_Column(c.columns);
        box->put_IsArray(c.memberRows > 1 ? VARIANT_TRUE : VARIANT_FALSE);
        box->put_Row(c.memberRows);
        display_->Clear();
        display_->OutlineArrays(c.pastBound);
        ASSERT_EQ(c.entity->Draw(display_.Get(), given_.Get(), 0, 0), S_OK);
        const auto& calls = display_->Calls();
        const auto outlines = static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(), [](const core_test::DrawCall& call) { return call.outline; }));
        EXPECT_EQ(calls.size() - outlines, c.calls);
        EXPECT_EQ(outlines, c.outlines);
    }
}

TEST_F(GroupDrawing, ArrayCopiesOfTheGroupAreDrawnUnselectedWithTheCopySymbol) {
    // The group's bound is 10 x 5: copies one column 12 to the right, one row 6 up.
    entity_->put_IsArray(VARIANT_TRUE);
    entity_->put_Row(2);
    entity_->put_Column(2);
    entity_->put_ColumnOffset(2);
    entity_->put_RowOffset(1);
    ASSERT_EQ(entity_->DrawSelected(display_.Get(), nullptr, 0, 0), S_OK);
    struct Expected {
        IUxSymbol* symbol;
        double x, y;
    };
    IUxSymbol* copy = display_->ArraySymbol();
    const std::vector<Expected> expected = {
        {layerSelected_.Get(), 0, 0}, {copy, 12, 0}, {copy, 0, 6}, {copy, 12, 6},
        {layerSelected_.Get(), 0, 0}, {copy, 12, 0}, {copy, 0, 6}, {copy, 12, 6},
    };
    ASSERT_EQ(display_->Calls().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(display_->Calls()[i].symbol, expected[i].symbol) << i;
        EXPECT_EQ(display_->Calls()[i].x, expected[i].x) << i;
        EXPECT_EQ(display_->Calls()[i].y, expected[i].y) << i;
    }

    // An array group without any extent draws nothing at all.
    display_->Clear();
    auto empty = GroupOf({});
    empty.As<IUxDbEntity>()->put_IsArray(VARIANT_TRUE);
    EXPECT_EQ(empty.As<IUxDbEntity>()->Draw(display_.Get(), given_.Get(), 0, 0), S_OK);
    EXPECT_TRUE(display_->Calls().empty());
}

}  // namespace
