/*
 * Asks for the grid of an array copy in a modal window and returns the numbers typed. ReadFields
 * runs twice: OnOK calls it with refusals shown and closes the window only if it succeeds, then
 * Ask calls it again silently after the modal run ends with IDOK. The edits hold the only state;
 * no request is kept in the dialog.
 */
#include "commands/edit/arrays/ArrayCopyDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/TypedNumbers.h"
#include "platform/ui/ModalRunner.h"

namespace kestrix {

namespace {

constexpr int kArrayCopyLabels[] = {323, 333, 328, 338};

}  // namespace

ArrayCopyDlg::ArrayCopyDlg(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {}

bool ArrayCopyDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : kArrayCopyLabels) g_ResourceManager->LocalizeControl(this, kTemplate, control);
        for (int control : {IDOK, IDCANCEL}) g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    for (auto [number, text] : {std::pair{kRowsEdit, "1"}, std::pair{kColumnsEdit, "1"}, std::pair{kRowGapEdit, "0"},
                                std::pair{kColumnGapEdit, "0"}})
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(number))) edit->setText(QString::fromLatin1(text));
    // Goes through OnOK, not straight to done, so that a bad number can keep the window open.
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL)))
        connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

std::optional<ArrayCopyRequest> ArrayCopyDlg::ReadFields(bool showRefusal) {
    ArrayCopyRequest request;
    const std::pair<int, double ArrayCopyRequest::*> fields[] = {
        {kRowsEdit, &ArrayCopyRequest::rows},
        {kRowGapEdit, &ArrayCopyRequest::rowGap},
        {kColumnsEdit, &ArrayCopyRequest::columns},
        {kColumnGapEdit, &ArrayCopyRequest::columnGap},
    };
    for (const auto& [number, member] : fields) {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(number));
        // A blank or absent edit is skipped, so the member keeps its initial value from
        // ArrayCopyRequest.
        if (!edit || edit->text().trimmed().isEmpty()) continue;
        const auto value = showRefusal ? ReadNumberField(this, edit) : ReadTypedNumber(edit->text().toStdString());
        if (!value) return std::nullopt;
        request.*member = value.value();
    }
    // Cuts towards zero and keeps the sign: 2.9 becomes 2, -2.9 becomes -2 and 0.5 becomes 0.
    // MakeCopies reads a negative count as the direction of the grid.
    request.rows = std::trunc(request.rows);
    request.columns = std::trunc(request.columns);
    return request;
}

void ArrayCopyDlg::OnOK() {
    if (ReadFields(true)) done(IDOK);
}

std::optional<ArrayCopyRequest> ArrayCopyDlg::Ask() {
    if (!IsCreated() && !Create()) return std::nullopt;
    if (ui::RunModal(*this) != IDOK) return std::nullopt;
    return ReadFields(false);
}

}  // namespace kestrix
