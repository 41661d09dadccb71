#pragma once
// The dialogs of the two scanning process types: the engrave layer options ("Set Engrave
// options", template 8243) with their advanced options (154), the grade-engrave layer options
// ("Set gradeEngrave options", 164), the two settings pages of the machine options (224 and 600)
// with their speed bands, and the band dialog ("Engrave options", 172).
#include <memory>
#include <vector>

#include "app/technics/dialogs/RowTableEditor.h"
#include "app/technics/dialogs/TechnicsDialog.h"
#include "app/technics/processes/LaserEngraveTechnics.h"
#include "app/technics/processes/LaserGradeEngraveTechnics.h"
#include "app/technics/raster/ScanBand.h"

namespace technics {

// What the row editor needs of a speed band (found through the band's namespace).
std::vector<double> RowCells(const ScanBand& band);
inline double RowBegin(const ScanBand& band) { return band.minSpeed; }
inline double RowEnd(const ScanBand& band) { return band.maxSpeed; }
void RunRowDialog(ScanBand& band, int errorCaption, QWidget* parent);

}  // namespace technics

namespace technics::dialogs {

class CEngraveOptionsDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 8243;
    static constexpr int kExpandScale = 8352;
    static constexpr int kScaleList = 1041;
    static constexpr int kAdvancedButton = 1003;
    static constexpr int kOkButton = 1059;
    static constexpr int kCancelButton = 8217;

    // Without UserHighConfige, fill circles are turned off in the technics (the change flag
    // becomes 2 when they were on).
    CEngraveOptionsDlg(LaserEngraveTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override;
    std::vector<FieldBinding> Bindings() override;
    void ConnectControls() override;
    void UpdateControls() override;
    bool Acceptable(const FieldValues& values) const override;
    MotionValues MotionValuesOf(const FieldValues& values) const override;

private:
    LaserEngraveTechnics& technics_;
};

class CEngraveAdvancedDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 154;
    static constexpr int kFillCircle = 1161;
    static constexpr int kPower2 = 8040;

    CEngraveAdvancedDlg(LaserEngraveTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override { return {kFillCircle, 8030, 1, 2}; }
    std::vector<FieldBinding> Bindings() override;
    void ConnectControls() override;
    void UpdateControls() override;

private:
    LaserEngraveTechnics& technics_;
};

class CGradeEngraveOptionsDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 164;
    static constexpr int kRepair = 1023;
    static constexpr int kRepairList = 1027;
    static constexpr int kAdvancedButton = 1003;
    static constexpr int kOkButton = 1059;
    static constexpr int kCancelButton = 8217;

    CGradeEngraveOptionsDlg(LaserGradeEngraveTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override;
    std::vector<FieldBinding> Bindings() override;
    void ConnectControls() override;
    void UpdateControls() override;
    bool Acceptable(const FieldValues& values) const override;
    MotionValues MotionValuesOf(const FieldValues& values) const override;

private:
    LaserGradeEngraveTechnics& technics_;
};

// Edits one speed band; OK stores the ten values as typed, Cancel leaves the band.
class CScanBandDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 172;

    CScanBandDlg(ScanBand& band, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override { return {1, 2}; }
    std::vector<FieldBinding> Bindings() override;
    MotionValues MotionValuesOf(const FieldValues& values) const override;

private:
    ScanBand& band_;
};

// Columns of the band list: string text 115.
inline constexpr int kScanBandColumnsText = 115;
// "Engrave setting error !"
inline constexpr int kScanBandErrorText = 395;

// The controls of one of the two scan pages and what "Add" appends there.
struct ScanPageProfile {
    int templateNumber = 0;
    int frequency = 0;
    int direction = 0;
    RowTableControls bands;
    ScanBand newBand;
    // The grade page's direction list ends in an empty item.
    bool emptyDirection = false;
};

// What the engrave and the grade-engrave page share: frequency, scan direction and speed bands.
class ScanParamPage : public TechnicsPage {
public:
    void LoadPage() override;
    int SavePage() override;
    shell::CSortListCtrl* BandList() const { return bands_.List(); }

protected:
    ScanParamPage(ScanTechnics& technics, const ScanPageProfile& profile, QWidget* parent);
    std::vector<int> LocalisedControls() const override;
    void ConnectControls() override;

private:
    std::vector<FieldBinding> Bindings();

    ScanTechnics& technics_;
    const ScanPageProfile& profile_;
    RowTableEditor<ScanBand> bands_;
};

class CEngraveParamPage final : public ScanParamPage {
public:
    static const ScanPageProfile kProfile;
    CEngraveParamPage(LaserEngraveTechnics& technics, QWidget* parent) : ScanParamPage(technics, kProfile, parent) {}
};

class CGradeEngraveParamPage final : public ScanParamPage {
public:
    static const ScanPageProfile kProfile;
    CGradeEngraveParamPage(LaserGradeEngraveTechnics& technics, QWidget* parent)
        : ScanParamPage(technics, kProfile, parent) {}
};

}  // namespace technics::dialogs
