#pragma once
// The settings page of a one-axis coordinate system (207). Apply refuses an entry that is no
// number, or a pulse unit that is not above 0, with "Parameter error!" and stores nothing; else
// it stores every field, places the table at [0, range] with the datum at its end in the datum
// direction, restarts the system only when the pulse unit, the range or the automatic datum
// changed, and always saves the system's settings.
#include "shell/widgets/COptionPage.h"

namespace machine {

class OneAxisCoordSystem;

class COneAxisPage : public shell::COptionPage {
public:
    static constexpr int IDD = 207;
    static constexpr int kPulseUnit = 416;
    static constexpr int kRange = 414;
    static constexpr int kDirection = 417;
    static constexpr int kAutoDatum = 266;
    static constexpr int kDatumSpeed = 536;
    static constexpr int kStartSpeed = 539;
    static constexpr int kAcceleration = 400;
    static constexpr int kQuickSpeed = 396;
    static constexpr int kFastTestSpeed = 544;
    static constexpr int kSlowTestSpeed = 542;
    static constexpr int kOriginOffset = 8013;
    static constexpr int kCalculate = 1008;

    explicit COneAxisPage(OneAxisCoordSystem& system, QWidget* parent = nullptr);

    void LoadPage() override;
    int SavePage() override;

protected:
    bool OnInitDialog() override;

private:
    OneAxisCoordSystem& system_;
};

}  // namespace machine
