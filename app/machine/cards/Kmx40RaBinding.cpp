/*
 * Loads the controller library and fills a table of entry points by name; kEntryNames and RaEntry
 * expand the same list, so one index serves both.
 */
#include "app/machine/cards/Kmx40RaBinding.h"

#include <dlfcn.h>

#include "app/shell/services/TrustedLibrary.h"

namespace machine {

namespace {
constexpr const char* kEntryNames[] = {
#define KMX40RA_ENTRY_NAME(name) #name,
    KMX40RA_ENTRIES(KMX40RA_ENTRY_NAME)
#undef KMX40RA_ENTRY_NAME
};
}  // namespace

Kmx40RaBinding::~Kmx40RaBinding() { Unbind(); }

int Kmx40RaBinding::Bind(const std::filesystem::path& library) {
    Unbind();
    library_ = orvane::LoadTrustedLibrary(library);
    if (!library_) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i] = dlsym(library_, kEntryNames[i]);
    if (!Has(RaEntry::ra_init_board)) {
        Unbind();
        return -1;
    }
    return 0;
}

// Clearing the entries makes Call answer -1 instead of jumping into unloaded code; a repeated
// Unbind does nothing more.
void Kmx40RaBinding::Unbind() {
    if (library_) dlclose(library_);
    library_ = nullptr;
    entries_.fill(nullptr);
}

}  // namespace machine
