/*
 * Lets the user edit a mark text's content, variable text and style on two pages and writes the
 * result back on OK or Apply. The text page copies the object's variable text into fields of its
 * own, passes values between those fields and the controls as the mode changes, and writes to the
 * object in SavePage. The style page keeps no copy: it shows the settings and parses its edits
 * straight into them. Both pages and the sheet refer to one UxDbMarkText, and Apply saves the
 * pages before Regenerate, so that the outlines are built from the new values.
 */
#include "extensions/marktext/TextPropertySheet.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <span>

#include "extensions/marktext/ReplaceTextDlg.h"
#include "extensions/marktext/TextFileLines.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "extensions/text/FontManager.h"
#include "extensions/text/MarrowbyModule.h"
#include "platform/ui/ModalRunner.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/NumberText.h"
#include "shell/widgets/CPageTabCtrl.h"

namespace marrowby {

namespace {

constexpr int kSheetTitle = 212;
constexpr int kTextPageCaption = 213;
constexpr int kStylePageCaption = 214;
constexpr int kContextGroup = 289;
constexpr std::array kTextPageLabels = {kContextGroup, 280, 263, 290, 291, 292, 293, 264, 265};
constexpr std::array kStylePageLabels = {294, 295, 296, 297, 298, 299, 300, 273};

// Null when the page has no control of that number or has one of another class, so the result is
// tested before each use.
template <class Widget>
Widget* SheetControl(const shell::TemplateDialog* page, int number) {
    return qobject_cast<Widget*>(page->GetDlgItem(number));
}

QString SheetText(const std::string& text) { return QString::fromStdString(text); }

// A missing edit reads as an empty text. ReadDecimal then finds no number in it and keeps the old
// value.
std::string LineText(const shell::TemplateDialog* page, int number) {
    const auto* edit = SheetControl<QLineEdit>(page, number);
    return edit ? edit->text().toStdString() : std::string();
}

// QLineEdit::setText emits no textEdited, the signal the pages listen to, so filling an edit from
// code does not mark its page as changed.
void SetLineText(const shell::TemplateDialog* page, int number, const std::string& text) {
    if (auto* edit = SheetControl<QLineEdit>(page, number)) edit->setText(SheetText(text));
}

// The framework's reading of a decimal: the whole text one finite number, else the old value.
void ReadDecimal(const shell::TemplateDialog* page, int number, double& value) {
    if (const auto read = shell::ParseFiniteNumber(LineText(page, number))) value = *read;
}

// Fifteen significant digits show 0.1 as "0.1", where seventeen would show 0.10000000000000001.
// SavePage parses this text again, so a value with more digits comes back rounded: a third returns
// as 0.333333333333333.
std::string ShowDecimal(double value) { return QString::number(value, 'g', 15).toStdString(); }

void ShowMessage(QWidget* parent, const std::string& text) { MessageBox(parent, SheetText(text), QString(), MB_OK); }

// Without a resource manager the template's own captions stay. The style page alone asks for the
// dialog-wide call as well, through `title`.
void LocalizeSheetPage(shell::TemplateDialog* page, int templateNumber, std::span<const int> controls, bool title) {
    if (!g_ResourceManager) return;
    if (title) g_ResourceManager->LocalizeDialog(page, templateNumber);
    for (const int control : controls) g_ResourceManager->LocalizeControl(page, templateNumber, control);
}

}  // namespace

// ---- Text page -----------------------------------------------------------------------------------

CTextPropertyPage::CTextPropertyPage(UxDbMarkText& text)
    : shell::COptionPage(MarrowbyResources(), kTextPropertyPage), text_(text) {}

QComboBox* CTextPropertyPage::List(int number) const { return SheetControl<QComboBox>(this, number); }

bool CTextPropertyPage::OnInitDialog() {
    LocalizeSheetPage(this, kTextPropertyPage, kTextPageLabels, false);
    // The template's edit holds one line; the text takes several, in the same place and number.
    if (QWidget* line = GetDlgItem(kTextEdit)) {
        // The new box takes its parent, geometry and control number from the old edit, so the old
        // one may go only after these are read. It must be gone before ShowValues, which looks the
        // text up by kTextEdit and expects a QPlainTextEdit there.
        auto* box = new QPlainTextEdit(line->parentWidget());
        box->setGeometry(line->geometry());
        shell::SetControlNumber(box, kTextEdit);
        delete line;
        connect(box, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
    }
    // This order matters: ReadText fills the fields, ShowValues puts them into the controls, and
    // EnableControls chooses the active controls by special_ and kind_.
    ReadText();
    ShowValues();
    EnableControls();
    if (auto* special = SheetControl<QAbstractButton>(this, kSpecialCheck))
        connect(special, &QAbstractButton::clicked, this, [this] {
            // The controls are read first, so that what was typed before the click survives
            // ShowValues, which overwrites them from the fields. A step that did not parse is
            // replaced here by the last good one.
            TakeValues();
            EnableControls();
            ShowValues();
            changed_ = true;
        });
    for (const int radio : {kNumberRadio, kTimeRadio, kTextRadio})
        if (auto* button = SheetControl<QAbstractButton>(this, radio))
            connect(button, &QAbstractButton::clicked, this, [this] {
                // Until TakeValues runs, kind_ still names the radio chosen before, and
                // EnableControls would open the controls of that kind.
                TakeValues();
                EnableControls();
            });
    for (const int edit : {kPrefixEdit, kSuffixEdit, kNumberEdit, kStepEdit})
        if (auto* box = SheetControl<QLineEdit>(this, edit))
            connect(box, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    // QComboBox::activated is emitted for a user's choice only, so setting the index from code, as
    // AddLines does, does not pass through here.
    for (const int list : {kTimeList, kLineList})
        if (QComboBox* box = List(list)) connect(box, &QComboBox::activated, this, [this] { changed_ = true; });
    if (auto* add = SheetControl<QAbstractButton>(this, kAddLineButton))
        connect(add, &QAbstractButton::clicked, this, [this] { AddLines(); });
    return true;
}

// Runs once per page, from OnInitDialog: it appends to both lists without clearing them, and a
// second run would double their items.
void CTextPropertyPage::ReadText() {
    VariableText& v = text_.Text();
    textValue_ = v.Text;
    special_ = v.bVariant != 0;
    kind_ = v.VariantType;
    prefix_ = v.strPrefix;
    suffix_ = v.strSuffix;
    number_ = v.CurrentNumber;
    step_ = v.nStep;
    if (QComboBox* lines = List(kLineList)) {
        for (const std::string& line : v.FileLines) lines->addItem(SheetText(line));
        // Qt may select the first item by itself when an empty list is filled, so an index out of
        // range is turned into an explicit -1. With three lines, a CurLine of 3 leaves nothing
        // selected, and SavePage then asks for a pick.
        lines->setCurrentIndex(v.CurLine >= 0 && v.CurLine < lines->count() ? v.CurLine : -1);
    }
    // Each format as the time it shows now, so that a format is chosen by its example.
    if (QComboBox* times = List(kTimeList)) {
        for (const std::string& format : v.TimeFormats) times->addItem(SheetText(v.FormatTime(format)));
        times->setCurrentIndex(v.CurTime >= 0 && v.CurTime < times->count() ? v.CurTime : -1);
    }
}

void CTextPropertyPage::ShowValues() {
    if (auto* box = SheetControl<QPlainTextEdit>(this, kTextEdit)) {
        // setPlainText emits textChanged, which is already connected to changed_ by now. Without
        // the blocker, opening the page would count as an edit.
        const QSignalBlocker quiet(box);
        box->setPlainText(SheetText(textValue_).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    if (auto* special = SheetControl<QAbstractButton>(this, kSpecialCheck)) special->setChecked(special_);
    // A radio's position in this array is its kind, compared with and stored as VariantType.
    // TakeValues repeats the same order, and the two must stay alike.
    const std::array radios = {kNumberRadio, kTimeRadio, kTextRadio};
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (auto* radio = SheetControl<QRadioButton>(this, radios[i]))
            radio->setChecked(static_cast<std::int32_t>(i) == kind_);
    SetLineText(this, kPrefixEdit, prefix_);
    SetLineText(this, kSuffixEdit, suffix_);
    SetLineText(this, kNumberEdit, number_);
    SetLineText(this, kStepEdit, std::to_string(step_));
}

// The reverse of ShowValues. Line breaks are stored as CR LF, while the edit works with LF alone:
// "A", LF, "B" is kept as four characters and shown as three again. With no radio checked, kind_
// keeps its value, and so does step_ when its text is no whole number.
void CTextPropertyPage::TakeValues() {
    if (const auto* box = SheetControl<QPlainTextEdit>(this, kTextEdit))
        textValue_ = box->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n")).toStdString();
    if (const auto* special = SheetControl<QAbstractButton>(this, kSpecialCheck)) special_ = special->isChecked();
    const std::array radios = {kNumberRadio, kTimeRadio, kTextRadio};
    for (std::size_t i = 0; i < radios.size(); ++i)
        if (const auto* radio = SheetControl<QRadioButton>(this, radios[i]); radio && radio->isChecked())
            kind_ = static_cast<std::int32_t>(i);
    prefix_ = LineText(this, kPrefixEdit);
    suffix_ = LineText(this, kSuffixEdit);
    number_ = LineText(this, kNumberEdit);
    if (const auto step = shell::ParseWholeNumber(LineText(this, kStepEdit))) step_ = *step;
}

void CTextPropertyPage::EnableControls() {
    const auto enable = [&](int number, bool on) {
        if (QWidget* control = GetDlgItem(number)) control->setEnabled(on);
    };
    // Everything is switched off first and only the controls of the current mode are switched on
    // again, so nothing of the previous mode stays active.
    for (const int number : {kTextEdit, kNumberRadio, kTimeRadio, kTextRadio, kTimeList, kLineList, kPrefixEdit,
                             kSuffixEdit, kNumberEdit, kStepEdit})
        enable(number, false);
    if (!special_) {
        enable(kTextEdit, true);
        return;
    }
    for (const int radio : {kNumberRadio, kTimeRadio, kTextRadio}) enable(radio, true);
    if (kind_ == VariableText::kSerialNumber)
        for (const int edit : {kPrefixEdit, kSuffixEdit, kNumberEdit, kStepEdit}) enable(edit, true);
    else if (kind_ == VariableText::kTime)
        enable(kTimeList, true);
    else if (kind_ == VariableText::kTextLine)
        enable(kLineList, true);
}

void CTextPropertyPage::AddLines() {
    CReplaceTextDlg dialog(this);
    dialog.Create();
    if (ui::RunModal(dialog) != IDOK) return;
    QComboBox* lines = List(kLineList);
    if (!lines) return;
    // New lines go into the list control only. They reach the text's FileLines in SavePage, so
    // cancelling the sheet drops them.
    if (!dialog.line.empty()) lines->addItem(SheetText(dialog.line));
    if (!dialog.path.empty()) {
        const TextFileLines read = ReadTextFileLines(std::filesystem::path(dialog.path));
        if (read.outcome == TextFileLines::Outcome::TooLong) ShowMessage(this, TooLongTextFileMessage(dialog.path));
        // Lines that were read are added even after the message about a text that is too long. The
        // selection then moves to the first item of the whole list, which may be an older line.
        for (const std::string& line : read.lines) lines->addItem(SheetText(line));
        if (lines->count() > 0) lines->setCurrentIndex(0);
    }
    changed_ = true;
}

int CTextPropertyPage::SavePage() {
    TakeValues();
    VariableText& v = text_.Text();
    // A plain text leaves the variable fields of the object as they were, so its prefix, number
    // and lists are still there when the variable mode is chosen again.
    if (!special_) {
        if (textValue_.empty()) {
            ShowMessage(this, LibraryString(kInputTextMessage));
            return 0;
        }
        v.bVariant = 0;
        v.Text = textValue_;
        return 1;
    }
    const QComboBox* times = List(kTimeList);
    const QComboBox* lines = List(kLineList);
    const int time = times ? times->currentIndex() : -1;
    const int line = lines ? lines->currentIndex() : -1;
    // Both checks stand before the first write, which is what keeps a refused page from being half
    // written. A missing list counts as no pick, so `lines` cannot be null in the text line branch
    // below.
    if ((kind_ == VariableText::kTime && time < 0) || (kind_ == VariableText::kTextLine && line < 0)) {
        ShowMessage(this, LibraryString(kInputTextMessage));
        return 0;
    }
    v.bVariant = 1;
    v.VariantType = kind_;
    if (kind_ == VariableText::kSerialNumber) {
        v.strPrefix = prefix_;
        v.strSuffix = suffix_;
        // The page reads only CurrentNumber back, but both number fields are set so that they
        // agree after an edit.
        v.CurrentNumber = v.strCurNumValue = number_;
        v.nStep = step_;
    } else if (kind_ == VariableText::kTime) {
        // ReadText added one item per entry of TimeFormats in order, so the list index is the
        // format's index too.
        v.CurTime = time;
    } else if (kind_ == VariableText::kTextLine) {
        v.CurLine = line;
        v.FileLines.clear();
        for (int i = 0; i < lines->count(); ++i) v.FileLines.push_back(lines->itemText(i).toStdString());
    }
    return 1;
}

// ---- Style page ----------------------------------------------------------------------------------

CStylePropertyPage::CStylePropertyPage(UxDbMarkText& text)
    : shell::COptionPage(MarrowbyResources(), kStylePropertyPage), text_(text) {}

bool CStylePropertyPage::OnInitDialog() {
    LocalizeSheetPage(this, kStylePropertyPage, kStylePageLabels, true);
    const MarkTextSettings& s = text_.Settings();
    // The same pairing of edits and settings as in SavePage; a value shown in one edit and read
    // from another would change places on OK.
    const std::array<std::pair<int, double>, 6> shown = {{{kHeightEdit, s.Height},
                                                          {kWidthEdit, s.Width},
                                                          {kSpaceEdit, s.ColSpace},
                                                          {kAngleEdit, s.FAngle},
                                                          {kHorizontalEdit, s.HItalic},
                                                          {kVerticalEdit, s.VItalic}}};
    for (const auto& [number, value] : shown) {
        SetLineText(this, number, ShowDecimal(value));
        if (auto* box = SheetControl<QLineEdit>(this, number))
            connect(box, &QLineEdit::textEdited, this, [this] { changed_ = true; });
    }
    if (auto* font = SheetControl<QAbstractButton>(this, kFontButton))
        connect(font, &QAbstractButton::clicked, this, [this] { ChooseFont(); });
    return true;
}

// The dialog works on a CFontManager loaded with the current font, and the settings change only on
// its result 1. The outlines keep the old font until the next Regenerate.
void CStylePropertyPage::ChooseFont() {
    MarkTextSettings& s = text_.Settings();
    CFontManager fonts;
    fonts.SetFont(s.FontType, s.DefaultName, s.SecondName);
    if (fonts.SelectFontDialog(this) != 1) return;
    fonts.GetFont(s.FontType, s.DefaultName, s.SecondName);
    changed_ = true;
}

int CStylePropertyPage::SavePage() {
    MarkTextSettings& s = text_.Settings();
    ReadDecimal(this, kHeightEdit, s.Height);
    ReadDecimal(this, kWidthEdit, s.Width);
    ReadDecimal(this, kSpaceEdit, s.ColSpace);
    ReadDecimal(this, kAngleEdit, s.FAngle);
    ReadDecimal(this, kHorizontalEdit, s.HItalic);
    ReadDecimal(this, kVerticalEdit, s.VItalic);
    return 1;
}

// ---- Sheet ---------------------------------------------------------------------------------------

CTextPropertySheet::CTextPropertySheet(UxDbMarkText& text)
    : text_(text), pages_(new shell::CPageTabCtrl(this)), textPage_(new CTextPropertyPage(text)),
      stylePage_(new CStylePropertyPage(text)) {
    setWindowTitle(SheetText(LibraryString(kSheetTitle)));
    pages_->AddPage(LibraryString(kTextPageCaption), textPage_, kTextPropertyPage);
    pages_->AddPage(LibraryString(kStylePageCaption), stylePage_, kStylePropertyPage);
    pages_->CreatePages();
    // Measured after CreatePages, over both pages, so that the larger one fits in each direction.
    // QRect::right() is x + width − 1: a page at 0 with a width of 400 gives 399, hence a minimum
    // of 407.
    int width = 0, height = 0;
    for (shell::COptionPage* page :
         {static_cast<shell::COptionPage*>(textPage_), static_cast<shell::COptionPage*>(stylePage_)}) {
        width = std::max(width, page->geometry().right() + 8);
        height = std::max(height, page->geometry().bottom() + 8);
    }
    pages_->setMinimumSize(width, height);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    applyButton_ = buttons->button(QDialogButtonBox::Apply);
    // OK only ends the run. The writing is left to DoModal, so a scripted run that answers IDOK
    // takes the same path as the button.
    connect(buttons->button(QDialogButtonBox::Ok), &QAbstractButton::clicked, this, [this] { done(IDOK); });
    connect(buttons->button(QDialogButtonBox::Cancel), &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    connect(applyButton_, &QAbstractButton::clicked, this, [this] { Apply(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
}

int CTextPropertySheet::DoModal() {
    const int result = ui::RunModal(*this);
    if (result == IDOK) Apply();
    return result;
}

void CTextPropertySheet::Apply() {
    textPage_->SavePage();
    stylePage_->SavePage();
    text_.Regenerate();
}

}  // namespace marrowby
