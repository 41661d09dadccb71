#pragma once
// Writes every built-in text of a module file (its dialogs, menus and string tables) into a
// language file, for a translator to start from. The module is read as data, never loaded.
//
// Sections written: "<word>_Dialog_<n>" (title and control numbers), "<word>_menu_<n>" (command
// numbers and popup position keys, "%" for the tab before a shortcut) and
// "<word>_ResourceString". Resources in English are always written; the other languages only
// when English-only is off, and they are written after English, so their texts are the ones
// left in the file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/localisation/LanguageFile.h"
#include "shell/localisation/ResourceCatalogue.h"

namespace shell {

class ResourceTextExporter {
public:
    // Returns 1 when the module file was read (a module without texts writes nothing), 0 when it
    // cannot be read as a module or its texts are damaged; nothing is written then.
    int ExportModule(std::string_view moduleWord, const std::filesystem::path& moduleFile,
                     const std::filesystem::path& languageFile, bool englishOnly);

private:
    bool Exports(int language) const;
    void ExportMenus(const std::vector<const MenuTemplate*>& menus);
    void ExportMenuItems(const std::vector<MenuItem>& items, const std::string& section, const std::string& keyPrefix);
    void ExportDialogs(const std::vector<const DialogTemplate*>& dialogs);
    void ExportStrings(const std::vector<ResourceCatalogue>& catalogues);
    // Texts are gathered by section and written a section at a time: a module has thousands of
    // texts, and a write of the file for each made an export take seconds.
    void Put(const std::string& section, std::string key, std::string text);
    void WritePending();

    std::string moduleWord_;
    std::filesystem::path moduleFile_;
    LanguageFile languageFile_;
    bool englishOnly_ = false;
    std::vector<std::pair<std::string, LanguageFile::Texts>> pending_;
};

}  // namespace shell
