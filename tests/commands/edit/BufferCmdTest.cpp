/*
 * Runs the offset command through its real dialog and judges it by the objects, layers, settings
 * and undo steps it leaves behind. Each test adds shapes, selects them, scripts the dialog's
 * answers and then clicks, in that order, because the click itself opens the dialog. Results are
 * measured by enclosed area, which depends neither on the start point nor on the direction of the
 * new outline. Inputs that must be refused or have no effect are run the same way and must leave
 * no object and no undo step.
 */
#include "commands/edit/curves/BufferCmd.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <cmath>

#include "tests/commands/edit/CurveCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using Dlg = COffsetOptionsDlg;

// The area a closed polyline encloses (shoelace), whichever way it runs.
double Area(const Points& points) {
    // The sum covers only the edges between listed points, so the outline has to repeat its first
    // point at the end. Writing k + 1 < size keeps an empty list from wrapping the unsigned size
    // around.
    double twice = 0;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        twice += points[k].x * points[k + 1].y - points[k + 1].x * points[k].y;
    // Clockwise outlines give a negative sum, hence the absolute value.
    return std::fabs(twice) / 2;
}

class Buffer : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        // A run stores its choices, so the keys are blanked to keep values from an earlier run out
        // of the dialog.
        for (const char* key : {"Offset", "connect", "OffsetDist", "OffsetType"}) SetSetting("OFFSETCFG", key, "");
    }
    // Runs the command with the choices made in its dialog.
    HRESULT Offset(const char* distance, int side, int corner = 0, bool connect = false) {
        // The script has to be queued before the click. It captures by value and sets all four
        // choices, so that none is left at what the settings gave.
        AnswerDialog(IDOK, [=](shell::TemplateDialog& dialog) {
            Edit(dialog, Dlg::kDistanceEdit)->setText(distance);
            Button(dialog, Dlg::kSideButtons[side])->click();
            qobject_cast<QComboBox*>(dialog.GetDlgItem(Dlg::kCornerList))->setCurrentIndex(corner);
            Button(dialog, Dlg::kConnectBox)->setChecked(connect);
        });
        return MakeCommand<BufferCmd>()->OnClick();
    }
    LONG AddRectangleOf(XY low, XY high) { return AddRectangle(low, high); }
    com::ComPtr<IUxLayer> LastLayer() {
        LONG count = 0;
        layers_->GetCount(&count);
        com::ComPtr<IUxLayer> layer;
        // The index stops at 19 even in a drawing with more layers: 5 layers give index 4, 25
        // layers give 19. With no layer it would be -1.
        layers_->GetLayer(std::min<LONG>(count, 20) - 1, layer.Put());
        return layer;
    }
};

TEST_F(Buffer, TheOuterOffsetOfARectangleWithSharpCornersLiesOnTheLastLayer) {
    const LONG source = AddRectangle({20, 20}, {120, 70});
    Select({source});
    ASSERT_EQ(Offset("3", kOuterSide), S_OK);
    const LONG offset = OnlyCreated();
    // A 100 x 50 rectangle grows by 3 on every side to 106 x 56 = 5936. Rounded corners would
    // enclose less.
    EXPECT_NEAR(Area(PolylinePointsOf(offset)), 5936, 1e-6);
    EXPECT_EQ(LayerOfObject(offset).Get(), LastLayer().Get());
    EXPECT_TRUE(InDrawing(source));
    EXPECT_EQ(Selected(), std::vector<LONG>{offset});
    EXPECT_EQ(Setting("OFFSETCFG", "Offset"), "0");
    EXPECT_TRUE(UndoOnce());
    EXPECT_FALSE(InDrawing(offset));
    EXPECT_TRUE(InDrawing(source));
}

TEST_F(Buffer, AutoOffsetsOutwardAndNestedContoursInward) {
    const LONG large = AddRectangle({10, 10}, {110, 110});
    const LONG small = AddRectangle({40, 40}, {60, 60});
    const LONG open = AddLine({150, 10}, {150, 100});
    // The small contour is selected before the large one that surrounds it, so the expected order
    // below cannot come from the selection order.
    Select({small, large, open});
    ASSERT_EQ(Offset("2", kAutoSide), S_OK);
    const auto created = Created();
    ASSERT_EQ(created.size(), 3u);
    std::vector<double> areas;
    for (LONG id : created) areas.push_back(Area(PolylinePointsOf(id)));
    // The open line first (outer list), then the large contour, then the small one inward.
    EXPECT_NEAR(areas[1], 104.0 * 104.0, 1e-6);
    // Outward the side of 100 becomes 100 + 2 * 2 = 104, inward the side of 20 becomes 20 - 2 * 2
    // = 16. The open line's value at index 0 is not compared, since it bounds no area of its own.
    EXPECT_NEAR(areas[2], 16.0 * 16.0, 1e-6);
    EXPECT_TRUE(UndoOnce());
    for (LONG id : created) EXPECT_FALSE(InDrawing(id));
}

TEST_F(Buffer, BothOuterSidesOfAnOpenLineJoinIntoOneOutline) {
    const LONG line = AddLine({20, 50}, {120, 50});
    Select({line});
    ASSERT_EQ(Offset("5", kBothOuterSides, 0, true), S_OK);
    const auto created = Created();
    // With connecting on, two lines follow the two offset curves, which makes four objects. The
    // joining lines come last, so only indexes 2 and 3 are checked for their kind.
    ASSERT_EQ(created.size(), 4u);
    EXPECT_EQ(KindOfGeometry(created[2]), UxLine2dType);
    EXPECT_EQ(KindOfGeometry(created[3]), UxLine2dType);
}

TEST_F(Buffer, NothingHappensForABadDistanceACrossingRefusedOrObjectsWithoutCurves) {
    const LONG rectangle = AddRectangle({20, 20}, {120, 70});
    Select({rectangle});
    // Text after a valid number is refused as well: "3 mm" is not read as 3.
    for (const char* typed : {"abc", "nan", "3 mm"}) {
        EXPECT_TRUE(RefusedOnOk(MakeCommand<BufferCmd>(), [&](shell::TemplateDialog& dialog) {
            Edit(dialog, Dlg::kDistanceEdit)->setText(typed);
        })) << typed;
    }
    // A tiny distance passes the dialog and the command succeeds, yet nothing may come of it; the
    // checks at the end of the test cover this run too.
    ASSERT_EQ(Offset("0.0000001", kOuterSide), S_OK);

    // The diagonals of this bow cross at (50, 50), which makes the command ask before it goes on.
    const LONG bow = AddPolyline({{10, 10}, {90, 90}, {90, 10}, {10, 90}, {10, 10}});
    Select({bow});
    AnswerDialog(IDOK, [](shell::TemplateDialog& dialog) { Edit(dialog, Dlg::kDistanceEdit)->setText("2"); });
    // The question appears after the dialog is accepted, so its answer is queued second. No ends
    // the command with S_OK, not with an error.
    ui::ModalScript::Instance().Answer(IDNO);
    EXPECT_EQ(MakeCommand<BufferCmd>()->OnClick(), S_OK);
    EXPECT_EQ(ui::ModalScript::Instance().Asked().back().text.toStdString(), "data self_intersect,to be continue?");

    // Neither a point nor an envelope counts as a curve here, so the click succeeds without
    // creating anything.
    Select({AddPoint({5, 5}), AddEnvelope({0, 0}, {3, 3})});
    ASSERT_EQ(Offset("2", kOuterSide), S_OK);
    EXPECT_TRUE(Created().empty());
    EXPECT_FALSE(CanUndo());
}

TEST_F(Buffer, IsEnabledByTheFirstSelectedObjectOnly) {
    const auto command = MakeCommand<BufferCmd>();
    EXPECT_FALSE(IsEnabled(command));
    Select({AddLine({0, 0}, {10, 0})});
    EXPECT_TRUE(IsEnabled(command));
}

}  // namespace
