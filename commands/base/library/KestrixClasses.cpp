/*
 * Finds a class's table row by linear scan, and passes the same table to the COM layer to build
 * server entries.
 */
#include "commands/base/library/KestrixClasses.h"

namespace kestrix {

const KestrixClass* FindKestrixClass(REFCLSID clsid) {
    for (const KestrixClass& row : kKestrixClasses)
        if (*row.clsid == clsid) return &row;
    return nullptr;
}

std::vector<com::ClassEntry> MakeClassEntries(std::span<const BuiltClass> built) {
    return com::MakeClassEntries<KestrixClass>(kKestrixClasses, built);
}

}  // namespace kestrix
