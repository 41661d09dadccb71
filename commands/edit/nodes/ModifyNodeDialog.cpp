/*
 * Shows a node's old position beside two editable fields and hands back the point typed there. The
 * constructor only stores the old position; OnInitDialog() fills the controls from it and
 * remembers the two editable fields. OnOK() checks those fields and closes the dialog only when
 * both hold numbers. Ask() drives it all: it creates the dialog if needed, runs it modally and,
 * after OK, reads the fields once more through Typed().
 */
#include "commands/edit/nodes/ModifyNodeDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <tuple>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int kModifyNodeOldLabel = 316;
constexpr int kModifyNodeNewLabel = 326;
constexpr int kModifyNodeOk = 1;
constexpr int kModifyNodeCancel = 2;
constexpr int kModifyNodeDecimals = 4;

}  // namespace

ModifyNodeDlg::ModifyNodeDlg(double x, double y, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), old_{x, y} {}

bool ModifyNodeDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kModifyNodeOldLabel, kModifyNodeNewLabel, kModifyNodeOk, kModifyNodeCancel})
            g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    // The new fields start with this same four-decimal text, and Typed() later parses the text,
    // not old_. An old x of 1.23456 is shown as 1.2346, so OK without an edit gives back 1.2346.
    const QString x = QString::fromStdString(shell::FormatFixed(old_.x, kModifyNodeDecimals));
    const QString y = QString::fromStdString(shell::FormatFixed(old_.y, kModifyNodeDecimals));
    for (const auto& [control, text, editable] : {std::tuple{kOldX, x, false}, std::tuple{kOldY, y, false},
                                                  std::tuple{kNewX, x, true}, std::tuple{kNewY, y, true}}) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(control));
        if (!edit) continue;
        edit->setText(text);
        edit->setEnabled(editable);
    }
    newX_ = qobject_cast<QLineEdit*>(GetDlgItem(kNewX));
    newY_ = qobject_cast<QLineEdit*>(GetDlgItem(kNewY));
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kModifyNodeOk)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(kModifyNodeCancel)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

std::optional<ge::Point2d> ModifyNodeDlg::Typed() const {
    const auto x = ReadTypedNumber(newX_ ? newX_->text().toStdString() : std::string());
    const auto y = ReadTypedNumber(newY_ ? newY_->text().toStdString() : std::string());
    if (!x || !y) return std::nullopt;
    return ge::Point2d{*x, *y};
}

void ModifyNodeDlg::OnOK() {
    // The || stops at the first refusal, so Y is not examined until X is a number. Returning
    // without done() is what keeps the dialog open.
    if (!ReadNumberField(this, newX_) || !ReadNumberField(this, newY_)) return;
    done(IDOK);
}

std::optional<ge::Point2d> ModifyNodeDlg::Ask() {
    // Creation comes before the modal run; a repeated Ask() skips it when the dialog already
    // exists.
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    return Typed();
}

}  // namespace kestrix
