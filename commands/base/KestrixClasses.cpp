/*
 * Searches the fixed class table by identifier, and turns that table into class entries by joining
 * each row with the create function built for it.
 */
#include "commands/base/KestrixClasses.h"

namespace kestrix {

const KestrixClass* FindKestrixClass(REFCLSID clsid) {
    for (const KestrixClass& row : kKestrixClasses)
        if (*row.clsid == clsid) return &row;
    return nullptr;
}

std::vector<com::ClassEntry> MakeClassEntries(std::span<const BuiltClass> built) {
    std::vector<com::ClassEntry> entries;
    entries.reserve(std::size(kKestrixClasses));
    for (const KestrixClass& row : kKestrixClasses) {
        // Stays null for a class absent from the built list; its entry is still added.
        com::CreateInstanceFunction create = nullptr;
        for (const BuiltClass& made : built)
            if (*made.clsid == *row.clsid) create = made.create;
        entries.push_back({row.clsid, row.className, row.className, create});
    }
    return entries;
}

}  // namespace kestrix
