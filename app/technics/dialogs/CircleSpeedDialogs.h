#pragma once
// The circle speed table that the cut and pen pages share: its row dialog ("Set circle speed",
// template 175) and what the row editor needs of a row.
#include <vector>

#include "app/technics/dialogs/TechnicsDialog.h"
#include "app/technics/processes/TechnicsSettingsStore.h"

namespace technics::dialogs {

// Edits one row; OK stores the three values as typed, Cancel leaves the row.
class CCircleSpeedDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 175;
    static constexpr int kMinR = 1076;
    static constexpr int kMaxR = 1035;
    static constexpr int kSpeed = 1068;

    CCircleSpeedDlg(CircleSpeedRow& row, int errorCaption, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override { return {1, 2}; }
    std::vector<FieldBinding> Bindings() override;
    MotionValues MotionValuesOf(const FieldValues& values) const override;

private:
    CircleSpeedRow& row_;
};

// Columns of the list: string text 116.
inline constexpr int kCircleSpeedColumnsText = 116;
// "Set circle speed error !"
inline constexpr int kCircleSpeedErrorText = 391;
// What "Add" appends.
inline constexpr CircleSpeedRow kNewCircleSpeedRow{0.0, 0.0, 20.0};

}  // namespace technics::dialogs

namespace technics {

// What the row editor needs of a circle speed row (found through the row's namespace).
std::vector<double> RowCells(const CircleSpeedRow& row);
inline double RowBegin(const CircleSpeedRow& row) { return row.minR; }
inline double RowEnd(const CircleSpeedRow& row) { return row.maxR; }
void RunRowDialog(CircleSpeedRow& row, int errorCaption, QWidget* parent);

}  // namespace technics
