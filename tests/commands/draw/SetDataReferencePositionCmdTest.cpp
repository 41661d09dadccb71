/*
 * Checks the tool and the shared functions that place the reference marker, and how they relate to
 * the laser origin, a second marker with its own settings. Anchors number a three by three grid
 * over the bound of the drawn objects, row by row from the top left. Markers move when a function
 * is called, when an anchor is clicked in a dialog, or when an object is added while the tools
 * exist.
 */
#include "commands/draw/transform/SetDataReferencePositionCmd.h"

#include <gtest/gtest.h>

#include <QTest>

#include "tests/commands/draw/MarkerToolFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// The rectangle added in SetUp fixes the expected anchors: 1 is (40, 150), 3 is (140, 150), 6 is
// (140, 100) and 9 is (140, 50).
class ReferencePosition : public MarkerToolFixture {
protected:
    void SetUp() override {
        MarkerToolFixture::SetUp();
        referenceLayer_ = AddLayer(kReferenceLayerCode, UxSystemLayer);
        AddMarker(referenceLayer_.Get(), {20, 20});
        AddRectangle({40, 50}, {140, 150});
    }
    XY Reference() { return Marker(kReferenceLayerCode); }

    com::ComPtr<IUxLayer> referenceLayer_;
};

TEST_F(ReferencePosition, TheSharedOperationsActOnTheMinus200MarkerAlone) {
    EXPECT_TRUE(SetReferencePosition(app_.Get(), 30, 40, false));
    EXPECT_EQ(Reference(), (XY{30, 40}));
    EXPECT_FALSE(SetReferencePosition(app_.Get(), 700, 40, false));
    MoveReferenceToAnchor(app_.Get(), 9, false);
    EXPECT_EQ(Reference(), (XY{140, 50}));
    EXPECT_EQ(Origin(), (XY{10, 10}));
    EXPECT_TRUE(FindReferenceMarker(app_.Get()));
    ToggleReferenceMarker(app_.Get());
    com::ComPtr<IUxSymbol> symbol;
    referenceLayer_->get_Symbol(symbol.Put());
    // Starts at a different mode, so the check passes only if the getter writes the value.
    SymbolRasterOpCode mode = SymR2_COPYPEN;
    symbol->get_RasterMode(&mode);
    EXPECT_EQ(mode, SymR2_NOTXORPEN);
    ToggleReferenceMarker(app_.Get());
}

TEST_F(ReferencePosition, FollowsItsOwnStoredAnchorWhileTheLaserOriginFollowsItsOwn) {
    // The spelling of the section and key must match the strings the command reads, or the stored
    // anchor is not found.
    SetSetting("TechnicsReferncePos", "RerfrencePosition", "3");
    SetSetting("TechnicsOrign", "StopPosition", "7");
    MakeTool<SetDataReferencePositionCmd>();
    MakeTool<MoveLaserOrgPositionCmd>();
    // The bound now runs from (40, 50) to (220, 320). Anchor 3 is its top right and anchor 7 its
    // lower left; the markers themselves do not widen it.
    AddRectangle({200, 300}, {220, 320});
    EXPECT_EQ(Reference(), (XY{220, 320}));
    EXPECT_EQ(Origin(), (XY{40, 50}));

    SetSetting("TechnicsReferncePos", "ResponseEvent", "0");
    AddRectangle({10, 20}, {30, 40});
    EXPECT_EQ(Reference(), (XY{220, 320}));
    EXPECT_EQ(Origin(), (XY{10, 20}));
}

TEST_F(ReferencePosition, ItsDialogHasNoSelectionBoxAndOkKeepsItsAnchor) {
    auto tool = MakeTool<SetDataReferencePositionCmd>();
    ASSERT_EQ(tool->OnClick(), S_OK);
    MarkerPositionDialog* dialog = tool->Dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Set refernce position");
    EXPECT_FALSE(dialog->GetDlgItem(1043));
    EXPECT_TRUE(Radio(dialog, 1)->isChecked());
    // The click moves the marker at once, before OK.
    Radio(dialog, 6)->click();
    EXPECT_EQ(Reference(), (XY{140, 100}));
    QTest::mouseClick(dialog->GetDlgItem(1), Qt::LeftButton);
    EXPECT_EQ(Setting("TechnicsReferncePos", "RerfrencePosition"), "6");
    EXPECT_EQ(Setting("TechnicsOrign", "StopPosition"), "unset");
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ReferencePosition, TopAnchorsAlsoBringTheLaserOriginToItsAnchor) {
    SetSetting("TechnicsOrign", "StopPosition", "9");
    auto laser = MakeTool<MoveLaserOrgPositionCmd>();
    auto reference = MakeTool<SetDataReferencePositionCmd>();
    ASSERT_EQ(laser->OnClick(), S_OK);
    ASSERT_EQ(reference->OnClick(), S_OK);
    ASSERT_TRUE(laser->Dialog() && reference->Dialog());
    EXPECT_EQ(Origin(), (XY{10, 10}));

    Radio(reference->Dialog(), 1)->click();
    EXPECT_EQ(Reference(), (XY{40, 150}));
    EXPECT_EQ(Origin(), (XY{140, 50}));

    // Anchor 3 moves the reference marker only: the origin put back here stays at (10, 10),
    // whereas anchor 1 sent it to its stored anchor 9.
    SetLaserOrigin(app_.Get(), 10, 10, false);
    Radio(reference->Dialog(), 3)->click();
    EXPECT_EQ(Reference(), (XY{140, 150}));
    EXPECT_EQ(Origin(), (XY{10, 10}));
}

TEST_F(ReferencePosition, WithoutAMarkerTheToolIsEnabledButOpensAndPlacesNothing) {
    com::ComPtr<IUxDbEntity> marker = FindReferenceMarker(app_.Get());
    LONG id = -1;
    shapes_->FindId(marker.Get(), &id);
    ASSERT_EQ(shapes_->Remove(id), S_OK);
    ASSERT_FALSE(FindReferenceMarker(app_.Get()));

    auto tool = MakeTool<SetDataReferencePositionCmd>();
    VARIANT_BOOL enabled = VARIANT_FALSE;
    EXPECT_EQ(tool->get_Enabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(tool->OnClick(), S_OK);
    EXPECT_FALSE(tool->Dialog());
    const QPoint inside = Pixel(50, 60);
    EXPECT_EQ(tool->OnMouseUp(0, 0, inside.x(), inside.y()), S_OK);
    // Adding an object is what makes the tool follow, and it must not create a marker here.
    AddRectangle({60, 70}, {80, 90});
    EXPECT_FALSE(FindReferenceMarker(app_.Get()));
}

}  // namespace
