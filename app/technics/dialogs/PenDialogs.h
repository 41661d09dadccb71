/*
 * Declares a dialog and a page that edit the same kind of object, a PenCutTechnics held by
 * reference, which must outlive them. Both describe their controls through Bindings; the page adds
 * a row editor for the circle speeds.
 */
#pragma once
// The dialogs of pen and knife cutting: the layer options ("Set Pen options", template 611) and
// the settings page of the machine options (610) with the circle speed table.
#include <vector>

#include "app/technics/dialogs/CircleSpeedDialogs.h"
#include "app/technics/dialogs/RowTableEditor.h"
#include "app/technics/dialogs/TechnicsDialog.h"
#include "app/technics/processes/PenCutTechnics.h"

namespace technics::dialogs {

class CPenOptionsDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 611;
    static constexpr int kSpeed = 1063;
    static constexpr int kOverlap = 550;

    CPenOptionsDlg(PenCutTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override { return {1, 2}; }
    std::vector<FieldBinding> Bindings() override;
    bool Acceptable(const FieldValues& values) const override;
    // Names only the speed, so the overlap is not compared with the machine's range.
    MotionValues MotionValuesOf(const FieldValues& values) const override;
    void Adjust(FieldValues& values) override;

private:
    PenCutTechnics& technics_;
};

class CPenParamPage final : public TechnicsPage {
public:
    static constexpr int kTemplate = PenCutTechnics::kParameterPageTemplate;
    static constexpr OrderControls kOrder{6511, 6512, 6513, 6514, 6515};
    // Filled by position: list, add, remove, modify, column text, decimals, error caption. A
    // changed order would connect the wrong buttons.
    static constexpr RowTableControls kCircleTable{
        6519, 6520, 6521, 6522, kCircleSpeedColumnsText, 2, kKnifeCutCaption};

    CPenParamPage(PenCutTechnics& technics, QWidget* parent);

    void LoadPage() override;
    // Returns 0 when a value is refused, otherwise 1, even if no field changed.
    int SavePage() override;
    // Null until ConnectControls has created the list.
    shell::CSortListCtrl* CircleList() const { return circles_.List(); }

protected:
    std::vector<int> LocalisedControls() const override;
    void ConnectControls() override;

private:
    std::vector<FieldBinding> Bindings();

    PenCutTechnics& technics_;
    RowTableEditor<CircleSpeedRow> circles_;
};

}  // namespace technics::dialogs
