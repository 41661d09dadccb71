#pragma once
// The settings page of the two-axis work table (8034). Apply refuses an entry that is no number,
// or a pulse unit that is not above 0, with "Parameter error!" and stores nothing; else it stores
// every field (the datum speed for both axes), drops a laser spacing above 80 % of the X range to
// 0, places each axis's table and datum by its direction, restarts the table only when a range,
// a pulse unit or the automatic datum changed, and always saves the table's settings.
#include "shell/widgets/COptionPage.h"

namespace machine {

class TwoAxisCoordSystem;

class CTwoAxisPage : public shell::COptionPage {
public:
    static constexpr int IDD = 8034;
    static constexpr int kXPulseUnit = 519;
    static constexpr int kXRange = 522;
    static constexpr int kXDirection = 525;
    static constexpr int kYPulseUnit = 528;
    static constexpr int kYRange = 532;
    static constexpr int kYDirection = 547;
    static constexpr int kLaserSpacing = 1015;
    static constexpr int kAutoDatum = 266;
    static constexpr int kDatumSpeed = 536;
    static constexpr int kStartSpeed = 539;
    static constexpr int kWorkAcc = 400;
    static constexpr int kSpaceAcc = 8013;
    static constexpr int kQuickSpeed = 396;
    static constexpr int kConstSpeed = 408;
    static constexpr int kFastTestSpeed = 544;
    static constexpr int kSlowTestSpeed = 542;
    static constexpr int kCalculateX = 1008;
    static constexpr int kCalculateY = 1014;

    explicit CTwoAxisPage(TwoAxisCoordSystem& system, QWidget* parent = nullptr);

    void LoadPage() override;
    int SavePage() override;

protected:
    bool OnInitDialog() override;

private:
    TwoAxisCoordSystem& system_;
};

}  // namespace machine
