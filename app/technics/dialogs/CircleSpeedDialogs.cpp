/*
 * Edits one circle speed row, two radii and a speed, through a modal dialog bound directly to the
 * row's fields. RowCells lists the values in the same order as Bindings.
 */
#include "app/technics/dialogs/CircleSpeedDialogs.h"

namespace technics::dialogs {

CCircleSpeedDlg::CCircleSpeedDlg(CircleSpeedRow& row, int errorCaption, QWidget* parent)
    : TechnicsDialog(kTemplate, {.errorCaption = errorCaption}, parent), row_(row) {}

std::vector<FieldBinding> CCircleSpeedDlg::Bindings() {
    return {{{kMinR}, &row_.minR, Shown::Fixed, 5},
            {{kMaxR}, &row_.maxR, Shown::Fixed, 5},
            {{kSpeed}, &row_.speed, Shown::Fixed, 5}};
}

// Index 2 is the speed, third in Bindings; the radii are not motion values.
MotionValues CCircleSpeedDlg::MotionValuesOf(const FieldValues& values) const {
    return {{MotionValue::Speed, values[2]}};
}

}  // namespace technics::dialogs

namespace technics {

std::vector<double> RowCells(const CircleSpeedRow& row) { return {row.minR, row.maxR, row.speed}; }

void RunRowDialog(CircleSpeedRow& row, int errorCaption, QWidget* parent) {
    dialogs::CCircleSpeedDlg dialog(row, errorCaption, parent);
    dialog.DoModal();
}

}  // namespace technics
