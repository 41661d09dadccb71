/*
 * Asks for the two numbers of a halftone and remembers them as typed. OnInitDialog fills the
 * fields from the stored texts, and both OnOK and Ask() read them through ReadControls, the one
 * place that decides what is acceptable. OnOK reads them to decide whether the dialog may close;
 * Ask() reads them again for the values and stores the texts only once that second reading has
 * succeeded.
 */
#include "commands/edit/images/HalfBmpDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr const char* kHalftoneSection = "HALF_BMP";
constexpr int kDotSizeLabel = 1030;
constexpr int kScanGapLabel = 1033;
// The dot sizes the halftone library draws.
constexpr int kSmallestDot = 1;
constexpr int kLargestDot = 3;

// A control that was not found reads as empty text, so ReadControls and Ask() need no pointer test
// of their own.
std::string TextOf(const QLineEdit* edit) { return edit ? edit->text().toStdString() : std::string(); }

}  // namespace

HalfBmpDlg::HalfBmpDlg(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {}

bool HalfBmpDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kDotSizeLabel, kScanGapLabel, IDOK, IDCANCEL})
            g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    const auto& settings = LibrarySettings();
    dotSize_ = qobject_cast<QLineEdit*>(GetDlgItem(kDotSizeEdit));
    scanGap_ = qobject_cast<QLineEdit*>(GetDlgItem(kScanGapEdit));
    if (dotSize_)
        dotSize_->setText(QString::fromStdString(settings.ReadProfileString(kHalftoneSection, "DotSize", "3")));
    if (scanGap_)
        scanGap_->setText(QString::fromStdString(settings.ReadProfileString(kHalftoneSection, "ScanStep", "0.03")));
    // OK goes through OnOK, which closes only on acceptable values; Cancel closes at once without
    // reading the fields.
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

std::optional<HalftoneRequest> HalfBmpDlg::ReadControls(bool complain) {
    const auto refuse = [&](QLineEdit* field) -> std::optional<HalftoneRequest> {
        if (complain) RefuseNumberField(this, field);
        return std::nullopt;
    };
    const auto dot = shell::ParseFiniteNumber(TextOf(dotSize_));
    // The fraction is cut off before the comparison: 3.9 passes and becomes 3 in the request, 0.9
    // becomes 0 and is refused.
    if (!dot || std::trunc(*dot) < kSmallestDot || std::trunc(*dot) > kLargestDot) return refuse(dotSize_);
    const auto gap = shell::ParseFiniteNumber(TextOf(scanGap_));
    if (!gap || *gap <= 0.0) return refuse(scanGap_);
    return HalftoneRequest{static_cast<int32_t>(*dot), static_cast<float>(*gap)};
}

void HalfBmpDlg::OnOK() {
    if (ReadControls(true)) done(IDOK);
}

std::optional<HalftoneRequest> HalfBmpDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    const auto request = ReadControls(false);
    if (!request) return std::nullopt;
    const auto& settings = LibrarySettings();
    // The typed text is kept, not the parsed value, so 3.9 comes back as 3.9 although the request
    // carried 3.
    settings.WriteProfileString(kHalftoneSection, "DotSize", TextOf(dotSize_));
    settings.WriteProfileString(kHalftoneSection, "ScanStep", TextOf(scanGap_));
    return request;
}

}  // namespace kestrix
