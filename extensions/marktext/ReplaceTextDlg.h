#pragma once
// The line dialog of the mark text's property sheet (template 213): one typed line, or a text
// file whose lines go into the text list. OK with neither shows message 101 and stays open.
#include <string>

#include "shell/localisation/TemplateDialog.h"

namespace marrowby {

inline constexpr int kReplaceTextDialog = 213;
// "Please Input text!": the line dialog and the text page ask for a text with it.
inline constexpr int kInputTextMessage = 101;

class CReplaceTextDlg final : public shell::TemplateDialog {
public:
    static constexpr int kLineEdit = 201;
    static constexpr int kPathEdit = 274;
    static constexpr int kBrowseButton = 288;

    explicit CReplaceTextDlg(QWidget* parent = nullptr);

    // After OK: the typed line and the chosen file's full path (either may be empty).
    std::string line;
    std::string path;

protected:
    bool OnInitDialog() override;

private:
    void Browse();
    void OnOk();
};

}  // namespace marrowby
