/*
 * Drives the data check through its options dialog and compares the result text, the selected
 * curves, the stored settings, the visible area and the painted markers. Most tests go through
 * Check, which sets the boxes and tolerances and returns the text of the result, while those about
 * the dialog's own state open it and cancel. Failing curves are selected, so the selection is both
 * the result of one check and the state the next one meets; tests that check twice empty it in
 * between where that matters. The settings are shared state too: a check writes its choices there
 * and the next dialog shows them.
 */
#include "commands/edit/check/CheckDataOverlapCmd.h"

#include <gtest/gtest.h>

#include "commands/edit/check/CheckDataOptionsDlg.h"

#include "tests/commands/edit/CurveCommandFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

using Dlg = CheckDataOptionsDlg;

class CheckDataOverlap : public CurveCommandFixture {
protected:
    void SetUp() override {
        CurveCommandFixture::SetUp();
        // Every key of the check is blanked before activation, so the tests see the defaults of a
        // fresh file and not the choices of an earlier test.
        for (const char* key : {"overlap", "selfinter", "close", "intersection", "overlaptol", "lineinterTol",
                                "interwithleadline", "CheckLayerCode"})
            SetSetting("DataCheck", key, "");
        tool = Activate<CheckDataOverlapCmd>();
    }
    void TearDown() override {
        // The tool is released while the fixture it was activated in still exists.
        tool = nullptr;
        CurveCommandFixture::TearDown();
    }

    // Gives "Check result:" with the number of failing curves, or an empty text when the dialog
    // refuses the input.
    std::string Check(const DataCheckChoices& choices) { return RunDataCheck(tool, choices); }
    Box VisibleBounds() {
        Box box{};
        transformation_->GetVisibleBounds(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
        return box;
    }
    // How many pixels of the view show the markers' blue.
    int BluePixels() {
        // Pending repaints have to run first, or the image would still show the view as it was
        // before the check.
        QCoreApplication::processEvents();
        const QImage screen = Screen();
        int count = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (screen.pixelColor(x, y) == QColor(0, 0, 255)) ++count;
        return count;
    }

    com::ComPtr<CheckDataOverlapCmd> tool;
};

TEST_F(CheckDataOverlap, TwoCrossingLinesAreBothSelectedAndCounted) {
    const LONG a = AddLine({10, 10}, {90, 90});
    const LONG b = AddLine({10, 90}, {90, 10});
    AddLine({150, 10}, {190, 10});
    // The count is of curves, not of crossings: one crossing at (50, 50) gives 2. The third line
    // touches nothing and is left out.
    EXPECT_EQ(Check({.intersect = true}), "Check result:2");
    auto selected = Selected();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<LONG>{a, b}));
}

TEST_F(CheckDataOverlap, TheKeysOfTheTwoSelfChecksAreSwappedAsTheCheckerReadsThem) {
    Check({.selfIntersect = true});
    EXPECT_EQ(Setting("DataCheck", "overlap"), "1");
    EXPECT_EQ(Setting("DataCheck", "selfinter"), "0");
    Check({.overlap = true});
    EXPECT_EQ(Setting("DataCheck", "overlap"), "0");
    EXPECT_EQ(Setting("DataCheck", "selfinter"), "1");

    // The last choice was overlap, stored under "selfinter". The dialog has to undo the swap when
    // it reads the key, or the other box would be ticked. Cancelling keeps the stored values as
    // they are.
    bool overlapBox = false;
    AnswerDialog(IDCANCEL,
                 [&](shell::TemplateDialog& dialog) { overlapBox = Button(dialog, Dlg::kOverlapBox)->isChecked(); });
    tool->OnClick();
    EXPECT_TRUE(overlapBox);
}

TEST_F(CheckDataOverlap, AFreshSettingsFileShowsTheCheckersDefaults) {
    std::vector<bool> boxes;
    std::string overlapTolerance;
    AnswerDialog(IDCANCEL, [&](shell::TemplateDialog& dialog) {
        // The boxes are read while the dialog is open and compared after it has closed.
        for (int control : {Dlg::kSelfIntersectBox, Dlg::kOverlapBox, Dlg::kClosedBox, Dlg::kIntersectBox})
            boxes.push_back(Button(dialog, control)->isChecked());
        overlapTolerance = Text(dialog, Dlg::kOverlapTolerance);
    });
    tool->OnClick();
    EXPECT_EQ(boxes, std::vector<bool>(4, false));
    EXPECT_EQ(overlapTolerance, "0.000001");
}

TEST_F(CheckDataOverlap, TheCheckKeepsToTheNamedLayerOnlyWhenItHoldsDataToCheck) {
    const auto other = AddLayer(50);
    const LONG a = AddLine({10, 10}, {90, 90});
    const LONG b = AddLine({10, 90}, {90, 10});
    // Layer 50 exists but is empty at this point, so the check falls back to the lines outside it
    // and finds a and b.
    SetSetting("DataCheck", "CheckLayerCode", "50");
    EXPECT_EQ(Check({.intersect = true}), "Check result:2");

    const LONG c = AddLine({110, 10}, {190, 90}, other.Get());
    const LONG d = AddLine({110, 90}, {190, 10}, other.Get());
    // Drops a and b, which the first check selected, so that they cannot pass for results of the
    // second.
    Select({});
    // Both crossings are in the drawing now; a result of 2 instead of 4 shows that only the named
    // layer was checked.
    EXPECT_EQ(Check({.intersect = true}), "Check result:2");
    auto selected = Selected();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<LONG>{c, d}));
    EXPECT_FALSE(std::count(selected.begin(), selected.end(), a) + std::count(selected.begin(), selected.end(), b));
}

TEST_F(CheckDataOverlap, TheViewMovesOnlyForFailuresOutsideIt) {
    AddLine({10, 10}, {90, 90});
    AddLine({10, 90}, {90, 10});
    const Box before = VisibleBounds();
    Check({.intersect = true});
    // Both failing lines are in sight already, so the view has to stay exactly where it was.
    EXPECT_EQ(VisibleBounds(), before);

    AddLine({300, 300}, {400, 400});
    AddLine({300, 400}, {400, 300});
    Select({});
    Check({.intersect = true});
    // The failures of both pairs together span 10 to 400, and the new view reaches 10 further on
    // each side. The near pair is included; the far pair alone would start at 290.
    EXPECT_EQ(VisibleBounds(), (Box{0, 410, 0, 410}));
}

TEST_F(CheckDataOverlap, MarkersShowUntilTheToolIsDeactivated) {
    // The first and third segments cross at (50, 50), so this single curve is the one failure.
    AddPolyline({{10, 10}, {90, 90}, {90, 10}, {10, 90}});
    // Nothing else in the view may be this blue, or the count after the check would prove nothing.
    EXPECT_EQ(BluePixels(), 0);
    EXPECT_EQ(Check({.selfIntersect = true}), "Check result:1");
    EXPECT_FALSE(tool->Markers().empty());
    EXPECT_GT(BluePixels(), 0);
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(tool->Deactivate(&done), S_OK);
    EXPECT_TRUE(tool->Markers().empty());
}

TEST_F(CheckDataOverlap, ToleranceThatAreNoNumbersAreRefusedBeforeAnythingIsWritten) {
    // The lines cross, so a check that ran in spite of the bad tolerance would show in the
    // selection.
    AddLine({10, 10}, {90, 90});
    AddLine({10, 90}, {90, 10});
    for (const char* typed : {"x", "nan", "-1", "1e999"}) {
        // Answers the message box of the refusal and has to be queued before the dialog opens.
        // "1e999" looks like a number but is beyond the range of a double.
        ui::ModalScript::Instance().Answer(IDOK);
        EXPECT_EQ(Check({.intersect = true, .intersectTolerance = typed}), "") << typed;
        EXPECT_EQ(Setting("DataCheck", "lineinterTol"), "0") << typed;
        EXPECT_TRUE(Selected().empty()) << typed;
    }
}

TEST_F(CheckDataOverlap, IsEnabledByAPointOrCurveToCheck) {
    EXPECT_FALSE(IsEnabled(tool));
    AddEnvelope({0, 0}, {10, 10});
    EXPECT_FALSE(IsEnabled(tool));
    // A curve on a hidden layer does not enable the tool. The objects add up, so the point below
    // is what finally does.
    AddLine({0, 0}, {10, 10}, hidden_.Get());
    EXPECT_FALSE(IsEnabled(tool));
    AddPoint({5, 5});
    EXPECT_TRUE(IsEnabled(tool));
}

}  // namespace
