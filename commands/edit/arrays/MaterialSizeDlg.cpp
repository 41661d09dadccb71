/*
 * Asks for a width and a height in a modal dialog. Ask creates the dialog if needed, runs it, and
 * reads the two edits again once it has ended with the OK button's number. OnOK ends the dialog
 * that way after ReadFields has accepted both edits, so the second, silent read meets texts that
 * have already passed.
 */
#include "commands/edit/arrays/MaterialSizeDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

MaterialSizeDlg::MaterialSizeDlg(const MaterialSize& start, QWidget* parent)
    : shell::TemplateDialog(KestrixResources(), kTemplate, parent), size_(start) {}

bool MaterialSizeDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kOkButton, IDCANCEL}) g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    // The edits start with two decimals, so a width of 12.346 appears as 12.35, and OK without any
    // typing returns 12.35.
    for (auto [number, value] : {std::pair{kWidthEdit, size_.width}, std::pair{kHeightEdit, size_.height}})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(number))) edit->setText(QString::number(value, 'f', 2));
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

// Width is read before height and the first bad field ends the read, so one press of OK reports at
// most one refusal.
std::optional<MaterialSize> MaterialSizeDlg::ReadFields(bool showRefusal) {
    MaterialSize size;
    for (auto [number, value] : {std::pair{kWidthEdit, &size.width}, std::pair{kHeightEdit, &size.height}}) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(number));
        if (!edit) return std::nullopt;
        const auto typed = showRefusal ? ReadNumberField(this, edit) : ReadTypedNumber(edit->text().toStdString());
        if (!typed) return std::nullopt;
        *value = typed.value();
    }
    return size;
}

void MaterialSizeDlg::OnOK() {
    if (ReadFields(true)) done(kOkButton);
}

std::optional<MaterialSize> MaterialSizeDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != kOkButton) return std::nullopt;
    return ReadFields(false);
}

}  // namespace kestrix
