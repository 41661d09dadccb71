/*
 * Finds a creator by position: an identifier's index in the fixed identifier table is also its
 * index in the creator table. Registration has to come before creation.
 */
#include "app/technics/processes/TechnicsFactory.h"

#include <cstddef>

#include "platform/win/AsciiText.h"

namespace technics {

namespace {

// Starts with null entries, which mean "not registered". This needs no run-time construction, so
// registering during static initialisation works too.
std::array<TechnicsCreator, kTechnicsIdentifiers.size()> g_creators{};

// The entry of the identifier, or the size of the table.
std::size_t EntryOf(std::string_view identifier) {
    std::size_t entry = 0;
    while (entry < kTechnicsIdentifiers.size() &&
           !win::detail::EqualsIgnoreCaseAscii(identifier, kTechnicsIdentifiers[entry]))
        ++entry;
    return entry;
}

}  // namespace

TechnicsCreator RegisterTechnicsClass(std::string_view identifier, TechnicsCreator creator) {
    const std::size_t entry = EntryOf(identifier);
    // The table size is the "not found" answer and must not be used as an index.
    if (entry == g_creators.size()) return nullptr;
    const TechnicsCreator previous = g_creators[entry];
    g_creators[entry] = creator;
    return previous;
}

std::unique_ptr<Technics> CreateTechnicsOfType(std::string_view identifier) {
    const std::size_t entry = EntryOf(identifier);
    if (entry == g_creators.size() || !g_creators[entry]) return nullptr;
    return g_creators[entry]();
}

}  // namespace technics
