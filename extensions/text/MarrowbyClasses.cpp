/*
 * Builds the server entries by handing the fixed class table and the caller's built classes to the
 * shared helper.
 */
#include "extensions/text/MarrowbyClasses.h"

namespace marrowby {

std::vector<com::ClassEntry> MakeClassEntries(std::span<const BuiltClass> built) {
    return com::MakeClassEntries<MarrowbyClass>(kMarrowbyClasses, built);
}

}  // namespace marrowby
