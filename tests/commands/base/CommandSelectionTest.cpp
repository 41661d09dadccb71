// Selection by click, box and chain, and the queries of the command helpers, on an application of
// the core whose view is a window on the offscreen platform (rubber boxes are dragged on it).
#include <gtest/gtest.h>

#include <string>

#include "commands/base/CommandHelpers.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "tests/commands/base/DrawingFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Expected event list for one announced selection change. Tests compare it with the whole of
// Events(), so a second event or a stray id fails as surely as a missing one.
std::vector<MapEvent> SelectionChanged() { return {{ChangeType_SelectionChange, {}, false}}; }

class Selecting : public DrawingFixture {
protected:
    // SelectByRubberBox with the rubber box dragged between two map points (equal for a click).
    void Pick(XY from, XY to, short mode, short toggle = 0, short pickAll = 0, short insideOnly = 0,
              IUxLayer* layer = nullptr) {
        // The drag runs in window pixels, while the call gets the start as a map point. Both come
        // from the same from, so they agree. The call sits inside DragWhile because modes 0 and 2
        // read the box from the mouse, and equal points make a drag of no length.
        DragWhile(Pixel(from.x, from.y), Pixel(to.x, to.y),
                  [&] { SelectByRubberBox(app_.Get(), 3, from.x, from.y, mode, toggle, pickAll, layer, insideOnly); });
    }
    void Click(XY at, short mode = 0) { Pick(at, at, mode); }
};

// ---- Clicks and boxes

TEST_F(Selecting, PlainClicksStepThroughStackedObjectsInDrawingOrder) {
    // All three objects pass through (50, 50): two lines cross there and the rectangle has a
    // corner on it.
    const LONG objects[] = {Add(Line({40, 50}, {60, 50})), Add(Line({50, 40}, {50, 60})),
                            Add(RectangleCurve(50, 50, 70, 70))};
    // The fourth click expects the first object again, so the stepping wraps round after the last
    // one.
    const LONG expected[] = {objects[0], objects[1], objects[2], objects[0]};
    for (LONG id : expected) {
        // Nothing is reset between rounds, because the next object depends on the selection that
        // the previous click left behind.
        Click({50, 50});
        EXPECT_EQ(Selected(), std::vector<LONG>{id});
    }
}

TEST_F(Selecting, AClickOnNothingClearsAndABoxUnderFourPixelsIsAClick) {
    const LONG line = Add(Line({40, 50}, {60, 50}));
    const LONG other = Add(Line({100, 100}, {120, 100}));
    Select({other});
    // The other line is selected beforehand, so this also shows that a click in mode 0 replaces
    // the selection instead of adding to it.
    Pick({50, 50}, {53, 52}, 0);
    EXPECT_EQ(Selected(), std::vector<LONG>{line}) << "a 3 by 2 pixel box is a click at its start";
    Click({150, 150});
    EXPECT_TRUE(Selected().empty());
}

// One drag with its flags, and the selection before and after it. In the table mode 0 replaces and
// mode 2 adds. The toggle case starts with 1 selected and meets 0 and 1, so 1 drops out and 0
// comes in.
struct BoxCase {
    const char* name;
    XY from, to;
    short mode, toggle, insideOnly;
    // Ids exist only once the objects are added, so the table holds positions instead. Order
    // counts in after: {1, 0} means that the object kept from before comes first and the newly
    // picked one follows.
    std::vector<int> before, after;  // indices of the objects below
};

// Objects: 0 a line from (20, 20) to (40, 20); 1 a rectangle (60, 60)-(80, 80); 2 a line on the
// hidden layer across both; 3 a rectangle on a layer that cannot be selected.
const BoxCase kBoxes[] = {
    {"BoxReplacesBySelectingWhatItMeets", {10, 10}, {65, 30}, 0, 0, 0, {1}, {0}},
    {"BoxAddsInAddMode", {10, 10}, {30, 30}, 2, 0, 0, {1}, {1, 0}},
    {"BoxTogglesWithToggle", {10, 10}, {90, 90}, 0, 1, 0, {1}, {0}},
    {"InsideOnlyTakesWhollyEnclosedObjects", {10, 10}, {75, 90}, 0, 0, 1, {}, {0}},
    {"InsideOnlyIsStrictOnEverySide", {20, 10}, {90, 90}, 0, 0, 1, {}, {1}},
    {"AddModeNeverRemoves", {10, 10}, {90, 90}, 2, 0, 0, {0}, {0, 1}},
};

class BoxSelection : public Selecting, public testing::WithParamInterface<BoxCase> {};

// The strict case starts its box at x = 20, exactly where object 0 begins, so that line touches
// the side and is left out, while the rectangle from 60 to 80 lies within 90 and is taken.
TEST_P(BoxSelection, FollowsTheModeAndFlags) {
    const BoxCase& c = GetParam();
    // A braced list is evaluated from left to right, so the drawing order matches the indices used
    // in the table. Objects 2 and 3 lie in the way of the boxes but may not turn up in a result.
    const LONG objects[] = {Add(Line({20, 20}, {40, 20})), Add(RectangleCurve(60, 60, 80, 80)),
                            Add(Line({10, 15}, {90, 85}), hidden_.Get()),
                            Add(RectangleCurve(15, 15, 85, 85), unselectable_.Get())};
    std::vector<LONG> before, after;
    for (int index : c.before) before.push_back(objects[index]);
    for (int index : c.after) after.push_back(objects[index]);
    Select(before);
    Pick(c.from, c.to, c.mode, c.toggle, 0, c.insideOnly);
    EXPECT_EQ(Selected(), after);
    // Exactly one event is expected for the pick, so the Select above must not leave one of its
    // own in the list.
    EXPECT_EQ(Events(), SelectionChanged());
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(CommandHelpers, BoxSelection, testing::ValuesIn(kBoxes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selecting, ModesOneAndThreeAndOthersNeedNoDrag) {
    const LONG shown = Add(Line({20, 20}, {40, 20}));
    const LONG hidden = Add(Line({20, 30}, {40, 30}), hidden_.Get());
    Add(Line({20, 40}, {40, 40}), unselectable_.Get());
    // Called directly and not through Pick, since these modes read no rubber box. Mode 1 takes
    // both the shown and the hidden line and leaves out the one on the unselectable layer.
    SelectByRubberBox(app_.Get(), 3, 0, 0, 1, 0, 0, nullptr, 0);
    EXPECT_EQ(Selected(), (std::vector<LONG>{shown, hidden})) << "mode 1 does not ask for visibility";
    SelectByRubberBox(app_.Get(), 3, 0, 0, 3, 0, 0, nullptr, 0);
    EXPECT_EQ(Selected(), (std::vector<LONG>{shown, hidden}));
    // A mode without a meaning of its own, here 9, empties the selection. With mode 1 that makes
    // the two changes counted below, while mode 3 left the selection as it was.
    SelectByRubberBox(app_.Get(), 3, 0, 0, 9, 0, 0, nullptr, 0);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Events().size(), 2u) << "one announcement per change, none for mode 3";
}

TEST_F(Selecting, PickAllTakesEveryObjectUnderTheClick) {
    const LONG across = Add(Line({40, 50}, {60, 50}));
    const LONG down = Add(Line({50, 40}, {50, 60}));
    const LONG elsewhere = Add(Line({100, 100}, {120, 100}));
    Select({elsewhere});
    // With pickAll set, one click takes both lines crossing at (50, 50) instead of stepping
    // through them. The object selected before still drops out, as mode 0 replaces.
    Pick({50, 50}, {50, 50}, 0, 0, 1);
    EXPECT_EQ(Selected(), (std::vector<LONG>{across, down}));
}

TEST_F(Selecting, ObjectsThatLeaveTheSelectionHideTheirPropertiesAndNoChangeIsNotAnnounced) {
    LONG kept = -1, left = -1;
    // The probes count how often their properties are hidden, which shows that only the object
    // leaving the selection is told.
    const auto keptProbe = AddProbe(Line({40, 50}, {60, 50}), open_.Get(), &kept);
    const auto leftProbe = AddProbe(Line({100, 100}, {120, 100}), open_.Get(), &left);
    Select({kept, left});
    Click({50, 50});
    EXPECT_EQ(Selected(), std::vector<LONG>{kept});
    EXPECT_EQ(leftProbe->hidden, 1);
    EXPECT_EQ(keptProbe->hidden, 0);
    // Drops the event of the click above, so that the check at the end sees only what the box
    // does.
    Events().clear();
    // This box is 10 pixels wide and counts as a real box. It meets only the object that is
    // already selected, so add mode has nothing to change and nothing to announce.
    Pick({45, 45}, {55, 55}, 2);
    EXPECT_EQ(Selected(), std::vector<LONG>{kept});
    EXPECT_TRUE(Events().empty());
}

TEST_F(Selecting, ALayerLimitsTheBox) {
    const auto other = AddLayer(50);
    Add(Line({20, 20}, {40, 20}));
    const LONG onOther = Add(Line({20, 30}, {40, 30}), other.Get());
    // The box encloses both lines, so the layer argument alone keeps the first one out. Passing
    // nullptr, as the other tests do, sets no such limit.
    Pick({10, 10}, {50, 50}, 0, 0, 0, 0, other.Get());
    EXPECT_EQ(Selected(), std::vector<LONG>{onOther});
}

// ---- Chains

class Chains : public Selecting {
protected:
    // A chain along y = 50: two curves west of the hit (drawn backwards), the hit from 50 to 60,
    // and at its east end two curves that meet it there, so that the chain stops at that end.
    void SetUp() override {
        // The base set-up has to come first, because Add needs the application and layers it
        // prepares.
        Selecting::SetUp();
        far_ = Add(Line({30, 50}, {40, 50}));
        // Drawn from 50 back to 40, so its start, not its end, touches the hit. The chain must
        // therefore compare both ends of a curve.
        near_ = Add(Line({50, 50}, {40, 50}));
        hit_ = Add(Line({50, 50}, {60, 50}));
        east_ = Add(Line({60, 50}, {70, 50}));
        // Shares the point (60, 50) with the east line. Two candidates at one end leave no single
        // way on, so neither may join.
        north_ = Add(Line({60, 50}, {60, 70}));
        loose_ = Add(Line({100, 100}, {110, 100}));
    }
    void PickAt(XY p, short mode = 0, IUxLayer* layer = nullptr) {
        SelectAtPoint(app_.Get(), p.x, p.y, mode, 0.5, 0.01, layer);
    }

    LONG far_ = -1, near_ = -1, hit_ = -1, east_ = -1, north_ = -1, loose_ = -1;
};

TEST_F(Chains, AnEndMeetingTwoCurvesStopsWhileTheOtherGrows) {
    // At the west end (50, 50) only the near line continues, and from (40, 50) only the far one,
    // which ends free at (30, 50). The expected order is that of growth, outwards from the hit,
    // and not the drawing order.
    PickAt({55, 50});
    EXPECT_EQ(Selected(), (std::vector<LONG>{hit_, near_, far_}));
    EXPECT_EQ(Events(), SelectionChanged());
}

TEST_F(Chains, ModeTwoTogglesAndAnUnchangedSetIsNotAnnounced) {
    Select({hit_, loose_});
    // Mode 2 flips each chain member by itself: the hit was selected and drops out, the near and
    // far lines come in, and the loose line outside the chain stays.
    PickAt({55, 50}, 2);
    EXPECT_EQ(Selected(), (std::vector<LONG>{loose_, near_, far_}));
    Events().clear();
    // Mode 0 adds to the selection here, unlike a click in SelectByRubberBox, which replaces it.
    // The loose line is selected already, so the set stays the same.
    PickAt({105, 100});
    EXPECT_TRUE(Events().empty()) << "adding what is selected changes nothing";
    // A miss leaves the selection alone, where a plain click on nothing would clear it.
    PickAt({150, 150});
    EXPECT_TRUE(Events().empty()) << "no hit";
}

TEST_F(Chains, OnlyPickableCurvesOfTheLayerTakePart) {
    // Continues the chain exactly where the far line ends, so it would be the next link if hidden
    // layers counted.
    const LONG onHidden = Add(Line({30, 50}, {20, 50}), hidden_.Get());
    PickAt({55, 50});
    EXPECT_EQ(Selected(), (std::vector<LONG>{hit_, near_, far_})) << onHidden << " is on a hidden layer";
    selection_->Clear();
    // Limited to the hidden layer, the pick finds no curve at (55, 50) to start from, so there is
    // no chain at all.
    PickAt({55, 50}, 0, hidden_.Get());
    EXPECT_TRUE(Selected().empty());
}

TEST_F(Chains, MachineEngraveEntitiesJoinTheChainAndTextsDoNot) {
    LONG engrave = -1, text = -1;
    // The engrave entity runs on from (30, 50) to (20, 50), and the text starts where it ends. The
    // text has the geometry of a line, so its kind alone stops the chain there.
    AddProbe<EngraveProbe>(Line({30, 50}, {20, 50}), open_.Get(), &engrave, 1);
    AddProbe(Line({20, 50}, {10, 50}), open_.Get(), &text)->kind = UxDbTextType;
    PickAt({55, 50});
    EXPECT_EQ(Selected(), (std::vector<LONG>{hit_, near_, far_, engrave}));
}

// ---- Queries

TEST_F(Selecting, FindCurveAtPointTakesTheFirstFreeCurveInDrawingOrder) {
    // These three cover the same place and are drawn earlier, so any of them would win if its
    // layer did not rule it out.
    Add(Line({0, 50}, {100, 50}), locked_.Get());
    Add(Line({0, 50}, {100, 50}), hidden_.Get());
    Add(Line({0, 50}, {100, 50}), unselectable_.Get());
    const LONG first = Add(Line({0, 50}, {100, 50}));
    Add(Line({50, 0}, {50, 100}));
    // The point lies 0.05 above the horizontal line, within the reach of 0.1, and exactly on the
    // vertical one. The horizontal line still wins because it was drawn first.
    EXPECT_EQ(FindCurveAtPoint(app_.Get(), 0.1, 50, 50.05), first);
    EXPECT_EQ(FindCurveAtPoint(app_.Get(), 0.1, 20, 60), -1);
}

TEST_F(Selecting, CollectObjectsInRectKeepsDrawingOrderKindAndLayer) {
    const auto other = AddLayer(50);
    const LONG a = Add(Line({10, 10}, {20, 20}));
    Add(Line({10, 10}, {20, 20}), hidden_.Get());
    // Runs from y = 0 to y = 30, exactly between two sides of the rectangle, so touching a side
    // does not exclude an object.
    const LONG b = Add(Line({15, 0}, {15, 30}), other.Get());
    Add(Line({100, 100}, {110, 110}));
    LONG text = -1;
    AddProbe(Line({12, 12}, {13, 13}), open_.Get(), &text)->kind = UxDbTextType;
    auto rect = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    rect->set(0, 30, 0, 30);
    EXPECT_EQ(CollectObjectsInRect(app_.Get(), rect.Get(), UxDbGeometryType, nullptr), (IdList{a, b}));
    EXPECT_EQ(CollectObjectsInRect(app_.Get(), rect.Get(), UxDbGeometryType, other.Get()), IdList{b});
    EXPECT_EQ(CollectObjectsInRect(app_.Get(), rect.Get(), UxDbTextType, nullptr), IdList{text});
}

TEST_F(Selecting, IsSelectionUnlockedRefusesWhatCannotChangeShapeFreely) {
    const LONG line = Add(Line({0, 0}, {10, 0}));
    const LONG arc = Add(Arc({0, 0}, 5, 0, 1));
    const LONG lines = Add(Composite({Line({0, 0}, {1, 0}), Line({1, 0}, {1, 1})}).As<IUxGeCurve2d>());
    const LONG withArc = Add(Composite({Line({5, 0}, {0, 0}), Arc({0, 0}, 5, 0, 1)}).As<IUxGeCurve2d>());
    // The arc sits two levels deep, so the check has to descend into composites within composites.
    const LONG nested =
        Add(Composite({Line({0, 0}, {5, 0}), Composite({Arc({0, 0}, 5, 0, 1)}).As<IUxGeCurve2d>()}).As<IUxGeCurve2d>());
    const LONG locked = Add(Line({0, 0}, {10, 0}), locked_.Get());
    LONG text = -1, emptyPath = -1, withPath = -1, picture = -1;
    // Kind and geometry are set against each other: the text has the shape of a line and is
    // refused, the picture that of an arc and is accepted. For these two the kind decides.
    AddProbe(Line({0, 0}, {1, 0}), open_.Get(), &text)->kind = UxDbTextType;
    AddProbe(Arc({0, 0}, 5, 0, 1), open_.Get(), &picture)->kind = UxDbImageType;
    AddProbe<EngraveProbe>(Line({0, 0}, {1, 0}), open_.Get(), &emptyPath, 0);
    AddProbe<EngraveProbe>(Line({0, 0}, {1, 0}), open_.Get(), &withPath, 2);
    // One refusing object is enough to refuse the whole selection. An empty selection gives 0,
    // while an id that matches no object refuses nothing and gives 1.
    const struct {
        std::vector<LONG> selected;
        LONG unlocked;
    } cases[] = {
        {{}, 0},          {{line}, 1},     {{arc}, 0},           {{lines}, 1},
        {{withArc}, 0},   {{nested}, 0},   {{line, locked}, 0},  {{text}, 0},
        {{emptyPath}, 1}, {{withPath}, 0}, {{picture, line}, 1}, {{4242}, 1},
    };
    for (const auto& c : cases) {
        Select(c.selected);
        EXPECT_EQ(IsSelectionUnlocked(app_.Get()), c.unlocked) << testing::PrintToString(c.selected);
    }
}

TEST_F(Selecting, IsSelectionUnlockedTakesTheMachineEngraveEntityByItsPath) {
    // Uses the real entity instead of a probe, so its own path is what the query reads.
    const auto entity = com::MakeObject<kestrix::UxDbMachineEngrave>();
    entity->put_Geometry(Line({0, 0}, {10, 0}).As<IUxGeEntity2d>().Get());
    const LONG id = AddEntity(static_cast<IUxDbEntity*>(entity.Get()), open_.Get());
    Select({id});
    EXPECT_EQ(IsSelectionUnlocked(app_.Get()), 1);
    com::ComPtr<IDispatch> path;
    entity->GetTechnicGeometrySet(path.Put());
    // The set handed out is the entity's own, so adding a line to it gives the entity a path and
    // turns the answer from 1 to 0 without selecting it again.
    path.As<ISet>()->Add(Line({0, -1}, {0, 0}).Get());
    EXPECT_EQ(IsSelectionUnlocked(app_.Get()), 0);
}

TEST_F(Selecting, ArrayOutputIsActiveWithMoreThanOneRowOrColumn) {
    const struct { LONG rows, columns, active; } cases[] = {{1, 1, 0}, {1, 2, 1}, {2, 1, 1}, {3, 4, 1}};
    for (const auto& c : cases) {
        map_->put_ArrayRow(c.rows);
        map_->put_Arraycolumn(c.columns);
        EXPECT_EQ(IsArrayOutputActive(app_.Get()), c.active) << c.rows << " x " << c.columns;
    }
}

TEST_F(Selecting, CountFeatureObjectsLeavesSystemLayersOut) {
    Add(Line({0, 0}, {1, 0}));
    Add(Line({0, 0}, {1, 0}), hidden_.Get());
    Add(Line({0, 0}, {1, 0}), system_layer_.Get());
    // The line on the hidden layer counts, so visibility plays no part here; only the system layer
    // is left out.
    EXPECT_EQ(CountFeatureObjects(app_.Get()), 2);
}

TEST_F(Selecting, HidingPropertiesByIdsPassesOverUnknownIds) {
    LONG a = -1, b = -1;
    const auto first = AddProbe(Line({0, 0}, {1, 0}), open_.Get(), &a);
    const auto second = AddProbe(Line({0, 0}, {1, 0}), open_.Get(), &b);
    // The first probe is hidden here and once more through the selection, the second only through
    // the selection, which gives the counts 2 and 1. The unknown 4242 adds nothing and must not
    // stop the rest.
    HideEntityPropertiesByIds(app_.Get(), NewIdList({a, 4242}).Get());
    Select({a, b});
    HideSelectedEntityProperties(app_.Get(), selection_.Get());
    HideEntityProperty(app_.Get(), 4242);
    EXPECT_EQ(first->hidden, 2);
    EXPECT_EQ(second->hidden, 1);
}

// ---- Snapping, the table and moving everything

TEST_F(Selecting, SnapTakesTheFirstVertexInDrawingOrderNotTheNearest) {
    // Its vertex lies exactly on the first test point, so it would win if hidden layers took part.
    Add(Line({100, 100}, {110, 100}), hidden_.Get());
    // This vertex is 0.4 from (100, 100) and the next line's only about 0.14. Both are within 0.5,
    // and the one drawn first is expected.
    Add(Line({100.4, 100}, {120.4, 120}));
    Add(Line({100.1, 100.1}, {90, 80}));
    // The second point is about 0.28 from the sloping line, and its foot there is (110.4, 110). It
    // snaps only when curves is 1. The point (100.7, 100.7) is more than 0.5 from both vertices.
    const struct {
        XY point;
        LONG curves;
        LONG answer;
        XY snapped;
    } cases[] = {
        {{100, 100}, 0, kSnapVertex, {100.4, 100}},
        {{110.6, 109.8}, 1, kSnapCurve, {110.4, 110}},
        {{110.6, 109.8}, 0, kSnapNone, {110.6, 109.8}},
        {{100.7, 100.7}, 0, kSnapNone, {100.7, 100.7}},
        {{50, 50}, 1, kSnapNone, {50, 50}},
    };
    for (const auto& c : cases) {
        // The coordinates go in and come back through the same variables. Without a snap they must
        // keep their values.
        double x = c.point.x, y = c.point.y;
        EXPECT_EQ(SnapPointToEntities(app_.Get(), &x, &y, 0.5, c.curves), c.answer) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(x, c.snapped.x, 1e-9);
        EXPECT_NEAR(y, c.snapped.y, 1e-9);
    }
}

TEST_F(Selecting, ZoomToTableShowsTheTableWithAFivePercentMargin) {
    com::ComPtr<IUxView> view;
    app_->GetActiveView(view.Put());
    com::ComPtr<IBackGround> table;
    view->GetBackGround(table.Put());
    // The margin is taken from each side's own length: 600 gives 30 and 400 gives 20. Centred on
    // (10, 20) the table spans -290 to 310 and -180 to 220, which the margin widens to the bounds
    // listed. The last case expects the view of the one before, so their order matters.
    const struct {
        LONG width, height;
        double ox, oy;
        bool centred;
        Box visible;
    } cases[] = {
        {600, 400, 0, 0, false, {-30, 630, -20, 420}},
        {600, 400, 10, 20, true, {-320, 340, -200, 240}},
        {0, 400, 0, 0, false, {-320, 340, -200, 240}},  // no table: the view stays
    };
    for (const auto& c : cases) {
        table->put_BackWidth(c.width);
        table->put_BackHeight(c.height);
        table->SetOrignPosition(c.ox, c.oy);
        table->put_IsCenterCoordinate(c.centred ? VARIANT_TRUE : VARIANT_FALSE);
        ZoomToTable(app_.Get());
        Box visible{};
        transformation_->GetVisibleBounds(&visible.xMin, &visible.xMax, &visible.yMin, &visible.yMax);
        EXPECT_EQ(visible, c.visible) << c.width << " x " << c.height;
    }
}

TEST_F(Selecting, MoveAllFeatureObjectsLeavesSystemLayersAndTheUndoStackAlone) {
    const LONG feature = Add(Line({0, 0}, {1, 0}));
    const LONG marker = Add(Line({0, 0}, {1, 0}), system_layer_.Get());
    // Only the feature line shifts, from x 0 to 1 and y 0 to x 2 to 3 and y 3. The move records no
    // step and raises no event.
    MoveAllFeatureObjects(app_.Get(), 2, 3);
    EXPECT_EQ(BoxOf(feature), (Box{2, 3, 3, 3}));
    EXPECT_EQ(BoxOf(marker), (Box{0, 1, 0, 0}));
    EXPECT_FALSE(CanUndo());
    EXPECT_TRUE(Events().empty());
}

}  // namespace
