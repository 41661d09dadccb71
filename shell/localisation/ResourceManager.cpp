/*
 * Shows a module's texts in its widgets and menus, taking them from the language file where it has
 * them and otherwise from the built-in table or the widget itself, and records that fallback in
 * the file. Init comes first, since it sets the module word, the language file and the mode that
 * the other calls depend on. Strings and dialog texts ignore the file's text in create-default
 * mode, while menus read it in both modes. A widget's current text counts as its built-in one, so
 * it must be set before the widget is localised.
 */
#include "shell/localisation/ResourceManager.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QWidget>
#include <utility>

#include "platform/win/TextCodec.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/NumberText.h"

namespace shell {

namespace {

constexpr int32_t kFirstStringNumber = 100;
constexpr int32_t kLastStringNumber = 61465;

// Menu texts in the file carry "%" where the menu has the tab before a shortcut.
std::string Replaced(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

// Item 2 of control 1061 gives "1061_2", which cannot clash with the key "1061" of the control's
// own text in the same section.
std::string ItemKey(int controlNumber, int item) { return std::to_string(controlNumber) + "_" + std::to_string(item); }

}  // namespace

ResourceManager::ResourceManager(ModuleSettings settings, const ResourceCatalogue& resources)
    : settings_(std::move(settings)), resources_(resources) {}

ResourceManager::~ResourceManager() = default;

int ResourceManager::Init(std::string_view moduleWord) {
    moduleWord_ = moduleWord;
    languageFile_ =
        LanguageFile(std::filesystem::path(settings_.GetModuleFolder()) / "language.ini", !settings_.IsReadOnly());
    createDefault_ = ParseInt(settings_.ReadProfileString("ResourceManager", "CreateDefaultLanguageFile", "0"));
    if (createDefault_ != 0) {
        // The calls are made for their writes, and the returned texts are dropped. They need the
        // module word and language file set above, which decide where the texts go.
        for (int number : resources_.StringNumbers())
            if (number >= kFirstStringNumber && number <= kLastStringNumber) LoadResourceString(number);
    }
    return 1;
}

std::string ResourceManager::LoadResourceString(int32_t number) const {
    const std::string section = moduleWord_ + "_ResourceString";
    const std::string key = std::to_string(number);
    std::string text;
    if (createDefault_ == 0) text = languageFile_.Read(section, key);
    if (createDefault_ == 0 && !text.empty()) return text;
    const std::string* builtIn = resources_.FindString(number, win::SystemLanguageId());
    text = builtIn ? *builtIn : std::string();
    // In normal mode a number without a built-in text is still passed to Write, with an empty
    // text. In create-default mode it is not, so a text the file already has under that number
    // stays.
    if (createDefault_ == 0 || builtIn) languageFile_.Write(section, key, text);
    return text;
}

std::string ResourceManager::DialogSection(int dialogNumber) const {
    return moduleWord_ + "_Dialog_" + std::to_string(dialogNumber);
}

void ResourceManager::LocalizeWindowText(QWidget* widget, std::string_view section, std::string_view key) const {
    std::string text;
    if (createDefault_ == 0) text = languageFile_.Read(section, key);
    if (createDefault_ != 0 || text.empty()) {
        text = WindowText(widget);
        languageFile_.Write(section, key, text);
    }
    SetWindowText(widget, text);
}

void ResourceManager::LocalizeDialog(QWidget* window, int dialogNumber) const {
    if (!window) return;
    LocalizeWindowText(window, DialogSection(dialogNumber), "title");
}

void ResourceManager::LocalizeControl(QWidget* window, int dialogNumber, int controlNumber) const {
    QWidget* control = FindControl(window, controlNumber);
    if (!control) return;
    LocalizeWindowText(control, DialogSection(dialogNumber), std::to_string(controlNumber));
}

void ResourceManager::LocalizeListItems(QWidget* window, int dialogNumber, int controlNumber) const {
    auto* combo = qobject_cast<QComboBox*>(FindControl(window, controlNumber));
    if (!combo) return;
    const std::string section = DialogSection(dialogNumber);
    if (createDefault_ == 0) {
        // Only as many keys are tried as the list had items; a missing key leaves its item out.
        const int itemCount = combo->count();
        // The box is cleared only at the first text found, so without any its own items remain for
        // the loop below to record. With three items and texts for 0 and 2 only, two items are
        // left, the second now at index 1.
        bool found = false;
        for (int item = 0; item < itemCount; ++item) {
            const std::string text = languageFile_.Read(section, ItemKey(controlNumber, item));
            if (text.empty()) continue;
            if (!found) combo->clear();
            found = true;
            combo->addItem(QString::fromStdString(text));
        }
        if (found) return;
    }
    for (int item = 0; item < combo->count(); ++item)
        languageFile_.Write(section, ItemKey(controlNumber, item), combo->itemText(item).toStdString());
}

void ResourceManager::LocalizeMenu(QWidget* menu, int menuNumber) const { LocalizeMenuItems(menu, menuNumber, "1"); }

void ResourceManager::LocalizeMenuItems(QWidget* menu, int menuNumber, std::string_view keyPrefix) const {
    if (!menu) return;
    const std::string section = "menu" + std::to_string(menuNumber);
    for (int position = 0; position < menu->actions().size(); ++position) {
        QAction* action = menu->actions().at(position);
        const std::optional<int> number = ControlNumber(action);
        QMenu* popup = action->menu();
        // Past this line an action without a popup has a number other than 0, which the
        // dereference for the key below relies on.
        if (!popup && (action->isSeparator() || number.value_or(0) == 0)) continue;

        const bool isPopup = popup != nullptr;
        // Positions count separators and skipped items too: a popup at position 2 inside popup
        // "1_0" gets "1_0_2". Inserting an item therefore shifts the keys of the popups after it.
        const std::string key =
            isPopup ? std::string(keyPrefix) + "_" + std::to_string(position) : std::to_string(*number);
        const std::string found = languageFile_.Read(section, key);
        if (!found.empty()) action->setText(QString::fromStdString(isPopup ? found : Replaced(found, '%', '\t')));
        if (found.empty() || createDefault_ != 0) {
            const std::string current = action->text().toStdString();
            languageFile_.Write(section, key, isPopup ? current : Replaced(current, '\t', '%'));
        }
        if (isPopup) LocalizeMenuItems(popup, menuNumber, key);
    }
}

}  // namespace shell
