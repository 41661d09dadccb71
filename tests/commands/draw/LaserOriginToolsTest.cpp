/*
 * Drives the laser-origin marker through the free functions, through a tool that follows the
 * drawing, and through that tool's dialog and mouse clicks. Fixture tests start with the marker at
 * (10, 10), so finding it there at the end means that nothing moved it. Origin() reads the marker
 * back from the drawing, Edits() reads what the dialog shows, and the event list tells whether a
 * move was announced. A tool reacts to change events of the map, so it must exist before the
 * rectangle it is meant to follow is added.
 */
#include "commands/draw/LaserOriginTools.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <algorithm>

#include "platform/ui/Cursor.h"
#include "shell/settings/NumberText.h"

#include "tests/commands/draw/MarkerToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Control numbers of the dialog's X and Y position boxes, as GetDlgItem takes them.
constexpr int kEditX = 274;
constexpr int kEditY = 276;

using LaserOrigin = MarkerToolFixture;

// The 600 × 400 table accepts points up to 0.1 beyond its edges: x = 600.05 is taken, 600.2 is
// not. With centred coordinates the same table runs from -300 to 300 and from -200 to 200, so x =
// 350 is refused although it would fit the uncentred range. NAN must be refused as well.
TEST_F(LaserOrigin, IsPlacedOnTheTableWidenedByATenth) {
    struct Case {
        bool centred;
        XY at;
        bool placed;
    };
    const Case cases[] = {
        {false, {600.05, -0.05}, true}, {false, {600.2, 0}, false}, {false, {300, 400.09}, true},
        {false, {-0.2, 10}, false},     {false, {NAN, 10}, false},  {true, {-300.05, 200.05}, true},
        {true, {350, 0}, false},        {true, {0, -200.2}, false},
    };
    for (const Case& c : cases) {
        background_->put_IsCenterCoordinate(c.centred ? VARIANT_TRUE : VARIANT_FALSE);
        // Starting each case from (1, 1), which is on the table in both coordinate modes, shows a
        // refused call as an origin still at (1, 1) and not as a leftover of the case before.
        ASSERT_TRUE(SetLaserOrigin(app_.Get(), 1, 1, false));
        EXPECT_EQ(SetLaserOrigin(app_.Get(), c.at.x, c.at.y, false), c.placed) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(Origin(), (c.placed ? c.at : XY{1, 1})) << c.at.x << ", " << c.at.y;
    }
}

TEST_F(LaserOrigin, AnnouncesAMoveOnlyWhenAskedAndWhenItMoved) {
    EXPECT_TRUE(SetLaserOrigin(app_.Get(), 20, 30, false));
    EXPECT_TRUE(Events().empty());
    // x = 900 is off the table, so this move is refused, and a refused move must stay silent even
    // though an announcement was asked for.
    EXPECT_FALSE(SetLaserOrigin(app_.Get(), 900, 30, true));
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(SetLaserOrigin(app_.Get(), 40, 30, true));
    EXPECT_EQ(Events(), (std::vector<MapEvent>{{ChangeType_TechnicsStopPoint, {}, false}}));
}

TEST_F(LaserOrigin, IsTheFirstMinus100EntityAndOnlyWhenItIsAPoint) {
    // A reference marker and a -100 code on a feature layer do not count.
    AddMarker(AddLayer(-200, UxSystemLayer).Get(), {1, 2});
    // This layer has the code -100 but is not a system layer, so the marker on it must not be
    // found in place of the fixture's one at (10, 10).
    AddMarker(AddLayer(-100).Get(), {3, 4});
    EXPECT_EQ(Origin(), (XY{10, 10}));

    // A first -100 entity that is no point hides the point behind it.
    system_->RemoveTo(Add(Line({0, 0}, {5, 5}), system_layer_.Get()), 0);
    // Finding the marker looks only for the first entity and succeeds with the line; reading or
    // setting the position needs a point and fails.
    EXPECT_TRUE(FindLaserOriginMarker(app_.Get()));
    // The start value -1 lets the checks below show that a failed read leaves both outputs
    // unwritten.
    double x = -1, y = -1;
    EXPECT_FALSE(GetLaserOrigin(app_.Get(), &x, &y));
    EXPECT_FALSE(SetLaserOrigin(app_.Get(), 50, 50, true));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// The marker on its system layer is not feature data, and neither is an entity that was put into
// the shapes without a layer. A line on the hidden layer is: visibility plays no part.
TEST_F(LaserOrigin, FeatureDataPassesOverEntitiesWithoutALayer) {
    EXPECT_FALSE(HasFeatureData(map_.Get()));
    auto loose = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    loose->put_Geometry(Line({0, 0}, {1, 1}).Get());
    LONG id = -1;
    ASSERT_EQ(shapes_->Add(loose.Get(), &id), S_OK);
    EXPECT_FALSE(HasFeatureData(map_.Get()));
    Add(Line({0, 0}, {1, 1}), hidden_.Get());
    EXPECT_TRUE(HasFeatureData(map_.Get()));
}

// An anchor number and the place where the origin must be afterwards.
struct AnchorCase {
    LONG anchor;
    XY at;
};

// Anchors count row by row from the left top: 1 is (20, 90), 5 is the middle ((20 + 120) / 2, (30
// + 90) / 2) = (70, 60), and 9 is the right bottom (120, 30). Numbers outside 1 to 9, here 0 and
// 10, leave the origin at (10, 10).
class OriginAnchor : public MarkerToolFixture, public testing::WithParamInterface<AnchorCase> {};

// The data spans (20, 30)-(120, 90).
TEST_P(OriginAnchor, IsAPointOfTheArrayBound) {
    Add(Polyline({{20, 30}, {120, 90}}));
    MoveLaserOriginToAnchor(app_.Get(), GetParam().anchor, false, false);
    EXPECT_EQ(Origin(), GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(LaserOrigin, OriginAnchor,
                         testing::Values(AnchorCase{1, {20, 90}}, AnchorCase{2, {70, 90}}, AnchorCase{3, {120, 90}},
                                         AnchorCase{4, {20, 60}}, AnchorCase{5, {70, 60}}, AnchorCase{6, {120, 60}},
                                         AnchorCase{7, {20, 30}}, AnchorCase{8, {70, 30}}, AnchorCase{9, {120, 30}},
                                         AnchorCase{0, {10, 10}}, AnchorCase{10, {10, 10}}));

// Asked for the selection's anchor while nothing is selected, the call does not fall back on the
// whole drawing. With the first polyline selected the middle is (70, 60); both polylines together
// would give (90, 100).
TEST_F(LaserOrigin, AnchorsOfTheSelectionNeedASelection) {
    const LONG first = Add(Polyline({{20, 30}, {120, 90}}));
    Add(Polyline({{150, 150}, {160, 170}}));
    MoveLaserOriginToAnchor(app_.Get(), 5, true, false);
    EXPECT_EQ(Origin(), (XY{10, 10}));
    Select({first});
    MoveLaserOriginToAnchor(app_.Get(), 5, true, false);
    EXPECT_EQ(Origin(), (XY{70, 60}));
}

// The marker is drawn with an inverting raster mode, so drawing it a second time at the same place
// gives back the pixels beneath. Nothing may move the marker or repaint the window between the two
// calls, or the second would leave traces.
TEST_F(LaserOrigin, ToggleDrawsTheMarkerInvertingAndASecondRestoresTheWindow) {
    SetLaserOrigin(app_.Get(), 100, 100, false);
    const QImage before = window_->grab().toImage();
    ToggleLaserOriginMarker(app_.Get());
    const QImage marked = window_->grab().toImage();
    EXPECT_NE(marked, before);
    ToggleLaserOriginMarker(app_.Get());
    EXPECT_EQ(window_->grab().toImage(), before);

    com::ComPtr<IUxSymbol> symbol;
    system_layer_->get_Symbol(symbol.Put());
    // Starts from another mode, so a getter that writes nothing cannot pass the check.
    SymbolRasterOpCode mode = SymR2_COPYPEN;
    symbol->get_RasterMode(&mode);
    EXPECT_EQ(mode, SymR2_NOTXORPEN);
}

// A number out of range becomes 1 and is not clamped to the nearest end: "12" gives 1, not 9. Text
// without a number and empty text give 1 too, while a leading blank is skipped.
TEST(AnchorFromSetting, CountsEverythingOutsideOneToNineAsOne) {
    const struct {
        const char* text;
        LONG anchor;
    } cases[] = {{"7", 7}, {"9", 9}, {"0", 1}, {"abc", 1}, {"12", 1}, {"-3", 1}, {"", 1}, {" 4", 4}};
    for (const auto& c : cases) EXPECT_EQ(AnchorFromSetting(c.text), c.anchor) << c.text;
}

// ---- MoveLaserOrgPositionCmd --------------------------------------------------------------------

TEST_F(LaserOrigin, ToolIsEnabledOnlyWithFeatureData) {
    auto tool = MakeTool<MoveLaserOrgPositionCmd>();
    VARIANT_BOOL enabled = VARIANT_TRUE;
    EXPECT_EQ(tool->get_Enabled(&enabled), S_OK);
    EXPECT_FALSE(enabled);
    // Without feature data the click still answers S_OK but creates no dialog.
    EXPECT_EQ(tool->OnClick(), S_OK);
    EXPECT_FALSE(tool->Dialog());
    Add(Polyline({{20, 30}, {120, 90}}));
    EXPECT_EQ(tool->get_Enabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
}

TEST_F(LaserOrigin, ToolFollowsTheDrawingToTheStoredAnchorWithoutItsDialog) {
    SetSetting("TechnicsOrign", "StopPosition", "7");
    // The returned pointer may be dropped, because the fixture's list of tools holds a reference
    // until TearDown.
    MakeTool<MoveLaserOrgPositionCmd>();
    AddRectangle({40, 50}, {140, 150});
    // Anchor 7 is the left bottom corner of the new rectangle.
    EXPECT_EQ(Origin(), (XY{40, 50}));
    // The move is not announced.
    EXPECT_EQ(std::count_if(Events().begin(), Events().end(),
                            [](const auto& e) { return e.type == ChangeType_TechnicsStopPoint; }),
              0);
}

// Three separate reasons not to follow: the setting is zero, the tool has exited, or its event
// connection was removed.
TEST_F(LaserOrigin, ToolStaysWhileResponseEventIsZeroAndAfterExit) {
    SetSetting("TechnicsOrign", "StopPosition", "7");
    SetSetting("TechnicsOrign", "ResponseEvent", "0");
    auto tool = MakeTool<MoveLaserOrgPositionCmd>();
    AddRectangle({40, 50}, {140, 150});
    EXPECT_EQ(Origin(), (XY{10, 10}));
    // Switched back to 1 first, so that the next rectangle is ignored because of Exit and not
    // because of the setting.
    SetSetting("TechnicsOrign", "ResponseEvent", "1");
    EXPECT_EQ(tool->Exit(), S_OK);
    AddRectangle({60, 70}, {80, 90});
    EXPECT_EQ(Origin(), (XY{10, 10}));
    // Creating the tool again after Exit gives RemoveEvent a fresh start to be tested from.
    EXPECT_EQ(tool->OnCreate(app_.Get()), S_OK);
    EXPECT_EQ(tool->RemoveEvent(), S_OK);
    AddRectangle({60, 70}, {80, 90});
    EXPECT_EQ(Origin(), (XY{10, 10}));
}

// The stored 12 reads as anchor 1, which is (40, 150) for this rectangle.
TEST_F(LaserOrigin, AStoredAnchorOutsideOneToNineCountsAsLeftTop) {
    SetSetting("TechnicsOrign", "StopPosition", "12");
    MakeTool<MoveLaserOrgPositionCmd>();
    AddRectangle({40, 50}, {140, 150});
    EXPECT_EQ(Origin(), (XY{40, 150}));
}

// Opens the dialog on a drawing spanning (40, 50)-(140, 150), with anchor 3 stored and the table
// origin at (5, 5).
class LaserOriginDialog : public MarkerToolFixture {
protected:
    void SetUp() override {
        MarkerToolFixture::SetUp();
        SetSetting("TechnicsOrign", "StopPosition", "3");
        // With the table origin at (5, 5) the boxes show the position less 5 on both axes, so a
        // mix-up of shown and map coordinates comes to light.
        background_->SetOrignPosition(5, 5);
        // Added before the tool exists, so the tool does not follow it and the origin is still
        // (10, 10) when the dialog opens. The click below also needs this data, since without any
        // no dialog is created.
        AddRectangle({40, 50}, {140, 150});
        tool_ = MakeTool<MoveLaserOrgPositionCmd>();
        ASSERT_EQ(tool_->OnClick(), S_OK);
        dialog_ = tool_->Dialog();
        ASSERT_TRUE(dialog_);
    }
    // The text of both boxes, X first, exactly as shown.
    std::pair<std::string, std::string> Edits() {
        return {Edit(dialog_, kEditX)->text().toStdString(), Edit(dialog_, kEditY)->text().toStdString()};
    }

    com::ComPtr<MoveLaserOrgPositionCmd> tool_;
    // Obtained from tool_ after the click. Hiding the dialog does not replace it, so the pointer
    // can be compared after a later click.
    MarkerPositionDialog* dialog_ = nullptr;
};

TEST_F(LaserOriginDialog, OpensOnTheStoredAnchorShowingThePositionFromTheTableOrigin) {
    EXPECT_TRUE(dialog_->isVisible());
    EXPECT_EQ(dialog_->windowTitle(), "Set origin position");
    EXPECT_TRUE(Radio(dialog_, 3)->isChecked());
    EXPECT_FALSE(Radio(dialog_, 1)->isChecked());
    // The dialog does not move the origin when it opens.
    EXPECT_EQ(Origin(), (XY{10, 10}));
    EXPECT_EQ(Edits(), (std::pair<std::string, std::string>("5.00", "5.00")));
}

// The middle of the data is (90, 100), shown as 85.00 and 95.00 after taking off the table origin.
TEST_F(LaserOriginDialog, AnAnchorButtonMovesTheOriginAndShowsIt) {
    Radio(dialog_, 5)->click();
    EXPECT_EQ(Origin(), (XY{90, 100}));
    EXPECT_EQ(Edits(), (std::pair<std::string, std::string>("85.00", "95.00")));
    // The anchor is kept in the settings only by OK.
    EXPECT_EQ(Setting("TechnicsOrign", "StopPosition"), "3");
}

TEST_F(LaserOriginDialog, RelativeToANonexistentSelectionTheOriginStays) {
    // Control 1043 is the check box that makes the anchors relative to the selection.
    qobject_cast<QCheckBox*>(dialog_->GetDlgItem(1043))->setChecked(true);
    Radio(dialog_, 5)->click();
    EXPECT_EQ(Origin(), (XY{10, 10}));
}

// Each change of text acts at once, without OK. Typing 100 gives x = 100 + 5 = 105 and leaves y at
// 10; "abc" reads as 0 and gives y = 0 + 5 = 5; 1000 would give 1005, which is off the table.
TEST_F(LaserOriginDialog, TypedPositionsMoveTheOriginAndTextThatIsNoNumberReadsAsZero) {
    Edit(dialog_, kEditX)->setText("100");
    EXPECT_EQ(Origin(), (XY{105, 10}));
    Edit(dialog_, kEditY)->setText("abc");
    EXPECT_EQ(Origin(), (XY{105, 5}));
    // Off the table nothing moves.
    Edit(dialog_, kEditX)->setText("1000");
    EXPECT_EQ(Origin(), (XY{105, 5}));
}

// Anchor 8 puts the origin at (90, 50); typing 12.5 then changes x to 12.5 + 5 = 17.5 and keeps y.
// OK stores the anchor chosen last, though the position no longer lies on it.
TEST_F(LaserOriginDialog, OkKeepsTheAnchorAndHides) {
    Radio(dialog_, 8)->click();
    Edit(dialog_, kEditX)->setText("12.5");
    // Control 1 is the OK button.
    QTest::mouseClick(dialog_->GetDlgItem(1), Qt::LeftButton);
    EXPECT_EQ(Setting("TechnicsOrign", "StopPosition"), "8");
    EXPECT_EQ(Origin(), (XY{17.5, 50}));
    EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(LaserOriginDialog, EscapeOnlyHidesAndTheNextClickShowsTheSameDialog) {
    QTest::keyClick(dialog_, Qt::Key_Escape);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(Setting("TechnicsOrign", "StopPosition"), "3");
    EXPECT_EQ(tool_->OnClick(), S_OK);
    EXPECT_EQ(tool_->Dialog(), dialog_);
    EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(LaserOriginDialog, WithTheDialogTheOriginFollowsItsAnchorAndAnnouncesIt) {
    // Drops the events of SetUp, so that an announcement found below comes from this rectangle.
    Events().clear();
    AddRectangle({200, 300}, {220, 320});
    // The stored anchor 3 is the right top of the data, which the new rectangle extends to (220,
    // 320).
    EXPECT_EQ(Origin(), (XY{220, 320}));
    EXPECT_EQ(Edits(), (std::pair<std::string, std::string>("215.00", "315.00")));
    EXPECT_NE(std::find(Events().begin(), Events().end(), MapEvent{ChangeType_TechnicsStopPoint, {}, false}),
              Events().end());
    // Hidden, the dialog still leads; its own announcements and other changes are passed over.
    dialog_->hide();
    // If the tool answered this announcement, it would pull the origin back to (220, 320) at once,
    // so (6, 6) has to survive it and the layer change that follows.
    ASSERT_TRUE(SetLaserOrigin(app_.Get(), 6, 6, true));
    map_->FireMapChanged(ChangeType_ModifyLayer);
    EXPECT_EQ(Origin(), (XY{6, 6}));
    // An array change can alter the extent of the data, so this event does bring the origin back
    // to the anchor.
    map_->FireMapChanged(ChangeType_MapArray);
    EXPECT_EQ(Origin(), (XY{220, 320}));
}

TEST_F(LaserOriginDialog, AClickPlacesTheOriginOnlyStrictlyInsideTheTableWhileTheDialogShows) {
    // With the table origin at (0, 0) the X box shows the map coordinate itself.
    background_->SetOrignPosition(0, 0);
    const QPoint inside = Pixel(50, 60);
    // A pixel is a whole number, so the expected point is computed back from the pixel and not
    // taken to be exactly (50, 60).
    double x = 0, y = 0;
    transformation_->ToMapPoint(inside.x(), inside.y(), &x, &y);
    EXPECT_EQ(tool_->OnMouseUp(0, 0, inside.x(), inside.y()), S_OK);
    EXPECT_EQ(Origin(), (XY{x, y}));
    EXPECT_EQ(Edit(dialog_, kEditX)->text().toStdString(), shell::FormatFixed(x, 2));

    // A point that maps to x = 0 lies on the table's edge.
    double edgeX = 0;
    double edgeY = 0;
    transformation_->ToMapPoint(0, 100, &edgeX, &edgeY);
    // The edge case means something only if this pixel maps to exactly 0. SetLaserOrigin itself
    // accepts points slightly off the table, so the refusal comes from the tool's own stricter
    // test.
    ASSERT_EQ(edgeX, 0);
    EXPECT_EQ(tool_->OnMouseUp(0, 0, 0, 100), S_OK);
    EXPECT_EQ(Origin(), (XY{x, y}));

    // Hiding the dialog ends placing by click, even for a point well inside the table.
    dialog_->hide();
    const QPoint other = Pixel(120, 130);
    EXPECT_EQ(tool_->OnMouseUp(0, 0, other.x(), other.y()), S_OK);
    EXPECT_EQ(Origin(), (XY{x, y}));
}

// Unlike the tool with the dialog, this one is enabled on a drawing that holds no feature data.
TEST_F(LaserOrigin, TheSimpleToolPlacesOnClickWithoutADialog) {
    auto tool = MakeTool<SimpleMoveLaserOrgPositionCmd>();
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(tool->get_Enabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    const QPoint inside = Pixel(50, 60);
    double x = 0, y = 0;
    transformation_->ToMapPoint(inside.x(), inside.y(), &x, &y);
    EXPECT_EQ(tool->OnMouseUp(1, 0, inside.x(), inside.y()), S_OK);
    EXPECT_EQ(Origin(), (XY{x, y}));
}

TEST_F(LaserOrigin, BothToolsShowACircleWithACrossHeldAtItsCentre) {
    auto tool = MakeTool<MoveLaserOrgPositionCmd>();
    auto simple = MakeTool<SimpleMoveLaserOrgPositionCmd>();
    for (ITool* each : {static_cast<ITool*>(tool.Get()), static_cast<ITool*>(simple.Get())}) {
        OLE_HANDLE handle = 0;
        ASSERT_EQ(each->get_Cursor(&handle), S_OK);
        ASSERT_NE(handle, 0);
        const QCursor* cursor = ui::ToCursor(handle);
        EXPECT_EQ(cursor->hotSpot(), QPoint(14, 14));
        // A second request must give the same handle, so asking repeatedly does not create a new
        // cursor each time.
        OLE_HANDLE again = 0;
        each->get_Cursor(&again);
        EXPECT_EQ(again, handle);
    }
}

}  // namespace
