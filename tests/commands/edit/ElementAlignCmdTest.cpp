/*
 * Drives the align command on rectangles: the objects selected earlier move to line up with the
 * last one selected, which stays where it is. Each test makes its selection first, then creates
 * the command with a mode and clicks it. The resulting boxes, the undo step and the enabled state
 * are what the tests check.
 */
#include "commands/edit/arrange/ElementAlignCmd.h"

#include <gtest/gtest.h>

#include "tests/commands/edit/ObjectCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

class ElementAlign : public ObjectCommandFixture {
protected:
    com::ComPtr<ElementAlignCmd> Command(LONG mode) {
        auto command = MakeCommand<ElementAlignCmd>();
        command->put_AlignMode(mode);
        return command;
    }
};

TEST_F(ElementAlign, EveryModeLinesUpTheOthersOnTheLastSelectedInOneStep) {
    // The reference R spans (100, 50)-(140, 70); the moved box E spans (0, 0)-(10, 20).
    const struct {
        LONG mode;
        // The box lists x minimum, x maximum, y minimum, y maximum. In mode 5 the reference's
        // centre is x 120, so the 10 wide box goes to 115 to 125. Modes 2, 3 and 4 give the same
        // result because both boxes are 20 high.
        Box moved;
    } cases[] = {
        {0, {100, 110, 0, 20}}, {1, {130, 140, 0, 20}}, {2, {0, 10, 50, 70}},    {3, {0, 10, 50, 70}},
        {4, {0, 10, 50, 70}},   {5, {115, 125, 0, 20}}, {6, {115, 125, 50, 70}},
    };
    for (const auto& c : cases) {
        const LONG moved = AddRectangle({0, 0}, {10, 20});
        // The reference may lie on the locked layer, since it does not move.
        const LONG reference = AddRectangle({100, 50}, {140, 70}, locked_.Get());
        Select({moved, reference});
        auto command = Command(c.mode);
        ASSERT_TRUE(IsEnabled(command)) << c.mode;
        ExpectOneStep([&] { ASSERT_EQ(command->OnClick(), S_OK); });
        EXPECT_EQ(BoxOf(moved), c.moved) << c.mode;
        EXPECT_EQ(BoxOf(reference), (Box{100, 140, 50, 70}));
        system_->Remove(moved);
        system_->Remove(reference);
    }
}

TEST_F(ElementAlign, TheSelectionOrderPicksTheReference) {
    const LONG a = AddRectangle({0, 0}, {10, 10});
    const LONG b = AddRectangle({50, 0}, {70, 10});
    Select({b, a});
    ASSERT_EQ(Command(0)->OnClick(), S_OK);
    EXPECT_EQ(BoxOf(b).xMin, BoxOf(a).xMin);
    EXPECT_EQ(BoxOf(a).xMin, 0);
}

TEST_F(ElementAlign, DisabledBelowTwoObjectsOrWithALockedObjectThatWouldMove) {
    const LONG a = AddRectangle({0, 0}, {10, 10});
    const LONG b = AddRectangle({50, 0}, {70, 10});
    const LONG locked = AddRectangle({20, 20}, {30, 30}, locked_.Get());
    // In the two longer selections the locked object is not the last one, so it would have to
    // move.
    for (const std::vector<LONG>& selection : {std::vector<LONG>{a}, {locked, a, b}, {a, locked, b}}) {
        Select(selection);
        auto command = Command(0);
        EXPECT_FALSE(IsEnabled(command)) << selection.size();
        ExpectNothingDone(command);
    }
}

}  // namespace
