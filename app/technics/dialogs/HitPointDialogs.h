#pragma once
// The dialogs of hit points: the layer options ("Set hole options", template 323), the second
// laser's power behind its "..." ("HitPoint Param(Advance)", 8096) and the settings page of the
// machine options (318).
//
// A power changed in the advanced dialog marks the layer dialog changed, as the cut dialogs do,
// so that the change reaches the layer's settings.
#include <vector>

#include "app/technics/dialogs/TechnicsDialog.h"
#include "app/technics/processes/LaserHitPointTechnics.h"

namespace technics::dialogs {

class CHoleOptionsDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 323;
    static constexpr int kPower = 1064;
    static constexpr int kInterval = 425;
    static constexpr int kRadiationTime = 426;
    static constexpr int kHoleOnCenter = 8105;
    static constexpr int kBlow = 506;
    static constexpr int kAdvancedButton = 8268;
    static constexpr int kOkButton = 1059;
    static constexpr int kCancelButton = 8217;

    CHoleOptionsDlg(LaserHitPointTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override;
    std::vector<FieldBinding> Bindings() override;
    void ConnectControls() override;
    void UpdateControls() override;
    bool Acceptable(const FieldValues& values) const override;

private:
    LaserHitPointTechnics& technics_;
};

class CHitPointAdvancedDlg final : public TechnicsDialog {
public:
    static constexpr int kTemplate = 8096;
    static constexpr int kPower2 = 8040;

    CHitPointAdvancedDlg(LaserHitPointTechnics& technics, QWidget* parent);

protected:
    std::vector<int> LocalisedControls() const override { return {1, 2}; }
    std::vector<FieldBinding> Bindings() override;
    void UpdateControls() override;

private:
    LaserHitPointTechnics& technics_;
};

class CHitPointParamPage final : public TechnicsPage {
public:
    static constexpr int kTemplate = LaserHitPointTechnics::kParameterPageTemplate;
    static constexpr int kFrequency = 423;

    CHitPointParamPage(LaserHitPointTechnics& technics, QWidget* parent);

    void LoadPage() override;
    // 0 when the frequency did not change (nothing written), else 1.
    int SavePage() override;

protected:
    std::vector<int> LocalisedControls() const override { return {}; }

private:
    std::vector<FieldBinding> Bindings();

    LaserHitPointTechnics& technics_;
};

}  // namespace technics::dialogs
