/*
 * Checks how the transform commands present themselves and what the selection helpers report. The
 * parameterised test creates each listed command by its class id and questions it without an
 * application. The last test builds rectangles on open, hidden and locked layers, and compares the
 * helpers' answers as the selection changes.
 */
#include "commands/draw/TransformSupport.h"

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "tests/commands/draw/TransformCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

struct BuiltCommand {
    const CLSID* clsid;
    const char* name;
    const char* category;
    // Whether the object also offers ITool, as a command does that goes on to take mouse input.
    bool tool;
};

class TransformCommandClasses : public TransformCommandFixture, public testing::WithParamInterface<BuiltCommand> {};

TEST_P(TransformCommandClasses, AreCreatedByTheLibraryWithTheirNamesAndCategories) {
    auto command = com::CreateInstance<ICommand>(*GetParam().clsid);
    // Stops here on a failed creation, since the calls below go through the pointer.
    ASSERT_TRUE(command) << GetParam().name;
    com::Bstr name, category;
    EXPECT_EQ(command->get_Name(name.Out()), S_OK);
    EXPECT_EQ(command->get_Category(category.Out()), S_OK);
    // Names and categories are compared exactly, including case: "Edit" and "edit" are different
    // categories in the table.
    EXPECT_EQ(name.Utf8(), GetParam().name);
    EXPECT_EQ(category.Utf8(), GetParam().category);
    EXPECT_EQ(static_cast<bool>(command.As<ITool>()), GetParam().tool);
    // Starts as true, so the command itself has to write false.
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(command->get_Enabled(&enabled), S_OK);
    EXPECT_EQ(enabled, VARIANT_FALSE) << "without an application";
    EXPECT_EQ(command->OnClick(), S_OK) << "without an application";
}

INSTANTIATE_TEST_SUITE_P(
    All, TransformCommandClasses,
    testing::Values(BuiltCommand{&CLSID_MoveDataByNodeCmd, "MoveDataByNode", "Edit", true},
                    BuiltCommand{&CLSID_MoveObjectCmd, "Move Object", "graphics operate", false},
                    BuiltCommand{&CLSID_MirrorElementHCmd, "hmirror", "edit", false},
                    BuiltCommand{&CLSID_MirrorElementVCmd, "vertical mirror", "graphics operate", false},
                    BuiltCommand{&CLSID_SimpleRotationCmd, "simpleRotate", "edit", false},
                    BuiltCommand{&CLSID_RotationElementCmd, "rotate", "graphics operate", true},
                    BuiltCommand{&CLSID_SetSelectedElementSizeCmd, "scale", "graphics operate", false},
                    BuiltCommand{&CLSID_AdjustRelativePosCmd, "RelativePosition", "graphics operate", false}));

TEST_F(TransformCommandFixture, TheSelectionBoxCoversTheVisibleSelectedObjectsOnly) {
    EXPECT_FALSE(SelectionBoxOf(app_.Get()));
    const LONG a = AddRectangle({10, 10}, {20, 15});
    const LONG b = AddRectangle({30, 40}, {35, 50});
    // If this rectangle counted, the box would start at -50 instead of 10.
    const LONG hidden = AddRectangle({-50, -50}, {0, 0}, hidden_.Get());
    Select({a, b, hidden});
    const auto box = SelectionBoxOf(app_.Get());
    ASSERT_TRUE(box);
    // The order is xMin, xMax, yMin, yMax. The centre is (10 + 35) / 2 = 22.5 and the height 50 -
    // 10 = 40.
    EXPECT_EQ((Box{box->xMin, box->xMax, box->yMin, box->yMax}), (Box{10, 35, 10, 50}));
    EXPECT_EQ(box->CentreX(), 22.5);
    EXPECT_EQ(box->Height(), 40.0);
    EXPECT_FALSE(SelectionHasLockedObject(app_.Get()));
    // One locked object among the selected ones is enough.
    Select({a, AddRectangle({0, 0}, {1, 1}, locked_.Get())});
    EXPECT_TRUE(SelectionHasLockedObject(app_.Get()));
}

}  // namespace
