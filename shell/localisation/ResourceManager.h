#pragma once
// The localisation manager of one module: it shows the texts of the module's "language.ini"
// in place of the built-in ones, and fills that file with the built-in texts wherever it lacks
// one, so that a translator finds every text of the module there.
//
// language.ini, beside the module:
//   [<word>_ResourceString]   <string number>=text
//   [<word>_Dialog_<n>]       title=caption, <control number>=text, <control>_<item>=combo item
//   [menu<n>]                 <command number>=text ("%" for the tab before a shortcut),
//                             1_<p>, 1_<p>_<q>, ...=popup texts by position
//
// In create-default mode (setting ResourceManager/CreateDefaultLanguageFile not 0) the built-in
// texts are written over the file's instead of being read from it, except for menus, whose
// texts in the file are applied first and then written back.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/localisation/LanguageFile.h"
#include "shell/localisation/ResourceCatalogue.h"
#include "shell/settings/ModuleSettings.h"

class QWidget;

namespace shell {

class ResourceManager {
public:
    // settings: the module's settings (folder and settings file); resources: its built-in
    // texts. Until Init the manager has no module word and no language file, and is in
    // create-default mode.
    ResourceManager(ModuleSettings settings, const ResourceCatalogue& resources);
    virtual ~ResourceManager();

    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Takes the module word ("Vorlix" for the main program, "KestrixDLL", "UxMarkExtend"),
    // places the language file in the module folder and reads the create-default setting; in
    // create-default mode writes every built-in string from 100 to 61465. Returns 1.
    int Init(std::string_view moduleWord);

    // The text of the string; empty when neither the file nor the built-in table has one.
    std::string LoadResourceString(int32_t number) const;

    void LocalizeDialog(QWidget* window, int dialogNumber) const;
    // Nothing happens when the dialog has no such control.
    void LocalizeControl(QWidget* window, int dialogNumber, int controlNumber) const;
    // Replaces the items of a combo box with the file's, or records its items in the file.
    void LocalizeListItems(QWidget* window, int dialogNumber, int controlNumber) const;
    // menu: a menu bar or a menu.
    void LocalizeMenu(QWidget* menu, int menuNumber) const;
    void LocalizeMenuItems(QWidget* menu, int menuNumber, std::string_view keyPrefix) const;

    const std::string& ModuleWord() const { return moduleWord_; }
    const std::filesystem::path& LanguageFilePath() const { return languageFile_.path(); }
    bool CreatesDefaultLanguageFile() const { return createDefault_ != 0; }
    const ResourceCatalogue& Resources() const { return resources_; }
    const ModuleSettings& Settings() const { return settings_; }

private:
    std::string DialogSection(int dialogNumber) const;
    // The text for the key: the file's, unless in create-default mode or the file has none;
    // then the window's current text, which is written to the key.
    void LocalizeWindowText(QWidget* widget, std::string_view section, std::string_view key) const;

    ModuleSettings settings_;
    const ResourceCatalogue& resources_;
    std::string moduleWord_;
    LanguageFile languageFile_;
    int32_t createDefault_ = 1;
};

}  // namespace shell
