// The offset command's round corners against shapely: the outer offset of a rectangle with arc
// corners encloses the area of shapely's buffer within 0.5 %.
#include <gtest/gtest.h>

#include <QComboBox>

#include <cmath>

#include "commands/edit/curves/BufferCmd.h"
#include "tests/commands/edit/CurveCommandFixture.h"
#include "tests/support/Oracle.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Adds nothing to the fixture; the name of its own puts the comparison into a separate test suite.
class BufferOracle : public CurveCommandFixture {};

TEST_F(BufferOracle, RoundCornersEncloseTheAreaOfShapelysBuffer) {
    // The same points go to the drawing and to shapely, so both offset the same outline. The
    // repeated first point closes it.
    const Points rectangle = {{20, 20}, {120, 20}, {120, 70}, {20, 70}, {20, 20}};
    Select({AddPolyline(rectangle)});
    AnswerDialog(IDOK, [](shell::TemplateDialog& dialog) {
        Edit(dialog, COffsetOptionsDlg::kDistanceEdit)->setText("3");
        Button(dialog, COffsetOptionsDlg::kSideButtons[kOuterSide])->click();
        qobject_cast<QComboBox*>(dialog.GetDlgItem(COffsetOptionsDlg::kCornerList))->setCurrentIndex(1);
    });
    ASSERT_EQ(MakeCommand<BufferCmd>()->OnClick(), S_OK);
    const Points offset = PolylinePointsOf(OnlyCreated());
    double twice = 0;
    // Twice the signed area, summed over the listed edges only; it is complete because a closed
    // outline ends where it starts.
    for (size_t k = 0; k + 1 < offset.size(); ++k)
        twice += offset[k].x * offset[k + 1].y - offset[k + 1].x * offset[k].y;
    const double area = std::fabs(twice) / 2;

    testing_support::Oracle oracle;
    oracle.Add("buffer_area", "rectangle", "3 round " + testing_support::Points(rectangle));
    const auto answers = oracle.Run();
    // Stops the test here if the answer is missing, as at() would throw on an unknown key.
    ASSERT_EQ(answers.count("rectangle"), 1u);
    const double expected = answers.at("rectangle").at(0);
    EXPECT_NEAR(area, expected, expected * 0.005);
    // The rectangle's 5000 and the strips along its sides, 300 * 3 = 900, make 5900 without any
    // corner. Exact quarter circles add 9 * pi, about 28.27, so the result has to lie above that
    // floor.
    EXPECT_GT(area, 5900.0) << "the corners are round, not cut";
}

}  // namespace
