/*
 * Exercises the commands that group, ungroup, combine, uncombine and split polylines, each on a
 * small drawing built within the test. A test selects objects by id, clicks a command and then
 * reads the result from the selection, the drawing order, the layers and the members or geometries
 * of the new object. Commands act on the current selection, so Select has to come before each
 * click, and the ids of new objects are taken from the selection that the command leaves behind.
 * Undo, and in one test a save and reload, show that the drawing stays whole afterwards.
 */
#include "commands/edit/arrange/GroupCommands.h"

#include <gtest/gtest.h>

#include "core/interfaces/MultiGraphicsInterface.h"
#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class GroupCommands : public ObjectCommandFixture {
protected:
    // Groups the ids, selected in that order; the group's id.
    LONG Group(const std::vector<LONG>& ids) {
        // The group's id comes from the selection, since OnClick returns no id; this relies on the
        // command leaving the new group selected. An empty selection gives -1.
        Select(ids);
        EXPECT_EQ(MakeCommand<CreateGroupCmd>()->OnClick(), S_OK);
        return Selected().empty() ? -1 : Selected().front();
    }
    // Ungroups the selected group.
    void Ungroup(bool all = false) {
        auto command = MakeCommand<UnGroupCmd>();
        // With false one level is dissolved and inner groups survive; with true the inner groups
        // are dissolved too.
        command->put_UnGroupAll(all ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(command->OnClick(), S_OK);
    }
    com::ComPtr<IUxDbGroup> GroupOf(LONG id) { return Entity(id).As<IUxDbGroup>(); }
    // Lists the member ids in the group's own order, so that a comparison checks the order as well
    // as the contents.
    std::vector<LONG> MembersOf(LONG id) {
        std::vector<LONG> ids;
        LONG count = 0;
        GroupOf(id)->GetCount(&count);
        for (LONG i = 0; i < count; ++i) {
            LONG member = -1;
            GroupOf(id)->GetID(i, &member);
            ids.push_back(member);
        }
        return ids;
    }
    com::ComPtr<IUxDbMultiGraphics> CombinedOf(LONG id) { return Entity(id).As<IUxDbMultiGraphics>(); }
    LONG GeometryCount(LONG id) {
        LONG count = 0;
        CombinedOf(id)->GetCount(&count);
        return count;
    }
    // Writes the project file and reads it back into the application; false when it does not read.
    bool SaveAndReopen() {
        const auto path = com::Bstr::FromUtf8((win::DataFolder() / "grouped.uxp").string());
        VARIANT_BOOL done = VARIANT_FALSE;
        EXPECT_EQ(app_->WriteFile(path.Get(), nullptr, 1000, &done), S_OK);
        EXPECT_TRUE(done);
        // Reset, because the flag still holds the success of the write and would hide a read that
        // never sets it.
        done = VARIANT_FALSE;
        const bool read = app_->ReadFile(path.Get(), nullptr, 1000, &done) == S_OK && done != VARIANT_FALSE;
        // The application is asked again for its map and tables after the read, so that Order,
        // Entity and the other helpers look at what was loaded and not at the objects held from
        // before.
        map_ = nullptr;
        app_->GetMap(map_.Put());
        map_->get_ShapeTable(shapes_.Put());
        map_->get_SystemTable(system_.Put());
        return read;
    }
};

TEST_F(GroupCommands, AGroupTakesItsFirstMembersLayerAndUngroupingGivesEveryMemberItsOwn) {
    // Unlocked first, because members on locked layers are left out of a group and the layer is
    // needed here for the first member.
    locked_->put_Lock(VARIANT_FALSE);
    const LONG first = AddLine({0, 0}, {10, 0}, locked_.Get());
    const LONG second = AddLine({0, 10}, {10, 10}, hidden_.Get());
    LONG group = -1;
    ExpectOneStep([&] { group = Group({first, second}); }, {first, second});
    EXPECT_EQ(Order(), std::vector<LONG>{group});
    EXPECT_EQ(KindOfObject(group), UxDbGroupType);
    // The two members stand on different layers, so this tells the first member's layer from the
    // second's.
    EXPECT_EQ(LayerOfObject(group).Get(), locked_.Get());
    EXPECT_EQ(MembersOf(group), (std::vector<LONG>{first, second}));

    Select({group});
    std::vector<LONG> selected;
    ExpectOneStep(
        [&] {
            Ungroup();
            // Copied within the step, so the check below does not depend on what ExpectOneStep
            // does to the selection afterwards.
            selected = Selected();
        },
        {group});
    EXPECT_EQ(Order(), (std::vector<LONG>{first, second}));
    EXPECT_EQ(selected, (std::vector<LONG>{first, second}));
    // The group stood on one layer, yet each line is back on its own: grouping must not overwrite
    // the layers of the members.
    EXPECT_EQ(LayerOfObject(first).Get(), locked_.Get());
    EXPECT_EQ(LayerOfObject(second).Get(), hidden_.Get());
}

TEST_F(GroupCommands, AnUngroupedDrawingAndAnUndoneUngroupBothSaveAndReadBack) {
    const LONG a = AddLine({0, 0}, {10, 0});
    const LONG b = AddLine({0, 10}, {10, 10});
    const LONG group = Group({a, b});
    Select({group});
    Ungroup();
    ASSERT_TRUE(SaveAndReopen());
    // The ids themselves survive the round trip, not just the number of objects; the second half
    // of the test goes on using a and b.
    EXPECT_EQ(Order(), (std::vector<LONG>{a, b}));

    const LONG again = Group({a, b});
    Select({again});
    Ungroup();
    // The undo brings the group back before the save, so the file is written from a state that
    // undo restored.
    ASSERT_TRUE(UndoOnce());
    ASSERT_TRUE(SaveAndReopen());
    // An assertion that stops the test, since front() on an empty list below would be undefined.
    // The reloaded group is looked up by its place in the order, without relying on its earlier
    // id.
    ASSERT_EQ(Order().size(), 1u);
    EXPECT_EQ(KindOfObject(Order().front()), UxDbGroupType);
    EXPECT_EQ(MembersOf(Order().front()).size(), 2u);
}

TEST_F(GroupCommands, UngroupingAllDissolvesNestedGroupsOnly) {
    for (bool all : {false, true}) {
        const LONG a = AddLine({0, 0}, {10, 0});
        const LONG b = AddLine({0, 10}, {10, 10});
        const LONG c = AddLine({0, 20}, {10, 20});
        const LONG inner = Group({a, b});
        // The outer group holds another group and a line. Ungrouping one level therefore leaves
        // {inner, c}, and ungrouping all leaves {a, b, c}.
        const LONG outer = Group({inner, c});
        Select({outer});
        Ungroup(all);
        const std::vector<LONG> expected = all ? std::vector<LONG>{a, b, c} : std::vector<LONG>{inner, c};
        EXPECT_EQ(Order(), expected) << all;
        // Empties the drawing for the next pass, whose expected order lists only its own objects.
        for (LONG id : Order()) system_->Remove(id);
    }
}

TEST_F(GroupCommands, ObjectsOnLockedLayersStayOutOfGroupsAndCombinedObjects) {
    const LONG open = AddLine({0, 0}, {10, 0});
    const LONG other = AddLine({0, 10}, {10, 10});
    const LONG locked = AddLine({0, 20}, {10, 20}, locked_.Get());
    auto group = MakeCommand<CreateGroupCmd>();
    auto combine = MakeCommand<CreateCombineCmd>();
    // Two objects are selected but only one is on an unlocked layer, and one is too few for either
    // command.
    Select({open, locked});
    EXPECT_FALSE(IsEnabled(group));
    EXPECT_FALSE(IsEnabled(combine));
    ExpectNothingDone(group);
    ExpectNothingDone(combine);

    Select({locked, open, other});
    EXPECT_TRUE(IsEnabled(group));
    ASSERT_EQ(group->OnClick(), S_OK);
    const LONG made = Selected().front();
    // The locked line comes first in the selection, yet it neither joins the group nor prevents
    // it; it keeps its place in the drawing order ahead of the new group.
    EXPECT_EQ(MembersOf(made), (std::vector<LONG>{open, other}));
    EXPECT_EQ(Order(), (std::vector<LONG>{locked, made}));
}

TEST_F(GroupCommands, CombiningCopiesTheGeometrySoThatUndoRestoresTheOriginals) {
    const LONG a = AddPolyline({{0, 0}, {10, 0}, {10, 10}});
    const LONG b = AddLine({20, 0}, {30, 0}, hidden_.Get());
    // The current layer differs from the layers of both originals, so the check further down shows
    // that the combined object goes to the current layer and does not inherit one.
    map_->put_CurrentLayer(unselectable_.Get());
    const DrawingState start = State({a, b});
    Select({a, b});
    ASSERT_EQ(MakeCommand<CreateCombineCmd>()->OnClick(), S_OK);
    const LONG combined = Selected().front();
    EXPECT_EQ(Order(), std::vector<LONG>{combined});
    EXPECT_EQ(GeometryCount(combined), 2);
    EXPECT_EQ(LayerOfObject(combined).Get(), unselectable_.Get());

    // A node edit changes the combined object's geometry in place.
    com::ComPtr<IUxGeEntity2d> part;
    CombinedOf(combined)->get(0, part.Put());
    // Moves the polyline's second point from (10, 0) to (55, 55) in the combined object. If that
    // object shared its geometry with the original, undo would bring the polyline back with the
    // moved point and the final comparison would fail.
    part.As<IUxGePolyline2d>()->setFitPointAt(1, Point({55, 55}).Get());
    Select({combined});
    ASSERT_EQ(MakeCommand<UnCombineCmd>()->OnClick(), S_OK);
    // The first undo takes back the uncombining, the second the combining.
    ASSERT_TRUE(UndoOnce());
    ASSERT_TRUE(UndoOnce());
    EXPECT_EQ(State({a, b}), start);
}

TEST_F(GroupCommands, CombiningLeavesPicturesAndTextsWhereTheyAre) {
    const LONG a = AddLine({0, 0}, {10, 0});
    const LONG picture = AddPicture(false);
    const auto text = Make<IUxDbEntity>(CLSID_UxDbText);
    // The text carries a line as its geometry, so it is the kind of the object, not a lack of
    // geometry, that keeps it out of the combination.
    text->put_Geometry(Line({0, 30}, {5, 30}).As<IUxGeEntity2d>().Get());
    const LONG textObject = AddEntity(text.Get(), open_.Get());
    const LONG b = AddLine({0, 10}, {10, 10});
    Select({a, picture, textObject, b});
    LONG combined = -1;
    ExpectOneStep(
        [&] {
            EXPECT_EQ(MakeCommand<CreateCombineCmd>()->OnClick(), S_OK);
            combined = Selected().front();
        },
        {a, b});
    // Picture and text keep their order, and the combined object comes after them.
    EXPECT_EQ(Order(), (std::vector<LONG>{picture, textObject, combined}));
    EXPECT_EQ(GeometryCount(combined), 2);

    Select({picture, textObject});
    EXPECT_FALSE(IsEnabled(MakeCommand<CreateCombineCmd>()));
}

TEST_F(GroupCommands, CombiningGathersGroupsAndCombinedObjectsAndUncombiningSplitsThemOnTheCurrentLayer) {
    const LONG a = AddLine({0, 0}, {10, 0});
    const LONG b = AddLine({0, 10}, {10, 10});
    const LONG c = AddLine({0, 20}, {10, 20});
    const LONG group = Group({a, b});
    Select({group, c});
    ASSERT_EQ(MakeCommand<CreateCombineCmd>()->OnClick(), S_OK);
    const LONG combined = Selected().front();
    // The group counts as its two lines, not as one part: 2 from the group and 1 from c.
    EXPECT_EQ(GeometryCount(combined), 3);

    // Changed between combining and uncombining, so that the parts can be seen to take the layer
    // that is current at the moment of the split.
    map_->put_CurrentLayer(hidden_.Get());
    Select({combined});
    std::vector<LONG> parts;
    ExpectOneStep(
        [&] {
            EXPECT_EQ(MakeCommand<UnCombineCmd>()->OnClick(), S_OK);
            parts = Selected();
        },
        {combined});
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(Order(), parts);
    for (LONG id : parts) {
        EXPECT_EQ(KindOfObject(id), UxDbGeometryType);
        EXPECT_EQ(LayerOfObject(id).Get(), hidden_.Get());
    }
    // The parts come out in the order in which they were gathered, group members first, so the
    // third is c.
    EXPECT_EQ(Ends(parts[2]), (Points{{0, 20}, {10, 20}}));
}

TEST_F(GroupCommands, APolylineBecomesOneLinePerSegmentButPointsThatCoincideGiveNone) {
    // Four points would give three segments, but a closing pair at the same place gives none,
    // hence 2 in the first row. The third row has a last segment 2e-14 long, which still counts:
    // only points closer than that may be taken as coinciding.
    const struct {
        Points points;
        size_t segments;  // 0: the polyline is removed; 1: nothing happens
    } cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {10, 10}}, 2},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 3},
        {{{0, 0}, {10, 0}, {10, 2e-14}}, 2},
        {{{0, 0}, {10, 0}, {10, 0}}, 1},
        {{{5, 5}, {5, 5}, {5, 5}}, 0},
    };
    for (const auto& c : cases) {
        const LONG polyline = AddPolyline(c.points, hidden_.Get());
        Select({polyline});
        auto command = MakeCommand<UnGroupPolylineCmd>();
        ASSERT_TRUE(IsEnabled(command));
        if (c.segments == 1) {
            // The command is enabled here although the click does nothing, because the one usable
            // segment shows up only when the points are compared.
            ExpectNothingDone(command);
        } else {
            std::vector<LONG> lines;
            ExpectOneStep(
                [&] {
                    EXPECT_EQ(command->OnClick(), S_OK);
                    lines = Selected();
                },
                {polyline});
            EXPECT_FALSE(InDrawing(polyline));
            ASSERT_EQ(lines.size(), c.segments);
            for (LONG id : lines) {
                EXPECT_EQ(KindOfGeometry(id), UxLine2dType);
                EXPECT_EQ(LayerOfObject(id).Get(), hidden_.Get());
            }
            if (!lines.empty()) {
                // The last line must end at the point whose index equals the number of segments,
                // for example points[2] for two. This holds because repeated points stand at the
                // end of the rows in the table; a new row with a repeat in the middle would break
                // it.
                EXPECT_EQ(Ends(lines.back()).back(), c.points[c.segments]);
            }
        }
        for (LONG id : Order()) system_->Remove(id);
    }
}

TEST_F(GroupCommands, ASelectionACommandDoesNotTakeDoesNothing) {
    const LONG line = AddLine({0, 0}, {10, 0});
    const LONG twoPoints = AddPolyline({{0, 5}, {10, 5}});
    const LONG other = AddLine({0, 10}, {10, 10});
    const LONG group = Group({line, other});
    // Three separate points, so the polyline could be split if its layer were not locked.
    const LONG locked = AddPolyline({{0, 0}, {1, 0}, {1, 1}}, locked_.Get());
    const struct {
        const char* name;
        std::vector<LONG> selection;
    } cases[] = {
        {"group one object", {twoPoints}},
        {"uncombine a group", {group}},
        {"ungroup a line", {twoPoints}},
        {"ungroup two", {group, twoPoints}},
        {"split a two-point polyline", {twoPoints}},
        {"split on a locked layer", {locked}},
    };
    // Matched with the cases by index: the first command gets the first selection, and so on. A
    // case added above needs its command at the same place here.
    const auto commands = std::vector<com::ComPtr<ICommand>>{
        MakeCommand<CreateGroupCmd>().As<ICommand>(),     MakeCommand<UnCombineCmd>().As<ICommand>(),
        MakeCommand<UnGroupCmd>().As<ICommand>(),         MakeCommand<UnGroupCmd>().As<ICommand>(),
        MakeCommand<UnGroupPolylineCmd>().As<ICommand>(), MakeCommand<UnGroupPolylineCmd>().As<ICommand>()};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Select(cases[i].selection);
        EXPECT_FALSE(IsEnabled(commands[i])) << cases[i].name;
        ExpectNothingDone(commands[i]);
    }
}

}  // namespace
