/*
 * Reads the resources of a module file and writes their texts to a language file. Menus, dialogs
 * and strings are first gathered in pending_ through Put, in an order that places English ahead of
 * other languages, and WritePending then hands them to the file section by section. That order
 * matters, because different languages share the same sections and keys. The module word and the
 * English-only choice are kept as members for the steps of one export.
 */
#include "shell/localisation/ResourceTextExporter.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "shell/localisation/EmbeddedResources.h"

namespace shell {

namespace {

// The resources of every catalogue, by number and then language, English first.
template <typename Resource>
std::vector<const Resource*> InExportOrder(const std::vector<ResourceCatalogue>& catalogues,
                                           const std::vector<Resource>& (ResourceCatalogue::*list)() const) {
    std::vector<const Resource*> resources;
    for (const ResourceCatalogue& catalogue : catalogues)
        for (const Resource& resource : (catalogue.*list)()) resources.push_back(&resource);
    // False sorts before true, so the middle element puts English first whatever the language ids
    // are: number 5 in English, number 5 in the others by ascending id, then number 6. The stable
    // sort leaves equal entries in catalogue order. The pointers lead into the catalogues, which
    // must outlive the result.
    const auto order = [](const Resource* resource) {
        return std::tuple(resource->number, resource->language != kEnglishLanguage, resource->language);
    };
    std::stable_sort(resources.begin(), resources.end(),
                     [&](const Resource* a, const Resource* b) { return order(a) < order(b); });
    return resources;
}

std::string WithPercentForTab(std::string text) {
    std::replace(text.begin(), text.end(), '\t', '%');
    return text;
}

}  // namespace

int ResourceTextExporter::ExportModule(std::string_view moduleWord, const std::filesystem::path& moduleFile,
                                       const std::filesystem::path& languageFile, bool englishOnly) {
    moduleWord_ = moduleWord;
    moduleFile_ = moduleFile;
    languageFile_ = LanguageFile(languageFile);
    englishOnly_ = englishOnly;
    const std::optional<std::vector<ResourceCatalogue>> catalogues = ReadModuleResources(moduleFile);
    // Nothing has been gathered or written yet, so a failed read leaves pending_ empty for the
    // next export.
    if (!catalogues) return 0;
    ExportMenus(InExportOrder(*catalogues, &ResourceCatalogue::Menus));
    ExportDialogs(InExportOrder(*catalogues, &ResourceCatalogue::Dialogs));
    ExportStrings(*catalogues);
    WritePending();
    return 1;
}

bool ResourceTextExporter::Exports(int language) const { return language == kEnglishLanguage || !englishOnly_; }

void ResourceTextExporter::ExportMenus(const std::vector<const MenuTemplate*>& menus) {
    for (const MenuTemplate* menu : menus) {
        if (!Exports(menu->language)) continue;
        ExportMenuItems(menu->items, moduleWord_ + "_menu_" + std::to_string(menu->number), "1");
    }
}

void ResourceTextExporter::ExportMenuItems(const std::vector<MenuItem>& items, const std::string& section,
                                           const std::string& keyPrefix) {
    // The position also counts the entries skipped below. In a menu of a command, a separator and
    // a popup, the popup's key is "1_2", and a popup standing first inside it gets "1_2_0".
    // Commands are keyed by number alone, at any depth.
    for (size_t position = 0; position < items.size(); ++position) {
        const MenuItem& item = items[position];
        if (item.kind == MenuItem::Kind::Separator || (item.kind == MenuItem::Kind::Command && item.number == 0))
            continue;
        if (item.kind == MenuItem::Kind::Command) {
            Put(section, std::to_string(item.number), WithPercentForTab(item.text));
            continue;
        }
        const std::string key = keyPrefix + "_" + std::to_string(position);
        Put(section, key, item.text);
        ExportMenuItems(item.items, section, key);
    }
}

void ResourceTextExporter::ExportDialogs(const std::vector<const DialogTemplate*>& dialogs) {
    for (const DialogTemplate* dialog : dialogs) {
        if (!Exports(dialog->language)) continue;
        const std::string section = moduleWord_ + "_Dialog_" + std::to_string(dialog->number);
        Put(section, "title", dialog->caption);
        for (const DialogControl& control : dialog->controls) {
            // Controls without a number would all fall on one key, and nothing could tell their
            // texts apart. The title above is put even when the caption is empty.
            if (control.text.empty() || control.number == kUnnumberedControl) continue;
            Put(section, std::to_string(control.number), control.text);
        }
    }
}

void ResourceTextExporter::ExportStrings(const std::vector<ResourceCatalogue>& catalogues) {
    // English first, so that another language's text of the same number is the one left.
    std::map<std::pair<bool, int>, std::vector<const ResourceCatalogue::StringTable*>> tables;
    // The map walks its keys in order: English, then the other languages by ascending id. Tables
    // of one language from several catalogues stay in catalogue order in the vector. With
    // English-only on, the other languages never enter the map.
    for (const ResourceCatalogue& catalogue : catalogues)
        for (const auto& [language, table] : catalogue.StringTables())
            if (Exports(language)) tables[{language != kEnglishLanguage, language}].push_back(&table);
    const std::string section = moduleWord_ + "_ResourceString";
    for (const auto& [order, languageTables] : tables)
        for (const ResourceCatalogue::StringTable* table : languageTables)
            for (const auto& [number, text] : *table)
                if (!text.empty()) Put(section, std::to_string(number), text);
}

// Appends without looking for an earlier entry of the same key, so duplicates reach WriteSection
// in the order they were put. Sections keep the order of their first text. The search runs over
// sections, not texts, which keeps it short.
void ResourceTextExporter::Put(const std::string& section, std::string key, std::string text) {
    const auto pending =
        std::find_if(pending_.begin(), pending_.end(), [&](const auto& entry) { return entry.first == section; });
    LanguageFile::Texts& texts =
        pending != pending_.end() ? pending->second : pending_.emplace_back(section, LanguageFile::Texts{}).second;
    texts.emplace_back(std::move(key), std::move(text));
}

void ResourceTextExporter::WritePending() {
    for (const auto& [section, texts] : pending_) languageFile_.WriteSection(section, texts);
    // Without this a second export with the same object would write the first module's texts into
    // its file as well.
    pending_.clear();
}

}  // namespace shell
