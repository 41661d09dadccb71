#pragma once
// The "Offset options" dialog (template 214): the distance, the corner type (line or arc), the
// side (outer, inner, auto by nesting, or both) and whether the two offsets of an open curve are
// joined at their ends. The side and the join are kept in section "OFFSETCFG"; the distance and
// the corner type belong to the offset engine, which the command hands in and takes back. A
// distance that is no number or not finite is refused and the dialog stays open.
#include <optional>

#include "shell/localisation/TemplateDialog.h"

class QComboBox;
class QLineEdit;

namespace kestrix {

// The sides of an offset.
enum OffsetSide : int16_t { kOuterSide = 0, kInnerSide = 1, kAutoSide = 2, kBothOuterSides = 3 };

struct OffsetRequest {
    double distance = 3.0;
    int16_t cornerType = 0;  // 0 line, 1 arc
    int16_t side = kOuterSide;
    bool connect = false;
};

class COffsetOptionsDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 214;
    static constexpr int kDistanceEdit = 218;
    static constexpr int kCornerList = 216;
    static constexpr int kSideButtons[] = {397, 398, 399, 400};
    static constexpr int kConnectBox = 1190;

    // The engine's distance and corner type; the side and the join come from the settings.
    COffsetOptionsDlg(double distance, int16_t cornerType, QWidget* parent);

    // Runs the dialog; the request after OK (the side and the join written back), nothing after
    // Cancel.
    std::optional<OffsetRequest> Ask();

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void OnOK();
    void ShowSide();
    OffsetRequest ReadControls(double distance) const;

    OffsetRequest values_;
    QLineEdit* edit_ = nullptr;
    QComboBox* corners_ = nullptr;
};

}  // namespace kestrix
