/*
 * Runs the font choice as a small state machine around fontType, which decides the checked radio,
 * the enabled lists and the list that OK reads. Opening fills the lists from the engines and then
 * selects the preset names; a click on a radio changes fontType and re-enables the lists to match.
 * The public fields carry values both ways: fontType follows the radios at once, while the two
 * names change only when OK succeeds, so a caller should read them only after IDOK.
 */
#include "extensions/text/FontSelectDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QRadioButton>

#include "extensions/text/MarrowbyModule.h"
#include "platform/ui/ModalRunner.h"

namespace marrowby {

namespace {

constexpr int kSelectGroup = 301;
constexpr int kTrueTypeRadio = 228;
constexpr int kShxRadio = 229;
constexpr int kTrueTypeList = 231;
constexpr int kShxList = 233;
constexpr int kBigShxList = 235;
constexpr int kBigShxLabel = 304;
constexpr int kOkButton = 1;
constexpr int kCancelButton = 2;
constexpr int kSelectFontText = 104;

template <class Widget>
Widget* Control(const shell::TemplateDialog* dialog, int number) {
    return qobject_cast<Widget*>(dialog->GetDlgItem(number));
}

// Every entry of one of the engine's lists.
void AddFontNames(CFontEngine& engine, std::int32_t listFlag, QComboBox* list) {
    if (!list) return;
    // Stays 0 if the engine gives no count, and the loop then adds nothing.
    std::int32_t count = 0;
    engine.GetFontCount(listFlag, count);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (engine.GetFontName(listFlag, i, name)) list->addItem(QString::fromStdString(name));
    }
}

// Shows the entry equal to the name without regard to case; nothing shown when there is none.
void ShowName(QComboBox* list, const std::string& name) {
    if (!list) return;
    // An index of -1 clears the selection. This has to be explicit, because a combo box selects
    // its first entry by itself when items are added to it while empty.
    list->setCurrentIndex(name.empty() ? -1 : list->findText(QString::fromStdString(name), Qt::MatchFixedString));
}

std::string ListText(const shell::TemplateDialog* dialog, int number) {
    const auto* list = Control<QComboBox>(dialog, number);
    return list ? list->currentText().toStdString() : std::string();
}

}  // namespace

CFontSelectDlg::CFontSelectDlg(const std::vector<std::unique_ptr<CFontEngine>>& engines, QWidget* parent)
    : shell::TemplateDialog(MarrowbyResources(), kFontSelectDialog, parent), engines_(engines) {}

bool CFontSelectDlg::OnInitDialog() {
    Localize();
    // The lists must be filled before ShowChosen, which looks the preset names up among their
    // entries.
    FillLists();
    ShowChosen();
    // Needed here as well as in the click handler: checking a radio from code does not emit
    // clicked.
    EnableLists();
    for (const int radio : {kTrueTypeRadio, kShxRadio}) {
        if (auto* button = Control<QAbstractButton>(this, radio))
            connect(button, &QAbstractButton::clicked, this, [this, radio] {
                fontType = radio == kShxRadio ? CFontEngine::kShxEngine : CFontEngine::kTrueTypeEngine;
                EnableLists();
            });
    }
    if (auto* ok = Control<QAbstractButton>(this, kOkButton))
        connect(ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
    if (auto* cancel = Control<QAbstractButton>(this, kCancelButton))
        connect(cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    return true;
}

void CFontSelectDlg::Localize() {
    // Without a manager the controls keep the texts they already have.
    if (!g_ResourceManager) return;
    g_ResourceManager->LocalizeDialog(this, kFontSelectDialog);
    for (const int control : {kSelectGroup, kTrueTypeRadio, kShxRadio, kBigShxLabel, kOkButton, kCancelButton})
        g_ResourceManager->LocalizeControl(this, kFontSelectDialog, control);
}

void CFontSelectDlg::FillLists() {
    for (const auto& engine : engines_) {
        // Starts at -1, which matches neither kind, so an engine that leaves it unset adds no
        // names.
        std::int32_t type = -1;
        engine->GetEngineType(type);
        if (type == CFontEngine::kTrueTypeEngine) {
            AddFontNames(*engine, 1, Control<QComboBox>(this, kTrueTypeList));
        } else if (type == CFontEngine::kShxEngine) {
            AddFontNames(*engine, 1, Control<QComboBox>(this, kShxList));
            // List flag 0 asks for the big fonts, where 1 asks for the main list.
            AddFontNames(*engine, 0, Control<QComboBox>(this, kBigShxList));
        }
    }
}

void CFontSelectDlg::ShowChosen() {
    const bool shx = fontType == CFontEngine::kShxEngine;
    if (auto* radio = Control<QRadioButton>(this, shx ? kShxRadio : kTrueTypeRadio)) radio->setChecked(true);
    // Only the lists of the current kind get a selection. With fontType 1 and fontName "txt", the
    // TrueType list is cleared and the SHX list shows "txt", or "TXT" if it is spelled so there.
    ShowName(Control<QComboBox>(this, kTrueTypeList), shx ? std::string() : fontName);
    ShowName(Control<QComboBox>(this, kShxList), shx ? fontName : std::string());
    ShowName(Control<QComboBox>(this, kBigShxList), shx ? bigFontName : std::string());
}

void CFontSelectDlg::EnableLists() {
    const bool shx = fontType == CFontEngine::kShxEngine;
    if (QWidget* list = GetDlgItem(kTrueTypeList)) list->setEnabled(!shx);
    for (const int number : {kShxList, kBigShxList})
        if (QWidget* list = GetDlgItem(number)) list->setEnabled(shx);
}

void CFontSelectDlg::OnOk() {
    const bool shx = fontType == CFontEngine::kShxEngine;
    const std::string chosen = ListText(this, shx ? kShxList : kTrueTypeList);
    // Happens when the preset name was not in the list, or after switching to a kind whose list
    // has no selection yet. The dialog stays open and the fields keep their names.
    if (chosen.empty()) {
        MessageBox(this, QString::fromStdString(LibraryString(kSelectFontText)), QString(), MB_OK);
        return;
    }
    fontName = chosen;
    // The big font may stay empty for SHX; for TrueType it is always cleared, so no earlier SHX
    // choice is carried along.
    bigFontName = shx ? ListText(this, kBigShxList) : std::string();
    done(IDOK);
}

}  // namespace marrowby
