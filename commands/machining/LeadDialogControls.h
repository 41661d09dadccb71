/*
 * Looks a control up by its number and casts it to the Qt class wanted, so a control of another
 * class counts as missing as well. The readers and writers check for null themselves, which spares
 * the dialog code its own checks.
 */
#pragma once
// Small accessors of the lead-line dialogs' controls by number; a missing control reads as empty
// or unticked and ignores writes.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "shell/localisation/TemplateDialog.h"

namespace kestrix::lead_dialog {

// Appends to whatever the list already holds. The result is null when the number is no combo box,
// and Selection and Select accept that.
inline QComboBox* FilledList(const shell::TemplateDialog& dialog, int number,
                             std::initializer_list<const char*> items) {
    auto* list = qobject_cast<QComboBox*>(dialog.GetDlgItem(number));
    if (list)
        for (const char* item : items) list->addItem(QString::fromUtf8(item));
    return list;
}

inline QLineEdit* EditOf(const shell::TemplateDialog& dialog, int number) {
    return qobject_cast<QLineEdit*>(dialog.GetDlgItem(number));
}

inline QAbstractButton* ButtonOf(const shell::TemplateDialog& dialog, int number) {
    return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(number));
}

inline std::string TextOf(const shell::TemplateDialog& dialog, int number) {
    const QLineEdit* edit = EditOf(dialog, number);
    return edit ? edit->text().toStdString() : std::string();
}

inline void ShowText(const shell::TemplateDialog& dialog, int number, const std::string& text) {
    if (QLineEdit* edit = EditOf(dialog, number)) edit->setText(QString::fromStdString(text));
}

inline int32_t Checked(const shell::TemplateDialog& dialog, int number) {
    const QAbstractButton* button = ButtonOf(dialog, number);
    return button && button->isChecked() ? 1 : 0;
}

inline void Check(const shell::TemplateDialog& dialog, int number, int32_t on) {
    if (QAbstractButton* button = ButtonOf(dialog, number)) button->setChecked(on != 0);
}

inline void Enable(const shell::TemplateDialog& dialog, int number, bool on) {
    if (QWidget* control = dialog.GetDlgItem(number)) control->setEnabled(on);
}

// -1 stands for a missing list as well as for a list with nothing selected.
inline int16_t Selection(const QComboBox* list) { return static_cast<int16_t>(list ? list->currentIndex() : -1); }

inline void Select(QComboBox* list, int16_t index) {
    // An index the list does not have clears the selection: 2 in a list of two items becomes -1.
    if (list) list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

}  // namespace kestrix::lead_dialog
