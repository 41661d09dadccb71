// The attribute editor against the real core: the rows it writes into a bar in memory for each
// kind of selection, and what each edit does to the drawing and its undo stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/attrib/EditMap.h"
#include "core/interfaces/MultiGraphicsInterface.h"
#include "platform/com/ErrorInfo.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/support/RecordingAttribBar.h"
#include "tests/support/RecordingAttribEdit.h"

namespace kestrix_test {
namespace {

using kestrix::EditMap;
using testing_support::RecordingAttribBar;
using testing_support::RecordingAttribEdit;
using Codes = std::vector<std::string>;

// An entity that edits itself, as the mark text does: it writes down the calls it gets.
class SelfEditingProbe : public ProbeEntityOf<IUxAttribEdit> {
public:
    std::vector<std::string> calls;

    HRESULT SetRefApplication(IDispatch*) override { return Note("SetRefApplication"); }
    HRESULT SetFoucs(IUxAttribEditManager*) override { return Note("SetFoucs"); }
    HRESULT LostFocus() override { return Note("LostFocus"); }
    HRESULT UpdateData(VARIANT_BOOL save) override { return Note(save ? "UpdateData true" : "UpdateData false"); }
    HRESULT OnDataChange(LONG type, BSTR page, BSTR code, BSTR value) override {
        return Note("OnDataChange " + std::to_string(type) + " " + com::BstrToUtf8(page) + " " +
                    com::BstrToUtf8(code) + " " + com::BstrToUtf8(value));
    }
    HRESULT SetActivePage(BSTR page) override { return Note("SetActivePage " + com::BstrToUtf8(page)); }

private:
    HRESULT Note(std::string call) {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

class EditMapTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        ASSERT_EQ(editor_->SetRefApplication(app_.Get()), S_OK);
    }
    void TearDown() override {
        bar_->DeleteAllPage();  // the bar and the editor hold each other while bound
        editor_ = nullptr;
        DrawingFixture::TearDown();
    }

    // A rectangle entity of the core with its base point, on the layer.
    LONG AddBox(double x1, double y1, double x2, double y2, short align = 3, IUxLayer* layer = nullptr) {
        const LONG id = Add(RectangleCurve(x1, y1, x2, y2), layer ? layer : open_.Get());
        Entity(id)->put_AlignPosition(align);
        return id;
    }

    void Bind() { bar_->SetUxAttribObjectID(static_cast<IUxAttribEdit*>(editor_.Get())); }

    HRESULT Edit(const std::string& code, const std::string& value, LONG event = 0) {
        const auto page = com::Bstr::FromUtf8("Common");
        const auto attribute = com::Bstr::FromUtf8(code);
        const auto text = com::Bstr::FromUtf8(value);
        return editor_->OnDataChange(event, page.Get(), attribute.Get(), text.Get());
    }

    std::string Row(const std::string& code, const std::string& page = "Common") { return bar_->Value(page, code); }

    // The steps on the undo stack, counted by undoing them all.
    int UndoAll() {
        int steps = 0;
        while (CanUndo() && steps < 10) {
            undo_->Undo();
            ++steps;
        }
        return steps;
    }

    com::ComPtr<EditMap> editor_ = com::MakeObject<EditMap>();
    com::ComPtr<RecordingAttribBar> bar_ = com::MakeObject<RecordingAttribBar>();
};

const Codes kBoxRows = {"", "output", "xPosition", "yPosition", "width", "height", "lockscale", "rotateAngle",
                        "", "BasePointPosition", "", "FillMode", "", "IsArray"};

TEST_F(EditMapTest, OneEntityShowsTheCommonRowsOfItsBoundAndBasePoint) {
    const LONG graphics = AddBox(0, 0, 10, 20);
    auto multi = Make<IUxDbEntity>(CLSID_UxDbMultiGraphics);
    multi.As<IUxDbMultiGraphics>()->Add(RectangleCurve(0, 0, 10, 20).As<IUxGeEntity2d>().Get());
    multi->put_AlignPosition(3);
    const LONG multiple = AddEntity(multi.Get(), open_.Get());
    for (LONG id : {graphics, multiple}) {
        SCOPED_TRACE(id);
        Select({id});
        Bind();
        EXPECT_EQ(bar_->pages, Codes{"Common"});
        EXPECT_EQ(bar_->Codes("Common"), kBoxRows);
        EXPECT_EQ(Row("xPosition"), "5.0000");
        EXPECT_EQ(Row("yPosition"), "10.0000");
        EXPECT_EQ(Row("width"), "10.0000");
        EXPECT_EQ(Row("height"), "20.0000");
        EXPECT_EQ(Row("BasePointPosition"), "Centre");
        EXPECT_EQ(bar_->Find("Common", "BasePointPosition")->items,
                  (Codes{"Top left", "Top right", "Centre", "Bottom left", "Bottom right"}));
        EXPECT_EQ(bar_->calls.back(), "SetActivePage Common");
    }
}

// One edit of a 0..10 x 0..20 rectangle: the row it leaves, the bound after it, the undo steps.
struct EntityEditCase {
    const char* name;
    short align;
    bool lockScale;
    const char* code;
    const char* value;
    const char* row;
    Box after;
    int steps;
};

TEST_F(EditMapTest, AnEditOfOneEntityChangesItAsOneUndoStep) {
    const EntityEditCase cases[] = {
        {"move", 3, false, "xPosition", "15", "15.0000", {10, 20, 0, 20}, 1},
        {"move up", 4, false, "YPOSITION", "5", "5.0000", {0, 10, 5, 25}, 1},
        {"same place", 3, false, "xPosition", "5", "5.0000", {0, 10, 0, 20}, 0},
        {"width locked", 1, true, "width", "20", "20.0000", {0, 20, -20, 20}, 1},
        {"width free", 4, false, "width", "5", "5.0000", {0, 5, 0, 20}, 1},
        {"height free", 4, false, "height", "10", "10.0000", {0, 10, 0, 10}, 1},
        {"width 0 is 1", 4, false, "width", "0", "1.0000", {0, 1, 0, 20}, 1},
        {"width text is 1", 4, false, "width", "abc", "1.0000", {0, 1, 0, 20}, 1},
        {"angle", 4, false, "rotateAngle", "90", "90.0000", {-20, 0, 0, 10}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LONG id = AddBox(0, 0, 10, 20, c.align);
        Entity(id)->put_LockScale(c.lockScale ? VARIANT_TRUE : VARIANT_FALSE);
        Select({id});
        Bind();
        EXPECT_EQ(Edit(c.code, c.value), S_OK);
        EXPECT_EQ(Row(c.code == std::string("YPOSITION") ? "yPosition" : c.code), c.row);  // written back as the row's own code
        const Box after = BoxOf(id);
        EXPECT_NEAR(after.xMin, c.after.xMin, 1e-9);
        EXPECT_NEAR(after.xMax, c.after.xMax, 1e-9);
        EXPECT_NEAR(after.yMin, c.after.yMin, 1e-9);
        EXPECT_NEAR(after.yMax, c.after.yMax, 1e-9);
        EXPECT_EQ(UndoAll(), c.steps);
        EXPECT_EQ(BoxOf(id), (Box{0, 10, 0, 20}));
        selection_->Clear();
    }
}

TEST_F(EditMapTest, TheCurrentAngleAgainWritesNothing) {
    Select({AddBox(0, 0, 10, 20)});
    Bind();
    const size_t before = bar_->calls.size();
    ASSERT_EQ(Edit("rotateAngle", "0"), S_OK);
    EXPECT_EQ(bar_->calls.size(), before);
    EXPECT_FALSE(CanUndo());
}

// Edits that would change what may not change: the row shows the current value again, the
// entity keeps its bound and nothing is recorded.
TEST_F(EditMapTest, RefusedEditsShowTheCurrentValue) {
    struct Refusal {
        const char* name;
        bool vertical;
        bool locked;
        const char* code;
        const char* value;
        const char* row;
    };
    const Refusal cases[] = {
        {"vertical line width", true, false, "width", "5", "0.0000"},
        {"locked width", false, true, "width", "20", "10.0000"},
        {"locked height", false, true, "height", "5", "20.0000"},
        {"locked angle", false, true, "rotateAngle", "45", "0.0000"},
        {"locked x", false, true, "xPosition", "50", "5.0000"},
        {"locked y", false, true, "yPosition", "50", "10.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IUxLayer* layer = c.locked ? locked_.Get() : open_.Get();
        const LONG id = c.vertical ? Add(Line({3, 0}, {3, 20}), layer) : AddBox(0, 0, 10, 20, 3, layer);
        Entity(id)->put_AlignPosition(3);
        const Box before = BoxOf(id);
        Select({id});
        Bind();
        EXPECT_EQ(Edit(c.code, c.value), S_OK);
        EXPECT_EQ(Row(c.code), c.row);
        EXPECT_EQ(BoxOf(id), before);
        EXPECT_FALSE(CanUndo());
    }
}

TEST_F(EditMapTest, ABasePointNameThatMatchesNoneIsTheCentre) {
    const LONG id = AddBox(0, 0, 10, 20, 1);
    Select({id});
    Bind();
    EXPECT_EQ(Row("xPosition"), "0.0000");
    ASSERT_EQ(Edit("BasePointPosition", "nowhere"), S_OK);
    short align = 0;
    Entity(id)->get_AlignPosition(&align);
    EXPECT_EQ(align, 3);
    EXPECT_EQ(Row("xPosition"), "5.0000");
    EXPECT_EQ(bar_->Codes("Common"), kBoxRows);
}

TEST_F(EditMapTest, AMoveEventRewritesOnlyThePositions) {
    const LONG id = AddBox(0, 0, 10, 20);
    Select({id});
    Bind();
    Entity(id)->Move(1, 2);
    Entity(id)->Scale(core_test::MakePoint(0, 0).Get(), 2, 2);
    ASSERT_EQ(Edit("", "", 3), S_OK);
    EXPECT_EQ(Row("xPosition"), "12.0000");
    EXPECT_EQ(Row("width"), "10.0000");
    ASSERT_EQ(Edit("", "", 2), S_OK);
    EXPECT_EQ(Row("width"), "20.0000");
    EXPECT_EQ(bar_->Codes("Common"), kBoxRows);
}

// ---- Multiple selection -------------------------------------------------------------------------

TEST_F(EditMapTest, SeveralEntitiesShowTheirBoundAndCount) {
    const LONG a = AddBox(0, 0, 10, 10), b = AddBox(20, 0, 30, 10), c = AddBox(0, 20, 10, 30);
    Select({a, b, c});
    Bind();
    EXPECT_EQ(bar_->pages, (Codes{"Common", "Group"}));
    EXPECT_EQ(bar_->Codes("Common"),
              (Codes{"", "xPosition", "yPosition", "width", "height", "lockscale", "", "BasePointPosition"}));
    EXPECT_EQ(Row("xPosition"), "15.0000");
    EXPECT_EQ(Row("width"), "30.0000");
    EXPECT_EQ(Row("count", "Group"), "3");
    ASSERT_EQ(Edit("count", "7"), S_OK);
    EXPECT_EQ(Row("count", "Group"), "3");
    EXPECT_EQ(BoxOf(a), (Box{0, 10, 0, 10}));

    ASSERT_EQ(Edit("xPosition", "20"), S_OK);
    EXPECT_EQ(BoxOf(b), (Box{25, 35, 0, 10}));
    EXPECT_EQ(UndoAll(), 1);
    EXPECT_EQ(BoxOf(b), (Box{20, 30, 0, 10}));

    // Lock on (the editor's own flag): both ways about the centre (15, 15), one step.
    ASSERT_EQ(Edit("width", "60"), S_OK);
    EXPECT_EQ(BoxOf(b), (Box{25, 45, -15, 5}));
    EXPECT_EQ(UndoAll(), 1);
    ASSERT_EQ(Edit("lockscale", "0"), S_OK);
    ASSERT_EQ(Edit("height", "15"), S_OK);
    EXPECT_EQ(BoxOf(c), (Box{0, 10, 17.5, 22.5}));
    EXPECT_EQ(UndoAll(), 1);
}

TEST_F(EditMapTest, TheSelectionsBasePointLastsIntoTheNextSelection) {
    const LONG a = AddBox(0, 0, 10, 10), b = AddBox(20, 0, 30, 10), c = AddBox(0, 20, 10, 30);
    Select({a, b});
    Bind();
    ASSERT_EQ(Edit("BasePointPosition", "Bottom right"), S_OK);
    EXPECT_EQ(Row("xPosition"), "30.0000");
    EXPECT_EQ(Row("count", "Group"), "2");
    Select({a, c});
    Bind();
    EXPECT_EQ(Row("xPosition"), "10.0000");
    EXPECT_EQ(Row("yPosition"), "0.0000");
    EXPECT_EQ(Row("BasePointPosition"), "Bottom right");
}

TEST_F(EditMapTest, ASelectionThatMayNotChangeShapeRefusesWidthAndHeight) {
    const LONG a = AddBox(0, 0, 10, 10), b = AddBox(20, 0, 30, 10);
    LONG text = -1;
    AddProbe(Line({0, 20}, {10, 30}), open_.Get(), &text)->kind = UxDbTextType;
    Select({a, b, text});
    Bind();
    EXPECT_EQ(bar_->Find("Common", "lockscale"), nullptr);
    for (const char* code : {"width", "height"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Edit(code, "60"), S_OK);
        EXPECT_EQ(Row(code), "30.0000");
        EXPECT_EQ(BoxOf(a), (Box{0, 10, 0, 10}));
        EXPECT_FALSE(CanUndo());
    }
}

TEST_F(EditMapTest, AFlatSelectionRefusesItsHeight) {
    const LONG a = Add(Line({0, 5}, {10, 5})), b = Add(Line({20, 5}, {30, 5}));
    Select({a, b});
    Bind();
    ASSERT_EQ(Edit("height", "4"), S_OK);
    EXPECT_EQ(Row("height"), "0.0000");
    EXPECT_EQ(BoxOf(a), (Box{0, 10, 5, 5}));
    EXPECT_FALSE(CanUndo());
}

// ---- Fill and array rows ------------------------------------------------------------------------

TEST_F(EditMapTest, FillAndArrayEditsRebuildOnlyWhenRowsComeOrGo) {
    const LONG id = AddBox(0, 0, 10, 20);
    const auto entity = Entity(id);
    entity->put_FillGap(0.5);
    Select({id});
    Bind();
    EXPECT_EQ(Row("FillMode"), "None");
    ASSERT_EQ(Edit("FillMode", "Single Fill"), S_OK);
    LONG mode = 0;
    entity->get_FillMode(&mode);
    EXPECT_EQ(mode, 1);
    const Codes filled = {"", "FillMode", "FillAngle", "FillGap", "OutEdge", "", "IsArray"};
    Codes codes = bar_->Codes("Common");
    EXPECT_EQ(Codes(codes.end() - 7, codes.end()), filled);

    ASSERT_EQ(Edit("FillGap", "0.00005"), S_OK);
    EXPECT_EQ(Row("FillGap"), "0.5000");
    double gap = 0;
    entity->get_FillGap(&gap);
    EXPECT_EQ(gap, 0.5);

    const size_t deletes = bar_->CountCalls("DeleteAllAttrib");
    ASSERT_EQ(Edit("FillMode", "Double Fill"), S_OK);
    EXPECT_EQ(bar_->CountCalls("DeleteAllAttrib"), deletes);

    ASSERT_EQ(Edit("IsArray", "1"), S_OK);
    codes = bar_->Codes("Common");
    EXPECT_EQ(Codes(codes.end() - 5, codes.end()), (Codes{"IsArray", "Column", "Row", "ColumnOffset", "RowOffset"}));
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common IsArray");

    ASSERT_EQ(Edit("Column", "0"), S_OK);
    LONG columns = 0;
    entity->get_Column(&columns);
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(Row("Column"), "1");
    EXPECT_FALSE(CanUndo());
}

// ---- Entities that edit themselves --------------------------------------------------------------

TEST_F(EditMapTest, AnEntityThatEditsItselfAloneIsHandedTheCalls) {
    LONG id = -1;
    const auto text = AddProbe<SelfEditingProbe>(Line({0, 0}, {10, 10}), open_.Get(), &id);
    Select({id});
    Bind();
    EXPECT_EQ(text->calls, (Codes{"SetRefApplication", "SetFoucs", "SetRefApplication", "SetFoucs", "UpdateData false"}));
    EXPECT_EQ(bar_->CountCalls("SetActivePage"), 0u);
    ASSERT_EQ(Edit("Text", "abc"), S_OK);
    EXPECT_EQ(text->calls.back(), "OnDataChange 0 Common Text abc");

    LONG other = -1;
    const auto second = AddProbe<SelfEditingProbe>(Line({20, 0}, {30, 10}), open_.Get(), &other);
    text->calls.clear();
    Select({id, other});
    Bind();
    EXPECT_EQ(bar_->pages, (Codes{"Common", "Group"}));
    // Only the rebinding's farewell reaches the entities of the new selection; no page is theirs.
    EXPECT_EQ(second->calls, (Codes{"SetRefApplication", "LostFocus"}));
}

// ---- Failures -----------------------------------------------------------------------------------

TEST_F(EditMapTest, AFailingBarCallComesBackWithItsDescription) {
    Select({AddBox(0, 0, 10, 20)});
    Bind();
    bar_->failAddString = E_OUTOFMEMORY;
    EXPECT_EQ(Edit("", "", 2), E_OUTOFMEMORY);
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    ASSERT_TRUE(info);
    com::Bstr description;
    info->GetDescription(description.Out());
    EXPECT_FALSE(description.Utf8().empty());
}

TEST_F(EditMapTest, NothingSelectedFillsNothingAndTakesNoEdit) {
    Bind();
    EXPECT_TRUE(bar_->pages.empty());
    EXPECT_EQ(Edit("xPosition", "5"), S_OK);
    EXPECT_TRUE(bar_->calls.empty());
}

}  // namespace
}  // namespace kestrix_test

// ---- Arcs ---------------------------------------------------------------------------------------

namespace kestrix_test {
namespace {

// What an arc is made of, read through the curve: centre, radii, ends.
struct ArcShape {
    XY centre, start, end;
    double major = 0, minor = 0;
    friend bool operator==(const ArcShape&, const ArcShape&) = default;
};

ArcShape ShapeOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    ArcShape shape;
    const auto curve = geometry.As<IUxGeCurve2d>();
    shape.start = Start(curve.Get());
    shape.end = End(curve.Get());
    com::ComPtr<IUxGePoint2d> centre;
    if (const auto arc = geometry.As<IUxGeCircArc2d>()) {
        arc->get_center(centre.Put());
        arc->get_radius(&shape.major);
    } else if (const auto ellipse = geometry.As<IUxGeEllipArc2d>()) {
        ellipse->get_center(centre.Put());
        ellipse->get_majorRadius(&shape.major);
        ellipse->get_minorRadius(&shape.minor);
    }
    if (centre) shape.centre = Read(centre.Get());
    return shape;
}

TEST_F(EditMapTest, TheSizeRowsFollowTheKindOfGeometry) {
    struct Case {
        const char* name;
        Curve curve;
        Codes sizeRows;
    };
    auto point = Make<IUxGeEntity2d>(CLSID_UxGePoint2d);
    const Case cases[] = {
        {"circle", Arc({50, 50}, 10, 0, 6.283185307179586), {"Radius"}},
        {"ellipse", Ellipse({50, 50}, 20, 10, 0, 3), {"majorRadius", "minorRadius"}},
        {"polyline", RectangleCurve(0, 0, 10, 20), {"width", "height", "lockscale", "rotateAngle"}},
    };
    auto sizeRowsOf = [this] {
        Codes codes = bar_->Codes("Common");
        const auto from = std::find(codes.begin(), codes.end(), "yPosition") + 1;
        return Codes(from, std::find(from, codes.end(), ""));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select({Add(c.curve)});
        Bind();
        EXPECT_EQ(sizeRowsOf(), c.sizeRows);
        EXPECT_EQ(bar_->Codes("Common").back(), "IsArray");
    }
    auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(point.Get());
    Select({AddEntity(entity.Get(), open_.Get())});
    Bind();
    EXPECT_EQ(sizeRowsOf(), Codes{});
}

TEST_F(EditMapTest, ARadiusEditKeepsTheRestOfTheArcAndIsOneUndoStep) {
    const LONG id = Add(Arc({50, 50}, 10, 0.5, 2.5));
    const ArcShape before = ShapeOf(Entity(id).Get());
    Select({id});
    Bind();
    EXPECT_EQ(Row("Radius"), "10.0000");
    ASSERT_EQ(Edit("Radius", "2.5"), S_OK);
    const ArcShape edited = ShapeOf(Entity(id).Get());
    EXPECT_EQ(edited.major, 2.5);
    EXPECT_EQ(edited.centre, before.centre);
    EXPECT_NEAR(edited.start.x, 50 + 2.5 * std::cos(0.5), 1e-12);
    ASSERT_TRUE(CanUndo());
    undo_->Undo();
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(ShapeOf(Entity(id).Get()), before);
    undo_->Redo();
    EXPECT_EQ(ShapeOf(Entity(id).Get()), edited);

    for (const char* typed : {"0", "-3", "abc"}) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(Edit("Radius", typed), S_OK);
        EXPECT_EQ(Row("Radius"), "1.0000");
        EXPECT_EQ(ShapeOf(Entity(id).Get()).major, 1.0);
    }
    while (CanUndo()) undo_->Undo();
    ASSERT_EQ(Edit("Radius", "10"), S_OK);
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditMapTest, AnEllipseKeepsItsCentreAxisAndAnglesThroughBothRadii) {
    const LONG id = Add(Ellipse({50, 50}, 20, 10, 0.25, 2, 0.5));
    const ArcShape before = ShapeOf(Entity(id).Get());
    Select({id});
    Bind();
    ASSERT_EQ(Edit("majorRadius", "5"), S_OK);
    ASSERT_EQ(Edit("minorRadius", "8"), S_OK);
    const ArcShape after = ShapeOf(Entity(id).Get());
    EXPECT_EQ(after.centre, before.centre);
    EXPECT_EQ(after.major, 5);  // smaller than the minor radius, kept as typed
    EXPECT_EQ(after.minor, 8);
    // The start point at parameter 0.25 on the rotated axes.
    EXPECT_NEAR(after.start.x, 50 + 5 * std::cos(0.25) * std::cos(0.5) - 8 * std::sin(0.25) * std::sin(0.5), 1e-9);
    EXPECT_EQ(UndoAll(), 2);
    EXPECT_EQ(ShapeOf(Entity(id).Get()), before);
}

TEST_F(EditMapTest, ARadiusOnALockedLayerStays) {
    const LONG id = Add(Arc({50, 50}, 10, 0, 3), locked_.Get());
    Select({id});
    Bind();
    ASSERT_EQ(Edit("Radius", "4"), S_OK);
    EXPECT_EQ(Row("Radius"), "10.0000");
    EXPECT_EQ(ShapeOf(Entity(id).Get()).major, 10);
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace kestrix_test

// ---- Group entities -----------------------------------------------------------------------------

namespace kestrix_test {
namespace {

TEST_F(EditMapTest, AGroupHasNoFillRowsAndIgnoresFillEdits) {
    auto group = Make<IUxDbGroup>(CLSID_UxDbGroup);
    group->SetRefMap(map_.Get());
    group->Add(AddBox(0, 0, 10, 10));
    group->Add(AddBox(20, 0, 30, 10));
    const auto entity = group.As<IUxDbEntity>();
    entity->put_AlignPosition(3);
    Select({AddEntity(entity.Get(), open_.Get())});
    Bind();
    EXPECT_EQ(bar_->Codes("Common"), (Codes{"", "output", "xPosition", "yPosition", "width", "height", "lockscale",
                                            "rotateAngle", "", "BasePointPosition", "", "IsArray"}));
    EXPECT_EQ(Row("width"), "30.0000");
    const size_t calls = bar_->calls.size();
    for (auto [code, value] : {std::pair{"FillMode", "Single Fill"}, {"FillAngle", "30"}, {"FillGap", "2"},
                               {"OutEdge", "1"}}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(Edit(code, value), S_OK);
    }
    LONG mode = -1;
    entity->get_FillMode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(bar_->calls.size(), calls);
    EXPECT_FALSE(CanUndo());

    ASSERT_EQ(Edit("IsArray", "1"), S_OK);
    const Codes codes = bar_->Codes("Common");
    EXPECT_EQ(Codes(codes.end() - 5, codes.end()), (Codes{"IsArray", "Column", "Row", "ColumnOffset", "RowOffset"}));
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common IsArray");
}

}  // namespace
}  // namespace kestrix_test
