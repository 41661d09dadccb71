#pragma once
// The font dialog (template 203): TrueType or SHX, the face or the SHX font, and the SHX big font.
// It lists what the font manager's engines offer and hands back the three values on OK.
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extensions/text/FontEngine.h"
#include "shell/localisation/TemplateDialog.h"

namespace marrowby {

inline constexpr int kFontSelectDialog = 203;

class CFontSelectDlg : public shell::TemplateDialog {
public:
    // Over the manager's engines, which outlive the dialog.
    CFontSelectDlg(const std::vector<std::unique_ptr<CFontEngine>>& engines, QWidget* parent = nullptr);

    // In: the values shown on opening. Out, after OK: the chosen ones.
    std::int32_t fontType = CFontEngine::kTrueTypeEngine;  // the radio index
    std::string fontName;
    std::string bigFontName;

protected:
    bool OnInitDialog() override;

private:
    void Localize();
    void FillLists();
    void ShowChosen();
    void EnableLists();
    void OnOk();

    const std::vector<std::unique_ptr<CFontEngine>>& engines_;
};

}  // namespace marrowby
