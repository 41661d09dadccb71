/*
 * Asks for the length to add to a line and for the side on which to add it. Ask runs the dialog
 * and builds the request from the controls after OK; OnOK keeps the dialog open until the length
 * is acceptable. AcceptableLength holds the one rule on the length and is applied in both places.
 */
#include "commands/edit/curves/ExtendLineDlg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kLengthLabel = 1043;
// The position in this array is the type of the request: 0 start, 1 end, 2 both ends. OnInitDialog
// and Ask both index it that way.
constexpr int kTypeButtons[] = {CExtendLineDlg::kStartButton, CExtendLineDlg::kEndButton, CExtendLineDlg::kMidButton};

}  // namespace

CExtendLineDlg::CExtendLineDlg(const ExtendRequest& values, double lineLength, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), values_(values), lineLength_(lineLength) {}

bool CExtendLineDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kStartButton, kEndButton, kMidButton, kLengthLabel, IDOK, IDCANCEL})
            g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    edit_ = qobject_cast<QLineEdit*>(GetDlgItem(kLengthEdit));
    if (edit_) edit_->setText(QString::number(values_.length, 'g', 15));
    // A stored type other than 0 or 1 falls to the middle button, as it falls to the midpoint case
    // when scaling.
    const int checked = values_.type == 0 ? 0 : values_.type == 1 ? 1 : 2;
    if (auto* button = qobject_cast<QRadioButton*>(GetDlgItem(kTypeButtons[checked]))) button->setChecked(true);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

std::optional<double> CExtendLineDlg::AcceptableLength(double typed) const {
    // For a line of 10, typing -9.5 leaves 0.5 and is accepted, while -10 leaves nothing and is
    // refused. Zero is accepted.
    if (lineLength_ + typed <= 0.0) return std::nullopt;
    return typed;
}

void CExtendLineDlg::OnOK() {
    const auto typed = ReadNumberField(this, edit_);
    if (!typed) return;
    // A line cannot shrink by its own length or more.
    if (!AcceptableLength(*typed)) return RefuseNumberField(this, edit_);
    done(IDOK);
}

std::optional<ExtendRequest> CExtendLineDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    const auto typed = shell::ParseFiniteNumber(edit_ ? edit_->text().toStdString() : std::string());
    if (!typed || !AcceptableLength(*typed)) return std::nullopt;
    ExtendRequest request;
    request.length = *typed;
    // Both ends is the starting value, so only the first two buttons need looking at.
    request.type = 2;
    for (int index = 0; index < 2; ++index)
        if (auto* button = qobject_cast<QRadioButton*>(GetDlgItem(kTypeButtons[index])); button && button->isChecked())
            request.type = index;
    return request;
}

}  // namespace kestrix
