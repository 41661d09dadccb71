/*
 * Lets the user set the import options and hands them back through two public fields. OnInitDialog
 * fills the controls from those fields, and TakeValues copies the controls back only after the
 * modal run ends with IDOK, so a cancelled dialog leaves both fields as they were.
 */
#include "commands/formats/stitches/DstOptionsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "commands/base/library/KestrixModule.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// OnInitDialog finds the entry by its text, so each one needs the two decimals that FormatFixed is
// asked for; "1.5" would not match "1.50".
constexpr const char* kPrecisions[] = {"0.05", "0.10", "0.50", "1.00", "1.50", "2.00"};

}  // namespace

DstOptionsDlg::DstOptionsDlg(QWidget* parent) : shell::TemplateDialog(KestrixResources(), kTemplate, parent) {}

bool DstOptionsDlg::OnInitDialog() {
    if (g_ResourceManager) {
        g_ResourceManager->LocalizeDialog(this, kTemplate);
        for (int control : {kPrecisionLabel, kSelfClosedBox, kUnitLabel, kOkButton})
            g_ResourceManager->LocalizeControl(this, kTemplate, control);
    }
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kPrecisionList))) {
        list->clear();
        for (const char* precision : kPrecisions) list->addItem(QString::fromLatin1(precision));
        // A precision outside the list, such as 0.30, is not found: the index is -1, nothing is
        // selected, and TakeValues later keeps the number.
        list->setCurrentIndex(list->findText(QString::fromStdString(shell::FormatFixed(smoothPrecision, 2))));
    }
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kSelfClosedBox))) box->setChecked(selfClosed != 0);
    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(kOkButton)))
        connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
    return true;
}

void DstOptionsDlg::TakeValues() {
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(kSelfClosedBox))) selfClosed = box->isChecked() ? 1 : 0;
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kPrecisionList)); list && list->currentIndex() >= 0)
        smoothPrecision = shell::ParseDouble(list->currentText().toStdString());
}

int DstOptionsDlg::Ask() {
    if (!IsCreated() && !Create()) return IDCANCEL;
    const int answer = ui::RunModal(*this);
    if (answer == IDOK) TakeValues();
    return answer;
}

}  // namespace kestrix
