/*
 * Stores one module's texts, dialogs, menus and key tables and looks them up by number with a
 * fallback between languages. Strings sit in one map per language, while dialogs and menus sit in
 * plain lists searched from the front. The Add methods refuse a duplicate and leave the first
 * entry in place, so number and language together name at most one resource. Lookups return
 * pointers into the catalogue, which must outlive their use.
 */
#include "shell/localisation/ResourceCatalogue.h"

#include <algorithm>
#include <set>
#include <utility>

namespace shell {

namespace {

// The resource of that number in the wanted language, else English, else the lowest language.
template <typename Resource>
const Resource* FindInLanguage(const std::vector<Resource>& resources, int number, int language) {
    // An exact match returns at once, so these two matter only when the wanted language is
    // missing. If a number exists in 1036 and 2052 and 1031 is wanted, there is no English one and
    // 1036 is returned.
    const Resource* english = nullptr;
    const Resource* any = nullptr;
    for (const Resource& resource : resources) {
        if (resource.number != number) continue;
        if (resource.language == language) return &resource;
        if (resource.language == kEnglishLanguage) english = &resource;
        if (!any || resource.language < any->language) any = &resource;
    }
    return english ? english : any;
}

template <typename Resource>
bool Holds(const std::vector<Resource>& resources, const Resource& wanted) {
    return std::any_of(resources.begin(), resources.end(), [&](const Resource& resource) {
        return resource.number == wanted.number && resource.language == wanted.language;
    });
}

}  // namespace

// emplace leaves an existing text untouched and reports false in second.
bool ResourceCatalogue::AddString(int language, int number, std::string text) {
    return strings_[language].emplace(number, std::move(text)).second;
}

bool ResourceCatalogue::AddDialog(DialogTemplate dialog) {
    if (Holds(dialogs_, dialog)) return false;
    dialogs_.push_back(std::move(dialog));
    return true;
}

bool ResourceCatalogue::AddMenu(MenuTemplate menu) {
    if (Holds(menus_, menu)) return false;
    menus_.push_back(std::move(menu));
    return true;
}

// Key tables carry no language, so the number alone decides whether one is a duplicate.
bool ResourceCatalogue::AddAccelerators(AcceleratorTable table) {
    if (FindAccelerators(table.number)) return false;
    accelerators_.push_back(std::move(table));
    return true;
}

const std::string* ResourceCatalogue::FindString(int number, int language) const {
    const auto textIn = [&](int wantedLanguage) -> const std::string* {
        const auto table = strings_.find(wantedLanguage);
        if (table == strings_.end()) return nullptr;
        const auto text = table->second.find(number);
        return text == table->second.end() ? nullptr : &text->second;
    };
    if (const std::string* text = textIn(language)) return text;
    if (const std::string* text = textIn(kEnglishLanguage)) return text;
    // The map is ordered by language, so the lowest language that has the number wins, as in
    // FindInLanguage.
    for (const auto& [tableLanguage, table] : strings_) {
        const auto text = table.find(number);
        if (text != table.end()) return &text->second;
    }
    return nullptr;
}

// The pointer leads into the vector, so a later AddDialog may leave it dangling; the same holds
// for menus and key tables. Strings live in map nodes, which stay put when others are added.
const DialogTemplate* ResourceCatalogue::FindDialog(int number, int language) const {
    return FindInLanguage(dialogs_, number, language);
}

const MenuTemplate* ResourceCatalogue::FindMenu(int number, int language) const {
    return FindInLanguage(menus_, number, language);
}

const AcceleratorTable* ResourceCatalogue::FindAccelerators(int number) const {
    for (const AcceleratorTable& table : accelerators_)
        if (table.number == number) return &table;
    return nullptr;
}

// The set drops numbers repeated across languages and puts the rest in ascending order: 1 and 3 in
// one table with 1 and 2 in another give 1, 2, 3.
std::vector<int> ResourceCatalogue::StringNumbers() const {
    std::set<int> numbers;
    for (const auto& [language, table] : strings_)
        for (const auto& [number, text] : table) numbers.insert(number);
    return {numbers.begin(), numbers.end()};
}

}  // namespace shell
