#pragma once
// The modal property sheet of a mark text that no attribute bar is editing (ShowProperty): the
// "Text" page (template 201: the text and the variable text) and the "Text Style" page
// (template 209: character size, spacing, angle, shear and the font). OK and Apply make each page
// write its values into the text and regenerate it; Cancel writes nothing, except a font chosen
// with "Font...", which is taken at once.
//
// The sheet and the dialogs it opens run through the modal door (ui::RunModal): a scripted run
// fills the controls in its preparation and answers IDOK or IDCANCEL; the pages then write as
// they would after the OK button.
#include <QDialog>

#include <cstdint>
#include <string>

#include "shell/widgets/COptionPage.h"

class QComboBox;
class QPushButton;

namespace shell {
class CPageTabCtrl;
}

namespace marrowby {

class UxDbMarkText;

inline constexpr int kTextPropertyPage = 201;
inline constexpr int kStylePropertyPage = 209;

class CTextPropertyPage final : public shell::COptionPage {
public:
    static constexpr int kTextEdit = 201;
    static constexpr int kSpecialCheck = 280;
    static constexpr int kNumberRadio = 263;
    static constexpr int kTimeRadio = 264;
    static constexpr int kTextRadio = 265;
    static constexpr int kPrefixEdit = 281;
    static constexpr int kSuffixEdit = 267;
    static constexpr int kNumberEdit = 282;
    static constexpr int kStepEdit = 283;
    static constexpr int kTimeList = 271;
    static constexpr int kLineList = 272;
    static constexpr int kAddLineButton = 284;

    explicit CTextPropertyPage(UxDbMarkText& text);

    // The page's OK step: 1 when its values went into the text; 0 after message 101 (a variable
    // text without a pick, a plain text that is empty), with nothing of the page written.
    int SavePage() override;
    // Whether an edit, a check or a list choice changed the page since it opened.
    bool Changed() const { return changed_; }

protected:
    bool OnInitDialog() override;

private:
    void ReadText();
    void ShowValues();
    void TakeValues();
    void EnableControls();
    void AddLines();
    QComboBox* List(int number) const;

    UxDbMarkText& text_;
    std::string textValue_;
    bool special_ = false;
    std::int32_t kind_ = -1;
    std::string prefix_;
    std::string suffix_;
    std::string number_;
    std::int32_t step_ = 1;
    bool changed_ = false;
};

class CStylePropertyPage final : public shell::COptionPage {
public:
    static constexpr int kHeightEdit = 285;
    static constexpr int kWidthEdit = 251;
    static constexpr int kSpaceEdit = 286;
    static constexpr int kAngleEdit = 268;
    static constexpr int kHorizontalEdit = 269;
    static constexpr int kVerticalEdit = 275;
    static constexpr int kFontButton = 273;

    explicit CStylePropertyPage(UxDbMarkText& text);

    // Writes the six values; a value that reads as no number keeps the text's.
    int SavePage() override;
    bool Changed() const { return changed_; }

protected:
    bool OnInitDialog() override;

private:
    void ChooseFont();

    UxDbMarkText& text_;
    bool changed_ = false;
};

class CTextPropertySheet final : public QDialog {
public:
    // Over the text, which outlives the sheet.
    explicit CTextPropertySheet(UxDbMarkText& text);

    // Runs the sheet modally; on OK the pages write and the text regenerates. The result of the
    // run (IDOK, IDCANCEL).
    int DoModal();
    // What OK and the Apply button do: each page writes, then the text regenerates.
    void Apply();

    CTextPropertyPage& TextPage() { return *textPage_; }
    CStylePropertyPage& StylePage() { return *stylePage_; }
    shell::CPageTabCtrl& Pages() { return *pages_; }

private:
    UxDbMarkText& text_;
    shell::CPageTabCtrl* pages_;
    CTextPropertyPage* textPage_;
    CStylePropertyPage* stylePage_;
    QPushButton* applyButton_ = nullptr;
};

}  // namespace marrowby
