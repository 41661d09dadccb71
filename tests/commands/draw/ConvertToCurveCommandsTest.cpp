/*
 * Builds a small drawing, selects objects in it and runs the two convert-to-curve commands on that
 * selection. A table of cases checks which selections enable each command. The other tests call
 * OnClick straight on the command objects, then compare ids, layers, geometry kinds, selection and
 * undo state with what was there before. Texts are replaced by new objects, so their ids leave the
 * drawing, while a converted circle or composite keeps its id and only its geometry changes.
 */
#include <gtest/gtest.h>

#include "commands/draw/text/ConvertToCurveCommands.h"
#include "tests/commands/draw/TextToolFixture.h"

namespace kestrix_test {
namespace {

class ConvertToCurve : public TextToolFixture {
protected:
    void SetUp() override {
        // The base goes first: AddLayer and app_ below depend on what it sets up.
        TextToolFixture::SetUp();
        other_ = AddLayer(50);
        text2curve_ = com::MakeObject<kestrix::ConvertText2CurveCmd>();
        any2curve_ = com::MakeObject<kestrix::Convert2CurveCmd>();
        ASSERT_EQ(text2curve_->OnCreate(app_.Get()), S_OK);
        ASSERT_EQ(any2curve_->OnCreate(app_.Get()), S_OK);
    }

    // The value starts as false, so a getter that writes nothing reads as disabled. A failing
    // result is reported but does not end the test.
    static bool Enabled(ICommand* command) {
        VARIANT_BOOL enabled = VARIANT_FALSE;
        EXPECT_EQ(command->get_Enabled(&enabled), S_OK);
        return enabled != VARIANT_FALSE;
    }
    // The pointers are borrowed. The temporary from As gives up its reference at the end of the
    // statement, and the members keep the commands alive for the rest of the test.
    ICommand* Text2Curve() { return text2curve_.As<ICommand>().Get(); }
    ICommand* Any2Curve() { return any2curve_.As<ICommand>().Get(); }

    // The ids of the drawing that are not in the list.
    std::vector<LONG> DrawnExcept(const std::vector<LONG>& known) {
        // The result keeps the order of DrawingOrder, which lets a test tell by index which text a
        // curve came from.
        std::vector<LONG> ids;
        for (LONG id : kestrix::DrawingOrder(system_.Get()))
            if (std::find(known.begin(), known.end(), id) == known.end()) ids.push_back(id);
        return ids;
    }

    com::ComPtr<IUxLayer> other_;
    com::ComPtr<kestrix::ConvertText2CurveCmd> text2curve_;
    com::ComPtr<kestrix::Convert2CurveCmd> any2curve_;
};

// What the table of Enabled cases builds its selections from.
class ConvertEnabled;
// The selection is a function because the table is built before a fixture exists; it can only add
// objects once a test is running.
struct EnabledCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* behaviour;
    // Builds the selection's objects on the fixture; answers their ids in selection order.
    std::function<std::vector<LONG>(ConvertEnabled&)> select;
    bool text2curve;
    bool any2curve;
};

// The helpers are public because the table's lambdas, which are not members of the class, call
// them.
class ConvertEnabled : public ConvertToCurve, public testing::WithParamInterface<EnabledCase> {
public:
    LONG Open(const Curve& curve) { return Add(curve); }
    LONG Locked(const Curve& curve) { return Add(curve, locked_.Get()); }
    LONG Text() { return AddText({0x41}, {20, 20}); }
};

// A full and a quarter turn in radians. An arc round (10, 5) with radius 5 from -kQuarter to
// kQuarter runs from (10, 0) to (10, 10), so it starts where the line to (10, 0) ends.
const double kTurn = 6.283185307179586;
const double kQuarter = 1.5707963267948966;

// The two flags that close each case are the expected states of text2curve and any2curve, in that
// order.
const EnabledCase kEnabled[] = {
    {"NothingSelected", [](ConvertEnabled&) { return std::vector<LONG>{}; }, false, false},
    {"Text", [](ConvertEnabled& f) { return std::vector<LONG>{f.Text()}; }, true, true},
    {"Circle",
     [](ConvertEnabled& f) {
         return std::vector<LONG>{f.Open(Arc({50, 50}, 10, 0, kTurn))};
     },
     false, true},
    {"Ellipse",
     [](ConvertEnabled& f) {
         return std::vector<LONG>{f.Open(Ellipse({50, 50}, 20, 10, 0, 3))};
     },
     false, true},
    {"CompositeWithAnArc",
     [](ConvertEnabled& f) {
         const auto composite = Composite({Line({0, 0}, {10, 0}), Arc({10, 5}, 5, -kQuarter, kQuarter)});
         return std::vector<LONG>{f.Open(composite.As<IUxGeCurve2d>())};
     },
     false, true},
    {"CompositeOfLines",
     [](ConvertEnabled& f) {
         // Lines alone leave nothing to turn into a curve, so even Convert2CurveCmd stays off; one
         // arc among them is enough to turn it on.
         const auto composite = Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10})});
         return std::vector<LONG>{f.Open(composite.As<IUxGeCurve2d>())};
     },
     false, false},
    {"LineThenText",
     [](ConvertEnabled& f) {
         // An open line does not count for either command but does not end the search, so the text
         // behind it is still found.
         return std::vector<LONG>{f.Open(Line({0, 0}, {10, 0})), f.Text()};
     },
     true, true},
    {"LockedObjectFirstStopsTheSearch",
     [](ConvertEnabled& f) {
         // The locked line ends the search before the text is reached. In the next case the same
         // two kinds of object stand the other way round, and the text has already decided the
         // answer when the lock is met.
         return std::vector<LONG>{f.Locked(Line({0, 0}, {10, 0})), f.Text()};
     },
     false, false},
    {"LockedObjectAfterAText",
     [](ConvertEnabled& f) {
         return std::vector<LONG>{f.Text(), f.Locked(Line({0, 0}, {10, 0}))};
     },
     true, true},
};

TEST_P(ConvertEnabled, FollowsTheSelectionUpToTheFirstLockedObject) {
    // The selection has to be in place before the two reads, since both commands answer from it.
    Select(GetParam().select(*this));
    EXPECT_EQ(Enabled(Text2Curve()), GetParam().text2curve);
    EXPECT_EQ(Enabled(Any2Curve()), GetParam().any2curve);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertEnabled, testing::ValuesIn(kEnabled),
                         [](const auto& info) { return std::string(info.param.behaviour); });

TEST_F(ConvertToCurve, BeforeOnCreateNothingIsEnabledOrDone) {
    // A fresh command is needed, as SetUp has already given the application to the fixture's own
    // two.
    const auto command = com::MakeObject<kestrix::Convert2CurveCmd>();
    EXPECT_FALSE(Enabled(command.As<ICommand>().Get()));
    EXPECT_EQ(command->OnClick(), S_OK);
    // A null out pointer is refused with E_POINTER even while the command has no application.
    VARIANT_BOOL* none = nullptr;
    EXPECT_EQ(command->get_Enabled(none), E_POINTER);
}

TEST_F(ConvertToCurve, NamesAndCategories) {
    // Both commands answer the same name and category, so neither string can tell them apart.
    for (ICommand* command : {Text2Curve(), Any2Curve()}) {
        com::Bstr name, category;
        EXPECT_EQ(command->get_Name(name.Out()), S_OK);
        EXPECT_EQ(command->get_Category(category.Out()), S_OK);
        EXPECT_EQ(name.Utf8(), "convert2curve");
        EXPECT_EQ(category.Utf8(), "graphics");
    }
}

// Both commands treat texts alike; Convert2CurveCmd also gives the new curves technics data.
class TextConversion : public ConvertToCurve, public testing::WithParamInterface<bool> {
protected:
    // True stands for Convert2CurveCmd. The name generator of the suite repeats this mapping, so
    // the two must change together.
    ICommand* Command() { return GetParam() ? Any2Curve() : Text2Curve(); }
};

TEST_P(TextConversion, TwoTextsBecomeCurvesOnTheirLayersInOneUndoStep) {
    const LONG first = AddText({0x41, 0x43}, {20, 20}, other_.Get());
    const LONG second = AddText({0x4F}, {80, 80});
    const LONG line = Add(Line({0, 0}, {5, 0}));
    // The line sits between the two texts to show that it neither stops the conversion nor is
    // touched by it.
    Select({first, line, second});
    ASSERT_EQ(Command()->OnClick(), S_OK);

    EXPECT_FALSE(InDrawing(first));
    EXPECT_FALSE(InDrawing(second));
    EXPECT_TRUE(InDrawing(line));
    const auto curves = DrawnExcept({line});
    // Each character here gives one curve: two from the first text and one from the second. They
    // follow in selection order, so indices 0 and 1 lie on other_ and index 2 on open_.
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(LayerOfObject(curves[0]), other_);
    EXPECT_EQ(LayerOfObject(curves[1]), other_);
    EXPECT_EQ(LayerOfObject(curves[2]), open_);
    EXPECT_EQ(KindOfGeometry(curves[2]), UxBezierCurve2dType);
    EXPECT_TRUE(Selected().empty());

    // One Undo brings back both texts and removes all three curves. That nothing is left to undo
    // afterwards proves it was a single step.
    ASSERT_TRUE(CanUndo());
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_TRUE(InDrawing(first));
    EXPECT_TRUE(InDrawing(second));
    for (LONG id : curves) EXPECT_FALSE(InDrawing(id));
    EXPECT_FALSE(CanUndo());
}

TEST_P(TextConversion, TextOnALockedLayerIsPassedOver) {
    const LONG open = AddText({0x41}, {20, 20});
    const LONG locked = AddText({0x41}, {60, 60}, locked_.Get());
    Select({open, locked});
    ASSERT_EQ(Command()->OnClick(), S_OK);
    EXPECT_FALSE(InDrawing(open));
    EXPECT_TRUE(InDrawing(locked));
    // Only the open text's single character has become a curve; the locked text is still there as
    // it was.
    EXPECT_EQ(DrawnExcept({locked}).size(), 1u);
}

TEST_P(TextConversion, TextWithoutOutlineStaysAndNothingIsRecorded) {
    // No font of this name: the text has nothing to be replaced by.
    auto text = Make<IUxDbText>(CLSID_UxDbText);
    // The text is put together by hand so that its one character can carry a style naming an
    // unknown font.
    auto item = Make<IUxCharItem>(CLSID_UxCharItem);
    item->put_CharItem(0x41);
    item->put_TextStyle(ShxStyle(u"nosuchfont", u"").As<IUxTextStyle>().Get());
    text->Add(item.Get());
    text.As<IUxDbEntity>()->put_Geometry(Point({20, 20}).As<IUxGeEntity2d>().Get());
    const LONG id = AddEntity(text.As<IUxDbEntity>().Get(), open_.Get());
    Select({id});
    ASSERT_EQ(Command()->OnClick(), S_OK);
    EXPECT_TRUE(InDrawing(id));
    // With no replacement made, the command still succeeds but leaves neither an undo step nor a
    // changed selection.
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(Selected(), std::vector<LONG>{id});
}

INSTANTIATE_TEST_SUITE_P(Commands, TextConversion, testing::Bool(),
                         [](const auto& info) { return info.param ? "Convert2Curve" : "ConvertText2Curve"; });

TEST_F(ConvertToCurve, FullCircleBecomesABezierChainAndUndoBringsItBack) {
    const LONG circle = Add(Arc({50, 50}, 10, 0, kTurn));
    Select({circle});
    ASSERT_EQ(Any2Curve()->OnClick(), S_OK);
    // The circle is looked up by its old id: the geometry is exchanged inside the object, which is
    // not replaced as a text is.
    EXPECT_EQ(KindOfGeometry(circle), UxBezierCurve2dType);
    const Points chain = BezierPointsOf(circle);
    ASSERT_FALSE(chain.empty());
    // Angle 0 on the circle round (50, 50) with radius 10 is (60, 50), and a full turn ends there
    // too, so the chain has to close on its start.
    ExpectNear(chain.front(), {60, 50}, "start");
    ExpectNear(chain.back(), {60, 50}, "end");
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(KindOfGeometry(circle), UxCircArc2dType);
}

TEST_F(ConvertToCurve, CompositeKeepsItsLinesAndGetsChainsForItsArcs) {
    const auto composite = Composite({Line({0, 0}, {10, 0}), Arc({10, 5}, 5, -kQuarter, kQuarter)});
    const LONG id = Add(composite.As<IUxGeCurve2d>());
    Select({id});
    ASSERT_EQ(Any2Curve()->OnClick(), S_OK);
    ASSERT_EQ(KindOfGeometry(id), UxCompositeCurve2dType);
    // The segments keep their number and order; only the arc in second place changes its kind.
    EXPECT_EQ(Kinds(GeometryOf(id).As<IUxGeCompositeCurve2d>().Get()),
              (std::vector<UXGEOTYPE>{UxLine2dType, UxBezierCurve2dType}));
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Kinds(GeometryOf(id).As<IUxGeCompositeCurve2d>().Get()),
              (std::vector<UXGEOTYPE>{UxLine2dType, UxCircArc2dType}));
}

TEST_F(ConvertToCurve, NothingToConvertRecordsNothing) {
    const auto composite = Composite({Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10})});
    const LONG id = Add(composite.As<IUxGeCurve2d>());
    const LONG text = AddText({0x41}, {20, 20});
    const LONG circle = Add(Arc({50, 50}, 10, 0, kTurn), locked_.Get());
    // Three reasons to do nothing meet here: the composite has only lines, the circle is locked,
    // and the text is convertible but not selected.
    Select({id, circle});
    // The second command relies on the first having left the selection alone, which the last check
    // confirms.
    for (ICommand* command : {Text2Curve(), Any2Curve()}) ASSERT_EQ(command->OnClick(), S_OK);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(KindOfGeometry(circle), UxCircArc2dType);
    EXPECT_TRUE(InDrawing(text));
    EXPECT_EQ(Selected(), (std::vector<LONG>{id, circle}));
}

}  // namespace
}  // namespace kestrix_test
