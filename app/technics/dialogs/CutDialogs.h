/*
 * Declares two modal dialogs and one settings page that edit the same kind of object, an
 * OrvaneTechnics owned by the caller. The dialogs supply bindings, checks and adjustments as
 * overrides for TechnicsDialog, while the page does its own loading and saving. The control
 * numbers are constants here because the methods use them to find controls in the templates.
 */
#pragma once
// The dialogs of laser cutting: the layer options ("Set cut options", template 143), the
// advanced options behind its "..." ("Set Cut Options(advanced)", 8017) and the settings page of
// the machine options (8046) with the circle speed table.
#include <vector>

#include "app/technics/dialogs/CircleSpeedDialogs.h"
#include "app/technics/dialogs/RowTableEditor.h"
#include "app/technics/dialogs/TechnicsDialog.h"
#include "app/technics/processes/OrvaneTechnics.h"

namespace technics::dialogs {

class CCutOptionsDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 143;
    static constexpr int kSpeed = 1063;
    static constexpr int kPower = 1064;
    static constexpr int kCornerPower = 546;
    static constexpr int kOverlap = 550;
    static constexpr int kAdvancedButton = 1003;

    CCutOptionsDlg(OrvaneTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override;
    std::vector<FieldBinding> Bindings() override;
    void ConnectControls() override;
    void UpdateControls() override;
    bool Acceptable(const FieldValues& values) const override;
    MotionValues MotionValuesOf(const FieldValues& values) const override;
    void Adjust(FieldValues& values) override;

private:
    // Not owned: the technics must outlive the dialog, as the bindings point into it.
    OrvaneTechnics& technics_;
};

class CCutAdvancedDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 8017;
    static constexpr int kOkButton = 1059;
    static constexpr int kPower2 = 8029;
    static constexpr int kCornerPower2 = 8032;
    static constexpr int kMoveCut = 412;
    // LocalisedControls repeats six of these numbers as literals, so a changed number must be
    // changed there too.
    static constexpr OrderControls kOrder{552, 367, 397, 8291, 378, 8433, 1001};

    CCutAdvancedDlg(OrvaneTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override;
    std::vector<FieldBinding> Bindings() override;
    void ConnectControls() override;
    void UpdateControls() override;
    // A dash line needs dashes and spaces the machine can cut (DashLineCuttable).
    bool Acceptable(const FieldValues& values) const override;
    MotionValues MotionValuesOf(const FieldValues& values) const override;
    void Adjust(FieldValues& values) override;

private:
    OrvaneTechnics& technics_;
};

class CCutParamPage final : public TechnicsPage {
public:
    static constexpr int kTemplate = OrvaneTechnics::kParameterPageTemplate;
    static constexpr int kDisperse = 382;
    // The same numbers as in the advanced dialog, though in another template.
    static constexpr OrderControls kOrder{552, 367, 397, 8291, 378, 8433, 1001};
    static constexpr RowTableControls kCircleTable{
        401, 1009, 1151, 1020, kCircleSpeedColumnsText, 5, kLaserOutputCaption};

    CCutParamPage(OrvaneTechnics& technics, QWidget* parent);

    // Reads the program settings anew, replacing what the technics held for them.
    void LoadPage() override;
    int SavePage() override;
    shell::CSortListCtrl* CircleList() const { return circles_.List(); }

protected:
    std::vector<int> LocalisedControls() const override;
    void ConnectControls() override;

private:
    // Not an override: LoadPage and SavePage call it themselves, and each call builds a new list
    // of pointers into technics_.
    std::vector<FieldBinding> Bindings();

    OrvaneTechnics& technics_;
    // Edits the circle speeds, which are not among the bindings; ConnectControls must call its
    // Create.
    RowTableEditor<CircleSpeedRow> circles_;
};

}  // namespace technics::dialogs
