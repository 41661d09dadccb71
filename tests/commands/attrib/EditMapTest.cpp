// The attribute editor against the real core: the rows it writes into a bar in memory for each
// kind of selection, and what each edit does to the drawing and its undo stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/attrib/EditMap.h"
#include "commands/draw/ShxExternObj.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/MultiGraphicsInterface.h"
#include "core/interfaces/TextEntityInterface.h"
#include "platform/com/ErrorInfo.h"
#include "platform/win/DataFolder.h"
#include "tests/commands/base/DrawingFixture.h"
#include "tests/commands/draw/shx/ShxTestFonts.h"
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
    // The calls in the order they arrive, so a test can compare the whole sequence and not merely
    // whether a call came.
    std::vector<std::string> calls;

    HRESULT SetRefApplication(IDispatch*) override { return Note("SetRefApplication"); }
    HRESULT SetFoucs(IUxAttribEditManager*) override { return Note("SetFoucs"); }
    HRESULT LostFocus() override { return Note("LostFocus"); }
    HRESULT UpdateData(VARIANT_BOOL save) override { return Note(save ? "UpdateData true" : "UpdateData false"); }
    // The event type goes first as a number, then page, code and value. A typed edit sent with
    // event 0 for the code Text reads "OnDataChange 0 Common Text abc".
    HRESULT OnDataChange(LONG type, BSTR page, BSTR code, BSTR value) override {
        return Note("OnDataChange " + std::to_string(type) + " " + com::BstrToUtf8(page) + " " + com::BstrToUtf8(code) +
                    " " + com::BstrToUtf8(value));
    }
    HRESULT SetActivePage(BSTR page) override { return Note("SetActivePage " + com::BstrToUtf8(page)); }

private:
    // Answers S_OK whatever came in, so the editor carries on and the sequence of calls isn't cut
    // short by the probe.
    HRESULT Note(std::string call) {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

// Joins a real editor to a bar that keeps its rows and calls in memory. A test selects entities,
// calls Bind to have the rows written, sends edits through Edit, and then reads the bar through
// Row and the drawing through the entities. The order matters: rows are filled from what is
// selected at the moment of binding, so a new selection needs a new Bind.
class EditMapTest : public DrawingFixture {
protected:
    // The base runs first because app_ belongs to it, and the editor is given that application
    // before a test can bind it.
    void SetUp() override {
        DrawingFixture::SetUp();
        ASSERT_EQ(editor_->SetRefApplication(app_.Get()), S_OK);
    }
    // The editor is let go while the base's application and drawing still stand, and only then are
    // those taken down.
    void TearDown() override {
        bar_->DeleteAllPage();  // the bar and the editor hold each other while bound
        editor_ = nullptr;
        DrawingFixture::TearDown();
    }

    // A rectangle entity of the core with its base point, on the layer.
    LONG AddBox(double x1, double y1, double x2, double y2, short align = 3, IUxLayer* layer = nullptr) {
        // Without a layer the box goes on the open one. The align number names the base point: the
        // edit cases below show 1 as the top left corner, 3 as the centre and 4 as the bottom left
        // corner.
        const LONG id = Add(RectangleCurve(x1, y1, x2, y2), layer ? layer : open_.Get());
        Entity(id)->put_AlignPosition(align);
        return id;
    }

    // The cast picks the one interface of the editor that the bar talks to. What the bar gets back
    // from the binding is not passed on, so a test that needs the editor's result calls the editor
    // directly.
    void Bind() { bar_->SetUxAttribObjectID(static_cast<IUxAttribEdit*>(editor_.Get())); }

    // Sends an edit as the bar would. The page is given as Common even for codes whose row stands
    // on another page, such as count or FontHeight. Event 0 is a typed value; the tests also send
    // 2, which fills the rows again, and 3, which rewrites the positions, both with empty code and
    // value.
    HRESULT Edit(const std::string& code, const std::string& value, LONG event = 0) {
        // The three strings are held in locals because the call gets bare pointers into them,
        // which must stay valid until it returns.
        const auto page = com::Bstr::FromUtf8("Common");
        const auto attribute = com::Bstr::FromUtf8(code);
        const auto text = com::Bstr::FromUtf8(value);
        return editor_->OnDataChange(event, page.Get(), attribute.Get(), text.Get());
    }

    // Reads what the bar holds now, which may lag behind the entity: a change made directly on an
    // entity shows here only after the editor has written the row again.
    std::string Row(const std::string& code, const std::string& page = "Common") { return bar_->Value(page, code); }

    // The steps on the undo stack, counted by undoing them all.
    int UndoAll() {
        // Counting has a side effect the tests rely on: afterwards the drawing stands as it did
        // before the edits. Adding entities through the fixture leaves no step, as the "same
        // place" case shows by counting 0.
        int steps = 0;
        // The limit of 10 ends the loop if the stack never runs empty, so a result of 10 means ten
        // or more.
        while (CanUndo() && steps < 10) {
            undo_->Undo();
            ++steps;
        }
        return steps;
    }

    // Both are made anew for each test, so a base point or scale lock kept in the editor can't
    // leak from one test into another.
    com::ComPtr<EditMap> editor_ = com::MakeObject<EditMap>();
    com::ComPtr<RecordingAttribBar> bar_ = com::MakeObject<RecordingAttribBar>();
};

// The rows of an unfilled entity with its array off. An empty code is a title row, which has a
// caption but nothing to edit. The detail rows of fill and array are missing here because they
// come only once those are switched on.
const Codes kBoxRows = {"",          "output",      "xPosition", "yPosition",         "width", "height",
                        "lockscale", "rotateAngle", "",          "BasePointPosition", "",      "FillMode",
                        "",          "IsArray"};

// Runs the same checks on a plain graphics entity and on a multi-graphics one with equal geometry,
// so both kinds must give the same page. The base point is the centre, so the positions are (0 +
// 10) / 2 = 5 and (0 + 20) / 2 = 10.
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
        // The page is made active after its rows are written, so this must be the last call of the
        // filling.
        EXPECT_EQ(bar_->calls.back(), "SetActivePage Common");
    }
}

// One edit of a 0..10 x 0..20 rectangle: the row it leaves, the bound after it, the undo steps.
struct EntityEditCase {
    const char* name;
    // The base point, which stays in place when the size or angle changes and which is the point
    // that a position edit places.
    short align;
    // With the lock on, a width edit scales the height by the same factor.
    bool lockScale;
    const char* code;
    const char* value;
    const char* row;
    Box after;
    // 0 for an edit that leaves the entity as it was: it must not put an empty step on the stack.
    int steps;
};

// Each case starts from a new box, and the boxes of earlier cases stay in the drawing unselected.
// The code YPOSITION in one case shows that codes are matched without regard to case.
TEST_F(EditMapTest, AnEditOfOneEntityChangesItAsOneUndoStep) {
    // Boxes are xMin, xMax, yMin, yMax. With the width locked, 10 to 20 is a factor of 2 about the
    // top left corner (0, 20), so y runs from 20 - 2 * 20 = -20 to 20. Turning by 90 degrees about
    // (0, 0) takes the corner (10, 20) to (-20, 10), hence x from -20 to 0 and y from 0 to 10. A
    // width of 0 or one that is no number is taken as 1.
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
        // The std::string on one side makes this a comparison of the text; two bare char pointers
        // would be compared by address.
        EXPECT_EQ(Row(c.code == std::string("YPOSITION") ? "yPosition" : c.code),
                  c.row);  // written back as the row's own code
        const Box after = BoxOf(id);
        EXPECT_NEAR(after.xMin, c.after.xMin, 1e-9);
        EXPECT_NEAR(after.xMax, c.after.xMax, 1e-9);
        EXPECT_NEAR(after.yMin, c.after.yMin, 1e-9);
        EXPECT_NEAR(after.yMax, c.after.yMax, 1e-9);
        // Besides counting, this takes the edit back, which the next check needs.
        EXPECT_EQ(UndoAll(), c.steps);
        // Compared without a tolerance, unlike the edited bound: undo has to bring back the very
        // values from before the edit and not work them out by an inverse scale or turn.
        EXPECT_EQ(BoxOf(id), (Box{0, 10, 0, 20}));
        selection_->Clear();
    }
}

// A new box stands at angle 0, so typing 0 asks for no turn. The row isn't even written back, in
// contrast to a refused edit, which rewrites the row with the stored value.
TEST_F(EditMapTest, TheCurrentAngleAgainWritesNothing) {
    Select({AddBox(0, 0, 10, 20)});
    Bind();
    const size_t before = bar_->calls.size();
    ASSERT_EQ(Edit("rotateAngle", "0"), S_OK);
    EXPECT_EQ(bar_->calls.size(), before);
    EXPECT_FALSE(CanUndo());
}

// Edits that would change what may not change: the row shows the current value again, the
// entity keeps its bound and nothing is recorded. A width refused for the shape of the selection
// (here a locked object) also fails, with words for the bar to show.
TEST_F(EditMapTest, RefusedEditsShowTheCurrentValue) {
    struct Refusal {
        const char* name;
        bool vertical;
        bool locked;
        const char* code;
        const char* value;
        const char* row;
        // Left at S_OK where the refusal is silent and the row alone tells the user; of these
        // cases only the locked width fails.
        HRESULT result = S_OK;
    };
    // The line from (3, 0) to (3, 20) is 0 wide, and no factor takes 0 to 5, so its width can't be
    // edited even on an open layer. The locked positions fall back to the centre of the box, 5 and
    // 10.
    const Refusal cases[] = {
        {"vertical line width", true, false, "width", "5", "0.0000"},
        {"locked width", false, true, "width", "20", "10.0000", E_INVALIDARG},
        {"locked height", false, true, "height", "5", "20.0000"},
        {"locked angle", false, true, "rotateAngle", "45", "0.0000"},
        {"locked x", false, true, "xPosition", "50", "5.0000"},
        {"locked y", false, true, "yPosition", "50", "10.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IUxLayer* layer = c.locked ? locked_.Get() : open_.Get();
        const LONG id = c.vertical ? Add(Line({3, 0}, {3, 20}), layer) : AddBox(0, 0, 10, 20, 3, layer);
        // Needed for the line, which is added without a base point; for the box it repeats what
        // AddBox has set.
        Entity(id)->put_AlignPosition(3);
        const Box before = BoxOf(id);
        Select({id});
        Bind();
        EXPECT_EQ(Edit(c.code, c.value), c.result);
        // Takes away the words that a refused width leaves behind, so they don't linger into the
        // next case.
        com::TakeErrorDescription();
        EXPECT_EQ(Row(c.code), c.row);
        EXPECT_EQ(BoxOf(id), before);
        EXPECT_FALSE(CanUndo());
    }
}

// The box starts with its top left corner as base point, so x first reads 0. After the unknown
// name the stored number is 3 and x reads 5: the position rows follow the base point although the
// box hasn't moved.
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

// The move puts the box at 1..11 x 2..22, and doubling about the origin gives 2..22 x 4..44. The
// centre is then at x = 12 and the width is 20. Event 3 brings the new x but leaves the old width
// of 10 in its row; event 2 then fills the rows afresh and shows 20.
TEST_F(EditMapTest, AMoveEventRewritesOnlyThePositions) {
    const LONG id = AddBox(0, 0, 10, 20);
    Select({id});
    Bind();
    // Changed on the entity itself and not through the editor, so the rows stay out of date until
    // an event is sent.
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
    // The three boxes together span 0..30 both ways, so the centre is (15, 15). No single box has
    // that centre or that width, which shows that the rows describe the selection as a whole.
    const LONG a = AddBox(0, 0, 10, 10), b = AddBox(20, 0, 30, 10), c = AddBox(0, 20, 10, 30);
    Select({a, b, c});
    Bind();
    EXPECT_EQ(bar_->pages, (Codes{"Common", "Group"}));
    EXPECT_EQ(bar_->Codes("Common"),
              (Codes{"", "xPosition", "yPosition", "width", "height", "lockscale", "", "BasePointPosition"}));
    EXPECT_EQ(Row("xPosition"), "15.0000");
    EXPECT_EQ(Row("width"), "30.0000");
    EXPECT_EQ(Row("count", "Group"), "3");
    // The count is for display: the edit is taken without an error, but the row and the boxes stay
    // as they are.
    ASSERT_EQ(Edit("count", "7"), S_OK);
    EXPECT_EQ(Row("count", "Group"), "3");
    EXPECT_EQ(BoxOf(a), (Box{0, 10, 0, 10}));

    ASSERT_EQ(Edit("xPosition", "20"), S_OK);
    // The centre goes from x = 15 to 20, so each box moves by 5 and b goes from 20..30 to 25..35.
    EXPECT_EQ(BoxOf(b), (Box{25, 35, 0, 10}));
    EXPECT_EQ(UndoAll(), 1);
    EXPECT_EQ(BoxOf(b), (Box{20, 30, 0, 10}));

    // Lock on (the editor's own flag): both ways about the centre (15, 15), one step.
    ASSERT_EQ(Edit("width", "60"), S_OK);
    // From 30 to 60 is a factor of 2. For b, x becomes 15 + 2 * 5 = 25 to 15 + 2 * 15 = 45, and y
    // becomes 15 - 2 * 15 = -15 to 15 - 2 * 5 = 5.
    EXPECT_EQ(BoxOf(b), (Box{25, 45, -15, 5}));
    EXPECT_EQ(UndoAll(), 1);
    ASSERT_EQ(Edit("lockscale", "0"), S_OK);
    ASSERT_EQ(Edit("height", "15"), S_OK);
    // With the lock off, 30 to 15 halves the height alone: y of c goes from 20..30 to 17.5..22.5
    // about 15, and x stays at 0..10.
    EXPECT_EQ(BoxOf(c), (Box{0, 10, 17.5, 22.5}));
    EXPECT_EQ(UndoAll(), 1);
}

// With several entities selected the base point is held by the editor and not by an entity. For a
// and b the bottom right corner is (30, 0); for a and c, which span 0..10 x 0..30, the same choice
// gives (10, 0).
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

// A selection that may not change shape freely (a text among boxes, or a contour with an arc on its
// own) refuses its width, keeps it and says why; its height is scaled all the same.
TEST_F(EditMapTest, ASelectionThatMayNotChangeShapeRefusesOnlyItsWidthAndSaysWhy) {
    const struct {
        const char* name;
        bool several;
        const char* code;
        HRESULT result;
        // What the row shows afterwards: the old width if refused, or the typed 60 with four
        // decimals.
        const char* row;
        bool changed;
    } cases[] = {
        {"several, width", true, "width", E_INVALIDARG, "30.0000", false},
        {"several, height", true, "height", S_OK, "60.0000", true},
        {"one contour with an arc, width", false, "width", E_INVALIDARG, "15.0000", false},
        {"one contour with an arc, height", false, "height", S_OK, "60.0000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LONG measured = -1;
        if (c.several) {
            const LONG a = AddBox(0, 0, 10, 10), b = AddBox(20, 0, 30, 10);
            LONG text = -1;
            // A probe that merely reports the type of a text. That is enough to make the selection
            // refuse its width, and its line up to (10, 30) makes the selection 30 high.
            AddProbe(Line({0, 20}, {10, 30}), open_.Get(), &text)->kind = UxDbTextType;
            Select({a, b, text});
            // One box stands for the selection: scaling by a factor other than 1 changes its
            // bound, so an unchanged bound means that nothing was scaled.
            measured = a;
        } else {
            // A quarter turn in radians. The arc from minus to plus a quarter turn about (10, 5)
            // is a half circle from (10, 0) to (10, 10) that bulges out to x = 15, which is why
            // the contour's width row reads 15.
            const double quarter = 1.5707963267948966;
            measured = Add(Composite({Line({0, 0}, {10, 0}), Arc({10, 5}, 5, -quarter, quarter),
                                      Line({10, 10}, {0, 10}), Line({0, 10}, {0, 0})})
                               .As<IUxGeCurve2d>());
            Select({measured});
        }
        Bind();
        const Box before = BoxOf(measured);
        // Clears words left from earlier, so that what is read after the edit can only come from
        // that edit.
        com::TakeErrorDescription();
        EXPECT_EQ(Edit(c.code, "60"), c.result);
        const std::string words = com::TakeErrorDescription();
        EXPECT_EQ(Row(c.code), c.row);
        EXPECT_EQ(!(BoxOf(measured) == before), c.changed);
        EXPECT_EQ(CanUndo(), c.changed);
        if (c.changed) {
            EXPECT_TRUE(words.empty()) << words;
            // Empties the undo stack again, since a later case checks that nothing can be undone.
            UndoAll();
        } else {
            EXPECT_NE(words.find("The width can't change on its own"), std::string::npos) << words;
        }
    }
}

// Both lines lie at y = 5, so the height is 0 and no factor reaches 4. Unlike a width refused for
// the shape of the selection, this is no error: the row goes back to 0.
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
    // Gives the gap a known value, so the refused gap below has something definite to fall back
    // to.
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
    // Only the last seven rows are compared; those before them are the usual rows of a box,
    // checked elsewhere.
    EXPECT_EQ(Codes(codes.end() - 7, codes.end()), filled);

    ASSERT_EQ(Edit("FillGap", "0.00005"), S_OK);
    // The gap typed is too small to be taken, so the row returns to the stored 0.5 and the entity
    // keeps it.
    EXPECT_EQ(Row("FillGap"), "0.5000");
    double gap = 0;
    entity->get_FillGap(&gap);
    EXPECT_EQ(gap, 0.5);

    // Single and double fill need the same detail rows, so going from one to the other must not
    // clear the page. The count is taken first because switching the fill on may already have
    // rebuilt it.
    const size_t deletes = bar_->CountCalls("DeleteAllAttrib");
    ASSERT_EQ(Edit("FillMode", "Double Fill"), S_OK);
    EXPECT_EQ(bar_->CountCalls("DeleteAllAttrib"), deletes);

    ASSERT_EQ(Edit("IsArray", "1"), S_OK);
    codes = bar_->Codes("Common");
    EXPECT_EQ(Codes(codes.end() - 5, codes.end()), (Codes{"IsArray", "Column", "Row", "ColumnOffset", "RowOffset"}));
    // A rebuild takes the rows away and writes new ones, so the editor puts the user back on the
    // row just edited as its last step.
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common IsArray");

    ASSERT_EQ(Edit("Column", "0"), S_OK);
    LONG columns = 0;
    entity->get_Column(&columns);
    // A count below 1 is raised to 1, in the entity as well as in the row.
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(Row("Column"), "1");
    // This covers the whole test: fill and array edits change the entity without leaving an undo
    // step.
    EXPECT_FALSE(CanUndo());
}

// A count, or switching an array on, that takes the drawing past the bound of copies (with what the
// drawing's other arrays make) is refused with the reason, and the row shows the stored count.
TEST_F(EditMapTest, ArrayCountsPastTheBoundOfCopiesAreRefusedWithTheReason) {
    const auto other = Entity(Add(Line({0, 20}, {10, 20})));
    other->put_IsArray(VARIANT_TRUE);
    other->put_Row(1000);
    other->put_Column(500);  // 500,000 copies
    const LONG id = Add(Line({0, 0}, {10, 0}));
    const auto entity = Entity(id);
    // Set on the entity directly, past the editor's check, and while its array is still off. That
    // makes 1000 * 600 = 600,000 copies the moment it is switched on, and 1,100,000 with the other
    // array.
    entity->put_Row(1000);
    entity->put_Column(600);
    Select({id});
    Bind();
    com::TakeErrorDescription();
    EXPECT_EQ(Edit("IsArray", "1"), E_INVALIDARG);  // 600,000 more
    // Neither object alone is past the bound: the refusal says that the arrays together are.
    EXPECT_NE(com::TakeErrorDescription().find("the most it may: its arrays together."), std::string::npos);
    VARIANT_BOOL isArray = VARIANT_TRUE;
    entity->get_IsArray(&isArray);
    EXPECT_EQ(isArray, VARIANT_FALSE);
    // One column makes 1000 copies, 501,000 in all, so the array can now be switched on.
    entity->put_Column(1);
    ASSERT_EQ(Edit("IsArray", "1"), S_OK);
    EXPECT_EQ(Edit("Column", "501"), E_INVALIDARG);  // 1,001,000 with the other's
    EXPECT_NE(com::TakeErrorDescription().find("more than 1,000,000 copies"), std::string::npos);
    EXPECT_EQ(Row("Column"), "1");
    // 1000 * 500 with the other's 500,000 is exactly 1,000,000 and is taken: the bound itself is
    // allowed, and only more than that is refused.
    EXPECT_EQ(Edit("Column", "500"), S_OK);
    LONG columns = 0;
    entity->get_Column(&columns);
    EXPECT_EQ(columns, 500);
}

// ---- Entities that edit themselves --------------------------------------------------------------

TEST_F(EditMapTest, AnEntityThatEditsItselfAloneIsHandedTheCalls) {
    LONG id = -1;
    const auto text = AddProbe<SelfEditingProbe>(Line({0, 0}, {10, 10}), open_.Get(), &id);
    Select({id});
    Bind();
    // The application and the focus are handed to the entity twice before its rows are asked for.
    // The exact sequence is fixed here, so a change in how the editor passes on the bar's calls
    // shows up.
    EXPECT_EQ(text->calls,
              (Codes{"SetRefApplication", "SetFoucs", "SetRefApplication", "SetFoucs", "UpdateData false"}));
    // The pages are the entity's own business, so the editor makes none active by itself.
    EXPECT_EQ(bar_->CountCalls("SetActivePage"), 0u);
    ASSERT_EQ(Edit("Text", "abc"), S_OK);
    // The edit arrives as it was sent, with type, page, code and value unchanged.
    EXPECT_EQ(text->calls.back(), "OnDataChange 0 Common Text abc");

    LONG other = -1;
    const auto second = AddProbe<SelfEditingProbe>(Line({20, 0}, {30, 10}), open_.Get(), &other);
    // Drops the calls of the first binding, so they don't mix with those that the new selection
    // brings.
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
    // Set after the binding, so that the first filling succeeds and the failure hits the refill
    // asked for below by event 2.
    bar_->failAddString = E_OUTOFMEMORY;
    EXPECT_EQ(Edit("", "", 2), E_OUTOFMEMORY);
    com::ComPtr<IErrorInfo> info;
    // S_OK means that an error object was waiting. Fetching it also takes it off the thread, so it
    // can be read once.
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    ASSERT_TRUE(info);
    com::Bstr description;
    info->GetDescription(description.Out());
    EXPECT_FALSE(description.Utf8().empty());
}

// With an empty selection the edit is answered with S_OK and dropped; no row is written, not even
// one that puts a value back.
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
    // A circular arc fills in major alone and leaves minor at 0.
    double major = 0, minor = 0;
    // Compares exactly, so the undo checks ask for the same numbers again and not merely for close
    // ones.
    friend bool operator==(const ArcShape&, const ArcShape&) = default;
};

// As gives an empty pointer when the geometry doesn't offer the interface, so the circular arc is
// tried first and the ellipse after it. The geometry must be a curve, since its ends are read
// before its kind is known.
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
    // Geometry that is neither kind of arc has no centre to read, and the shape then keeps its
    // default centre.
    if (centre) shape.centre = Read(centre.Get());
    return shape;
}

TEST_F(EditMapTest, TheSizeRowsFollowTheKindOfGeometry) {
    struct Case {
        const char* name;
        Curve curve;
        Codes sizeRows;
    };
    // Kept apart from the cases because a point is no curve and can't be added as one; it is
    // wrapped in a graphics entity below.
    auto point = Make<IUxGeEntity2d>(CLSID_UxGePoint2d);
    const Case cases[] = {
        {"circle", Arc({50, 50}, 10, 0, 6.283185307179586), {"Radius"}},
        {"ellipse", Ellipse({50, 50}, 20, 10, 0, 3), {"majorRadius", "minorRadius"}},
        {"polyline", RectangleCurve(0, 0, 10, 20), {"width", "height", "lockscale", "rotateAngle"}},
    };
    // Cuts out the rows between yPosition and the next title row, which has an empty code. That
    // stretch is the part of the page that depends on the geometry.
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
    // A point has no size, so the title of the next group follows yPosition directly.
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
    // The start angle of 0.5 is kept, so the start point slides along its ray towards the centre:
    // 50 + 2.5 * cos(0.5).
    EXPECT_NEAR(edited.start.x, 50 + 2.5 * std::cos(0.5), 1e-12);
    ASSERT_TRUE(CanUndo());
    undo_->Undo();
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(ShapeOf(Entity(id).Get()), before);
    undo_->Redo();
    // Redo must give exactly the edited arc, not one worked out anew with other rounding.
    EXPECT_EQ(ShapeOf(Entity(id).Get()), edited);

    // A radius that isn't positive or isn't a number becomes 1. From the second value on the arc
    // already has radius 1, yet the row must still say 1.0000 and not what was typed.
    for (const char* typed : {"0", "-3", "abc"}) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(Edit("Radius", typed), S_OK);
        EXPECT_EQ(Row("Radius"), "1.0000");
        EXPECT_EQ(ShapeOf(Entity(id).Get()).major, 1.0);
    }
    while (CanUndo()) undo_->Undo();
    // The undo steps have brought the radius back to 10, so typing 10 changes nothing and must
    // leave no step.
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
    // The two radii are not swapped or reordered, so the one called major may end up as the
    // smaller.
    EXPECT_EQ(after.major, 5);  // smaller than the minor radius, kept as typed
    EXPECT_EQ(after.minor, 8);
    // The start point at parameter 0.25 on the rotated axes.
    EXPECT_NEAR(after.start.x, 50 + 5 * std::cos(0.25) * std::cos(0.5) - 8 * std::sin(0.25) * std::sin(0.5), 1e-9);
    // Each radius is a step of its own, so one undo takes back one typed value.
    EXPECT_EQ(UndoAll(), 2);
    EXPECT_EQ(ShapeOf(Entity(id).Get()), before);
}

// Unlike a width on a locked layer, the radius is refused without an error: the result is S_OK and
// the row goes back to 10.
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
    // The map is set before the members are added, because members are given by their id in the
    // drawing.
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
    // Fill edits on a group must be ignored entirely, so even a row written back would count as a
    // failure here.
    const size_t calls = bar_->calls.size();
    for (auto [code, value] :
         {std::pair{"FillMode", "Single Fill"}, {"FillAngle", "30"}, {"FillGap", "2"}, {"OutEdge", "1"}}) {
        SCOPED_TRACE(code);
        ASSERT_EQ(Edit(code, value), S_OK);
    }
    LONG mode = -1;
    entity->get_FillMode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(bar_->calls.size(), calls);
    EXPECT_FALSE(CanUndo());

    // The array rows still work for a group; only the fill is left out.
    ASSERT_EQ(Edit("IsArray", "1"), S_OK);
    const Codes codes = bar_->Codes("Common");
    EXPECT_EQ(Codes(codes.end() - 5, codes.end()), (Codes{"IsArray", "Column", "Row", "ColumnOffset", "RowOffset"}));
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common IsArray");
}

}  // namespace
}  // namespace kestrix_test

// ---- Text entities ------------------------------------------------------------------------------

namespace kestrix_test {
namespace {

// The fixture fonts, one glyph each: "small" a small font, "big" and "bigtoo" big fonts.
const std::vector<shx_test::TestShape> kSmallShape = {{0x41, {0x14}}};
// The code 0xB0A1 is the two-byte character that the TrueType test expects to see as U+554A on the
// page.
const std::vector<shx_test::TestShape> kBigShape = {{0xB0A1, {0x14, 0x10}}};

std::string Folded(std::string text) {
    // The detour through unsigned char is needed because tolower is undefined for negative values,
    // which bytes beyond ASCII would be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Every family name fontconfig prints for the installed fonts, each once without regard to case.
Codes FontconfigFamilies() {
    // The pointer closes the pipe with pclose on every way out; for an empty pointer the deleter
    // isn't called.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("fc-list : family", "r"), pclose);
    if (!pipe) return {};
    std::set<std::string> seen;
    Codes names;
    char line[4096];
    // A line may hold several names of one family, separated by commas. fgets keeps the line end,
    // which is cut off below before the line is split.
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::stringstream parts(std::string(line, std::strcspn(line, "\n")));
        for (std::string name; std::getline(parts, name, ',');)
            if (!name.empty() && seen.insert(Folded(name)).second) names.push_back(name);
    }
    return names;
}

// Folds and sorts a copy, so two lists match whatever their order and case. Duplicates remain and
// would still make them differ.
Codes SortedFolded(Codes names) {
    for (auto& name : names) name = Folded(name);
    std::sort(names.begin(), names.end());
    return names;
}

// A style that is neither of the two font kinds.
class PlainTextStyle : public com::Object<com::NoModule, IUxTextStyle> {
public:
    // The getters answer with plausible values, so when the page fails it is for the kind of style
    // and not for a failing call.
    HRESULT get_FontHeight(double* pVal) override { return Give(pVal, 10.0); }
    HRESULT put_FontHeight(double) override { return S_OK; }
    HRESULT get_FontSpace(double* pVal) override { return Give(pVal, 1.0); }
    HRESULT put_FontSpace(double) override { return S_OK; }
    HRESULT get_VerAlign(LONG* pVal) override { return Give(pVal, LONG{0}); }
    HRESULT put_VerAlign(LONG) override { return S_OK; }
    HRESULT get_TextStyleCode(LONG* pVal) override { return Give(pVal, LONG{0}); }
    HRESULT put_TextStyleCode(LONG) override { return S_OK; }
    HRESULT get_TextStyleName(BSTR* pVal) override { return Give(pVal, com::AllocBstrFromUtf8("plain")); }
    HRESULT put_TextStyleName(BSTR) override { return S_OK; }

private:
    template <class T, class V>
    static HRESULT Give(T* out, V value) {
        // The usual COM check: without a place for the result the call fails and writes nothing.
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

class EditMapTextTest : public EditMapTest {
protected:
    void SetUp() override {
        EditMapTest::SetUp();
        // The folder and the fonts are on disk before the service is made and given to the
        // application.
        std::filesystem::create_directories(ShxFolder());
        WriteFont("small", kestrix::ShxFontKind::Shapes, kSmallShape);
        WriteFont("big", kestrix::ShxFontKind::BigFont, kBigShape);
        WriteFont("bigtoo", kestrix::ShxFontKind::BigFont, kBigShape);
        // Not a font: the service does not recognise it.
        shx_test::WriteBytes(ShxFolder() / "broken.shx", {0x41, 0x42});
        SetShxService(com::MakeObject<kestrix::ShxExternObj>().As<IUxExternObj>().Get());
    }

    static std::filesystem::path ShxFolder() { return win::DataFolder() / "shx"; }
    static void WriteFont(const std::string& title, kestrix::ShxFontKind kind,
                          const std::vector<shx_test::TestShape>& shapes) {
        shx_test::WriteBytes(ShxFolder() / (title + ".shx"), shx_test::FontFileBytes(kind, shapes, {}));
    }
    // Passing nullptr takes the service away again. The assertions inside leave only this helper
    // when they fail; the calling test goes on.
    void SetShxService(IUxExternObj* service) {
        com::ComPtr<ISystemEnvironment> environment;
        ASSERT_EQ(app_->GetSystemEnvironment(environment.Put()), S_OK);
        ASSERT_EQ(environment->put_ExternShxCalObj(service), S_OK);
    }

    static com::ComPtr<IUxTextStyle> TrueTypeStyle(double height, double space) {
        auto style = Make<IUxTrueTypeTextStyle>(CLSID_UxTrueTypeTextStyle);
        style->put_FontName(com::Bstr(u"DejaVu Sans"));
        style.As<IUxTextStyle>()->put_FontHeight(height);
        style.As<IUxTextStyle>()->put_FontSpace(space);
        return style.As<IUxTextStyle>();
    }
    static com::ComPtr<IUxTextStyle> ShxStyle() {
        auto style = Make<IUxShxTextStyle>(CLSID_UxShxTextStyle);
        // Font names are given without the .shx ending, which is also how the lists on the page
        // show them.
        style->SetShxFontName(com::Bstr(u"small"), com::Bstr(u"big"));
        style.As<IUxTextStyle>()->put_FontHeight(5);
        return style.As<IUxTextStyle>();
    }

    // A text of the codes at (10, 10), every character in the style (the first one's own when
    // given), selected.
    LONG AddText(const std::vector<LONG>& codes, const com::ComPtr<IUxTextStyle>& style,
                 const com::ComPtr<IUxTextStyle>& first = nullptr) {
        auto text = Make<IUxDbText>(CLSID_UxDbText);
        for (size_t k = 0; k < codes.size(); ++k) {
            auto item = Make<IUxCharItem>(CLSID_UxCharItem);
            item->put_CharItem(codes[k]);
            // The first character matters most here, because the page takes its font rows from
            // that character's style.
            item->put_TextStyle(k == 0 && first ? first.Get() : style.Get());
            text->Add(item.Get());
        }
        const auto entity = text.As<IUxDbEntity>();
        entity->put_Geometry(Point({10, 10}).As<IUxGeEntity2d>().Get());
        entity->put_AlignPosition(3);
        const LONG id = AddEntity(entity.Get(), open_.Get());
        Select({id});
        return id;
    }

    // The pointer leads into the bar's own rows, so look the row up anew after a refill and don't
    // keep the result.
    const testing_support::RecordingAttribBar::Row* InfoRow(const std::string& code) {
        return bar_->Find("TextInfo", code);
    }
};

// The rows of a box without lockscale. They stay the same when a fill is on: a text shows its fill
// mode but no angle, gap or edge rows.
const Codes kTextCommonRows = {
    "", "output",   "xPosition", "yPosition", "width", "height", "rotateAngle", "", "BasePointPosition",
    "", "FillMode", "",          "IsArray"};

TEST_F(EditMapTextTest, ATrueTypeTextShowsItsTextAndTheInstalledFamilies) {
    const LONG id = AddText({0xB0A1, 'A', 'b'}, TrueTypeStyle(8, 1.5),
                            TrueTypeStyle(12.5, 0.25));  // the first character's style shows
    Entity(id)->put_FillMode(2);
    Bind();
    EXPECT_EQ(bar_->pages, (Codes{"Common", "TextInfo"}));
    EXPECT_EQ(bar_->Codes("Common"), kTextCommonRows);
    EXPECT_EQ(Row("FillMode"), "Double Fill");
    EXPECT_EQ(bar_->Codes("TextInfo"),
              (Codes{"", "TextContext", "", "FontType", "FontName", "FontHeight", "FontSpace"}));
    EXPECT_EQ(Row("TextContext", "TextInfo"),
              "\u554A"
              "Ab");
    EXPECT_EQ(Row("FontType", "TextInfo"), "TrueType");
    EXPECT_EQ(Row("FontName", "TextInfo"), "DejaVu Sans");
    // 12.5 and 0.25 belong to the first character; the other two characters have 8 and 1.5, which
    // appear nowhere.
    EXPECT_EQ(Row("FontHeight", "TextInfo"), "12.5000");
    EXPECT_EQ(Row("FontSpace", "TextInfo"), "0.2500");
    // A copy, so it outlives the refill below and can be compared with the new list.
    const Codes families = InfoRow("FontName")->items;
    const Codes printed = FontconfigFamilies();
    // Without installed fonts both lists would be empty and the comparison would pass without
    // having tested anything.
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(SortedFolded(families), SortedFolded(printed));

    // Filled again: the list already holds every family.
    ASSERT_EQ(Edit("", "", 2), S_OK);
    EXPECT_EQ(InfoRow("FontName")->items, families);
    // Starts with a family already in the list under another case. It must count as present, so
    // the list grows to the usual size and the spelling "DejaVu Sans" isn't added beside it.
    Codes list = {"dejavu sans"};
    EditMap::ListTrueTypeFonts(list);
    EXPECT_EQ(list.size(), families.size());
    EXPECT_EQ(std::count(list.begin(), list.end(), "DejaVu Sans"), 0);
}

TEST_F(EditMapTextTest, AnShxTextShowsBothShxListsAsTheFolderHoldsThem) {
    AddText({'A', 0xB0A1}, ShxStyle());
    Bind();
    EXPECT_EQ(bar_->Codes("TextInfo"),
              (Codes{"", "TextContext", "", "FontType", "SmallFontName", "BigFontName", "FontHeight", "FontSpace"}));
    EXPECT_EQ(Row("FontType", "TextInfo"), "SHX");
    // The data folder's fonts, and the default font beside the program.
    EXPECT_EQ(InfoRow("SmallFontName")->items, (Codes{"small", "txt"}));
    EXPECT_EQ(InfoRow("BigFontName")->items, (Codes{"big", "bigtoo"}));
    EXPECT_EQ(Row("SmallFontName", "TextInfo"), "small");
    EXPECT_EQ(Row("BigFontName", "TextInfo"), "big");
    EXPECT_EQ(Row("FontHeight", "TextInfo"), "5.0000");

    // The lists are read from the folder at each filling, so a font removed while the page is open
    // disappears with the next refill.
    std::filesystem::remove(ShxFolder() / "bigtoo.shx");
    ASSERT_EQ(Edit("", "", 2), S_OK);
    EXPECT_EQ(InfoRow("BigFontName")->items, Codes{"big"});

    // Without a service there is nothing to list, but the rows still show the names that the
    // text's style holds.
    SetShxService(nullptr);
    ASSERT_EQ(Edit("", "", 2), S_OK);
    EXPECT_EQ(InfoRow("SmallFontName")->items, Codes{});
    EXPECT_EQ(InfoRow("BigFontName")->items, Codes{});
    EXPECT_EQ(Row("SmallFontName", "TextInfo"), "small");
}

// The font rows come from the first character's style, so without characters the page ends after
// its first title row, which has an empty code.
TEST_F(EditMapTextTest, ATextWithoutCharactersShowsTheInfoTitleOnly) {
    AddText({}, ShxStyle());
    Bind();
    EXPECT_EQ(bar_->Codes("TextInfo"), Codes{""});
    EXPECT_EQ(bar_->rows.back().caption, "Text content");
}

TEST_F(EditMapTextTest, AStyleOfNeitherKindEndsTheInfoPageAfterTheFontTypeWithAnError) {
    AddText({'A'}, ShxStyle(), com::MakeObject<PlainTextStyle>().As<IUxTextStyle>());
    // The editor is driven directly and not through Bind, because Bind drops the result that is
    // checked next.
    ASSERT_EQ(editor_->SetFoucs(bar_->DefaultInterface()), S_OK);
    EXPECT_EQ(editor_->UpdateData(VARIANT_FALSE), E_POINTER);
    com::ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
    ASSERT_TRUE(info);
    // The Common page is complete although the call failed: it is filled before the info page, and
    // what was written stays.
    EXPECT_EQ(bar_->Codes("Common"), kTextCommonRows);
    EXPECT_EQ(bar_->Codes("TextInfo"), (Codes{"", "TextContext", "", "FontType"}));
    // The font type is written before the style turns out to lack the SHX interface too, so the
    // row reads SHX for a style that isn't one.
    EXPECT_EQ(Row("FontType", "TextInfo"), "SHX");
}

// Rows the text shows but does not take: nothing changes, nothing is written back or recorded.
TEST_F(EditMapTextTest, SizeFillDetailAndInfoEditsChangeNothing) {
    const LONG id = AddText({'A', 'B'}, ShxStyle());
    // A fill is on, so the fill detail edits below would have something to change if a text took
    // them.
    Entity(id)->put_FillMode(1);
    Bind();
    const Box before = BoxOf(id);
    // The count of calls is compared once at the end, so a row written back by any of the twelve
    // edits would show.
    const size_t calls = bar_->calls.size();
    const std::pair<const char*, const char*> edits[] = {
        {"width", "50"},        {"height", "50"},         {"lockscale", "1"},
        {"FillAngle", "30"},    {"FillGap", "2"},         {"OutEdge", "1"},
        {"TextContext", "xyz"}, {"FontType", "TrueType"}, {"FontName", "Nimbus Sans"},
        {"SmallFontName", "x"}, {"FontHeight", "99"},     {"FontSpace", "7"},
    };
    for (const auto& [code, value] : edits) {
        SCOPED_TRACE(code);
        ASSERT_EQ(Edit(code, value), S_OK);
        EXPECT_EQ(BoxOf(id), before);
    }
    EXPECT_EQ(bar_->calls.size(), calls);
    EXPECT_FALSE(CanUndo());
    double angle = 0;
    Entity(id)->get_FillAngle(&angle);
    EXPECT_EQ(angle, 0);
}

TEST_F(EditMapTextTest, FillModeArrayAndBasePointEditsKeepEveryRowOnce) {
    const LONG id = AddText({'A', 'B'}, ShxStyle());
    Bind();
    // Written in lower case on purpose: the names of the fill modes are matched without regard to
    // case.
    ASSERT_EQ(Edit("FillMode", "single fill"), S_OK);
    LONG mode = 0;
    Entity(id)->get_FillMode(&mode);
    EXPECT_EQ(mode, 1);
    // A text has no fill detail rows, so changing the mode brings no rows and needs no rebuild.
    EXPECT_EQ(bar_->CountCalls("DeleteAllAttrib"), 0u);
    EXPECT_EQ(bar_->Codes("Common"), kTextCommonRows);

    ASSERT_EQ(Edit("IsArray", "1"), S_OK);
    Codes withArray = kTextCommonRows;
    withArray.insert(withArray.end(), {"Column", "Row", "ColumnOffset", "RowOffset"});
    EXPECT_EQ(bar_->Codes("Common"), withArray);
    // Two titles, TextContext, FontType, two font names, height and space make 8. A refill that
    // forgot to clear this page first would double them.
    EXPECT_EQ(bar_->Codes("TextInfo").size(), 8u);
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common IsArray");

    // The user has gone to the other page and the editor has lost the focus. The edit that follows
    // refills the rows and must come back to TextInfo, not to the page it was sent for.
    ASSERT_EQ(bar_->SetActivePage(com::Bstr(u"TextInfo").Get()), S_OK);
    ASSERT_EQ(editor_->LostFocus(), S_OK);
    ASSERT_EQ(Edit("BasePointPosition", "Bottom left"), S_OK);
    EXPECT_EQ(bar_->Codes("Common"), withArray);
    EXPECT_EQ(bar_->Codes("TextInfo").size(), 8u);
    EXPECT_EQ(bar_->calls.back(), "SetActivePage TextInfo");
    // The base point is now the bottom left corner, so x is the left edge of the text's bound.
    EXPECT_EQ(Row("xPosition"), kestrix::DecimalText(BoxOf(id).xMin));
    EXPECT_FALSE(CanUndo());
}

}  // namespace
}  // namespace kestrix_test

// ---- Image entities -----------------------------------------------------------------------------

namespace kestrix_test {
namespace {

// An image entity whose picture holder is missing.
class HolderlessImage : public ProbeEntityOf<IUxDbImage> {
public:
    // The one setting that the image entity stores itself; the others belong to the missing
    // holder.
    VARIANT_BOOL twoWay = VARIANT_FALSE;

    HRESULT get_ImagePath(BSTR* pVal) override {
        *pVal = nullptr;
        return S_OK;
    }
    HRESULT put_ImagePath(BSTR) override { return S_OK; }
    // Succeeds with an empty pointer, so the editor has to look at the pointer and not only at the
    // result.
    HRESULT GetDibManage(IImageDibManage** pVal) override {
        *pVal = nullptr;
        return S_OK;
    }
    HRESULT get_DoubleDirect(VARIANT_BOOL* pVal) override {
        *pVal = twoWay;
        return S_OK;
    }
    HRESULT put_DoubleDirect(VARIANT_BOOL newVal) override {
        twoWay = newVal;
        return S_OK;
    }
};

// An image has these settings where other entities have their fill rows. DitherMode is missing
// because it appears only while the type is Dither.
const Codes kImageRows = {"",          "output",      "xPosition", "yPosition",         "width",     "height",
                          "lockscale", "rotateAngle", "",          "BasePointPosition", "",          "bright",
                          "contrast",  "DPI",         "BiDirect",  "reverse",           "ImageType", "",
                          "IsArray"};

// What an image holds of the settings the page shows.
struct ImageSettings {
    // The order of the fields is the order of the values in the test tables below, so moving a
    // field changes what those tables mean.
    SHORT bright, contrast;
    LONG dpi;
    bool twoWay, reverse;
    SHORT type, dither;
    friend bool operator==(const ImageSettings&, const ImageSettings&) = default;
};

// GoogleTest finds this through the namespace of the type and uses it in failure messages, which
// would otherwise show the settings as raw bytes.
void PrintTo(const ImageSettings& s, std::ostream* os) {
    *os << "bright " << s.bright << " contrast " << s.contrast << " dpi " << s.dpi << " two-way " << s.twoWay
        << " reverse " << s.reverse << " type " << s.type << " dither " << s.dither;
}

class EditMapImageTest : public EditMapTest {
protected:
    // A 40 x 20 image without pixels (the page reads and stores only the holder's settings),
    // selected.
    LONG AddImage(IUxLayer* layer = nullptr) {
        auto image = Make<IUxDbImage>(CLSID_UxDbImage);
        auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        bound->set(0, 40, 0, 20);
        const auto entity = image.As<IUxDbEntity>();
        entity->put_Geometry(bound.As<IUxGeEntity2d>().Get());
        entity->put_AlignPosition(3);
        // Sets a known start, so a later change to two-way can only come from an edit.
        image->put_DoubleDirect(VARIANT_FALSE);
        // The tests set and read the picture's settings through this holder, past the editor.
        // Adding another image makes it the holder of that one.
        image->GetDibManage(holder_.Put());
        const LONG id = AddEntity(entity.Get(), layer ? layer : open_.Get());
        Select({id});
        return id;
    }

    using Settings = ImageSettings;
    // Gathers the settings from two places: two-way from the entity, the rest from the holder. The
    // id must therefore be that of the image added last.
    Settings Held(LONG id) {
        Settings s{};
        holder_->get_Bright(&s.bright);
        holder_->get_Contrast(&s.contrast);
        holder_->get_DPI(&s.dpi);
        VARIANT_BOOL on = VARIANT_FALSE;
        Entity(id).As<IUxDbImage>()->get_DoubleDirect(&on);
        // VARIANT_TRUE is -1, so the flag is compared with VARIANT_FALSE and not with 1.
        s.twoWay = on != VARIANT_FALSE;
        holder_->get_bReverseColor(&on);
        s.reverse = on != VARIANT_FALSE;
        holder_->get_ImageType(&s.type);
        holder_->get_DitherMode(&s.dither);
        return s;
    }
    // Counts the change events sent for single elements and leaves out other kinds. The log keeps
    // growing, so tests compare the count before an edit with the one after it.
    size_t ElementEvents() {
        return static_cast<size_t>(std::count_if(Events().begin(), Events().end(), [](const MapEvent& e) {
            return e.element && e.type == ChangeType_ModifyGeo;
        }));
    }

    com::ComPtr<IImageDibManage> holder_;
};

TEST_F(EditMapImageTest, TheImagePageShowsItsSettingsInPlaceOfTheFillRows) {
    const LONG id = AddImage();
    holder_->put_Bright(-20);
    holder_->put_DPI(300);
    holder_->put_ImageType(3);
    Bind();
    EXPECT_EQ(bar_->pages, Codes{"Common"});
    EXPECT_EQ(bar_->Codes("Common"), kImageRows);
    EXPECT_EQ(Row("width"), "40.0000");
    EXPECT_EQ(Row("bright"), "-20");
    EXPECT_EQ(Row("DPI"), "300");
    // The type is a position in the list of names, counted from 0, so 3 is the fourth name.
    EXPECT_EQ(Row("ImageType"), "Threshold");
    EXPECT_EQ(bar_->Find("Common", "ImageType")->items, (Codes{"original", "Gray", "Dither", "Threshold"}));
    const size_t calls = bar_->calls.size();
    for (const char* code : {"FillMode", "FillAngle", "FillGap", "OutEdge"}) ASSERT_EQ(Edit(code, "1"), S_OK);
    EXPECT_EQ(bar_->calls.size(), calls);
    LONG mode = 0;
    Entity(id)->get_FillMode(&mode);
    EXPECT_EQ(mode, 0);
}

// The edits one after another on one image: what is held after each, what the row shows, and
// whether a change event went out.
TEST_F(EditMapImageTest, EachSettingIsStoredAsItsRowSays) {
    struct Step {
        const char* code;
        const char* value;
        // All settings are compared after each step, so an edit that spilled over into another
        // setting would be noticed.
        Settings held;
        const char* row;  // nullptr: the edited row keeps what was typed
        bool event;
    };
    const LONG id = AddImage();
    holder_->put_DPI(300);
    Bind();
    // Brightness is kept within -255 and 255 and contrast stops at 100, so the second 300 means
    // 255 again and sends no event. Text that is no number gives 0 for contrast, while a negative
    // DPI leaves the stored 300. Switching BiDirect is stored without an event. Names are matched
    // in any case and stored by position, so "dither 3" is 2, and an unknown type falls back to 0,
    // the original.
    const Step steps[] = {
        {"bright", "300", {255, 0, 300, false, false, 0, 0}, "255", true},
        {"bright", "300", {255, 0, 300, false, false, 0, 0}, nullptr, false},
        {"bright", "-300", {-255, 0, 300, false, false, 0, 0}, "-255", true},
        {"contrast", "150", {-255, 100, 300, false, false, 0, 0}, "100", true},
        {"contrast", "abc", {-255, 0, 300, false, false, 0, 0}, "0", true},
        {"DPI", "-5", {-255, 0, 300, false, false, 0, 0}, "300", true},
        {"DPI", "600", {-255, 0, 600, false, false, 0, 0}, "600", true},
        {"BiDirect", "1", {-255, 0, 600, true, false, 0, 0}, nullptr, false},
        {"reverse", "1", {-255, 0, 600, true, true, 0, 0}, nullptr, true},
        {"reverse", "1", {-255, 0, 600, true, true, 0, 0}, nullptr, false},
        {"ImageType", "gray", {-255, 0, 600, true, true, 1, 0}, nullptr, true},
        {"ImageType", "Gray", {-255, 0, 600, true, true, 1, 0}, nullptr, false},
        {"DitherMode", "dither 3", {-255, 0, 600, true, true, 1, 2}, nullptr, true},
        {"ImageType", "no such type", {-255, 0, 600, true, true, 0, 2}, nullptr, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.code) + " " + s.value);
        const size_t events = ElementEvents();
        ASSERT_EQ(Edit(s.code, s.value), S_OK);
        EXPECT_EQ(Held(id), s.held);
        if (s.row) {
            EXPECT_EQ(Row(s.code), s.row);
        }
        EXPECT_EQ(ElementEvents(), events + (s.event ? 1 : 0));
    }
    EXPECT_EQ(bar_->CountCalls("DeleteAllAttrib"), 0u);  // no refill between types other than dither
    EXPECT_FALSE(CanUndo());
}

TEST_F(EditMapImageTest, TheDitherTypeBringsItsMethodRowBelowTheType) {
    AddImage();
    Bind();
    ASSERT_EQ(Edit("ImageType", "Dither"), S_OK);
    Codes dithered = kImageRows;
    // The method row belongs directly below the type, hence the insertion one place after
    // ImageType.
    dithered.insert(std::find(dithered.begin(), dithered.end(), "ImageType") + 1, "DitherMode");
    EXPECT_EQ(bar_->Codes("Common"), dithered);
    EXPECT_EQ(Row("ImageType"), "Dither");
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common ImageType");
    EXPECT_EQ(bar_->Find("Common", "DitherMode")->items.size(), 8u);
    EXPECT_EQ(Row("DitherMode"), "dither 1");

    // Leaving Dither takes the method row away again, so this change of type rebuilds the page as
    // well and goes back to the type's row.
    ASSERT_EQ(Edit("ImageType", "Threshold"), S_OK);
    EXPECT_EQ(bar_->Codes("Common"), kImageRows);
    EXPECT_EQ(bar_->calls.back(), "SetActiveAttrib Common ImageType");
}

// The size rows of an image on a locked layer: the typed size is put back to the current one,
// the image keeps its bound, and nothing is recorded or sent.
TEST_F(EditMapImageTest, ALockedImageKeepsItsSizeAndShowsIt) {
    // A width is refused in words (the selection may not change shape freely), a height without.
    struct SizeEdit {
        const char* code;
        const char* value;
        const char* row;
        HRESULT result;
    };
    // A width of 0 would count as 1 on an entity that may change; here it is refused like the 80
    // and the row returns to 40.
    const SizeEdit edits[] = {{"width", "80", "40.0000", E_INVALIDARG},
                              {"height", "5", "20.0000", S_OK},
                              {"width", "0", "40.0000", E_INVALIDARG}};
    for (const SizeEdit& e : edits) {
        SCOPED_TRACE(std::string(e.code) + " " + e.value);
        const LONG id = AddImage(locked_.Get());
        Bind();
        // Counted after the image is added and bound, so only events from the edit make a
        // difference.
        const size_t events = ElementEvents();
        // As the bar holds it once typed.
        bar_->SetAttribValue(com::Bstr::FromUtf8("Common").Get(), com::Bstr::FromUtf8(e.code).Get(),
                             com::Bstr::FromUtf8(e.value).Get());
        ASSERT_EQ(Edit(e.code, e.value), e.result);
        com::TakeErrorDescription();
        EXPECT_EQ(Row(e.code), e.row);
        EXPECT_EQ(BoxOf(id), (Box{0, 40, 0, 20}));
        EXPECT_FALSE(CanUndo());
        EXPECT_EQ(ElementEvents(), events);
    }
}

TEST_F(EditMapImageTest, AnImageWithoutItsPictureHolderShowsTheRestOfThePage) {
    LONG id = -1;
    const auto image = AddProbe<HolderlessImage>(RectangleCurve(0, 0, 40, 20), open_.Get(), &id);
    Select({id});
    Bind();
    Codes rows = kImageRows;
    // Takes out positions 10 to 16, which are the title above the settings and the six settings
    // from bright to ImageType. The title before IsArray stays.
    rows.erase(rows.begin() + 10, rows.begin() + 17);
    EXPECT_EQ(bar_->Codes("Common"), rows);
    const size_t calls = bar_->calls.size();
    // Counts events of every kind here, since an edit without a holder must not report any change
    // at all.
    const size_t events = Events().size();
    for (const char* code : {"bright", "contrast", "DPI", "reverse", "ImageType", "DitherMode"})
        ASSERT_EQ(Edit(code, "1"), S_OK);
    EXPECT_EQ(bar_->calls.size(), calls);
    EXPECT_EQ(Events().size(), events);
    // This setting lives in the entity and not in the holder, so the edit still works although its
    // row isn't shown.
    ASSERT_EQ(Edit("BiDirect", "1"), S_OK);
    EXPECT_EQ(image->twoWay, VARIANT_TRUE);
}

}  // namespace
}  // namespace kestrix_test
