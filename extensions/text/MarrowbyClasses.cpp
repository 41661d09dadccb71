#include "extensions/text/MarrowbyClasses.h"

namespace marrowby {

std::vector<com::ClassEntry> MakeClassEntries(std::span<const BuiltClass> built) {
    std::vector<com::ClassEntry> entries;
    entries.reserve(std::size(kMarrowbyClasses));
    for (const MarrowbyClass& row : kMarrowbyClasses) {
        com::CreateInstanceFunction create = nullptr;
        for (const BuiltClass& made : built)
            if (*made.clsid == *row.clsid) create = made.create;
        entries.push_back({row.clsid, row.className, row.className, create});
    }
    return entries;
}

}  // namespace marrowby
