#pragma once
// The multi-line text dialog of the attribute rows (template 228): the row's text in a box that
// takes the Enter key; OK hands the lines back joined by CR LF.
#include <QString>

#include "shell/localisation/TemplateDialog.h"

class QPlainTextEdit;

namespace attribbar {

inline constexpr int kMultiTextDialog = 228;

class CMultiTextDlg : public shell::TemplateDialog {
public:
    static constexpr int kTextBox = 201;

    explicit CMultiTextDlg(QWidget* parent = nullptr);

    // In: the text shown. Out, after OK: the text with its lines joined by CR LF.
    QString text;

    QPlainTextEdit* TextBox() const;

protected:
    bool OnInitDialog() override;

private:
    void OnOk();
};

}  // namespace attribbar
