/*
 * Loads the editor's captions once into a map by string number, then builds the list items from
 * that map.
 */
#include "commands/attrib/EditMapCaptions.h"

#include "commands/base/library/KestrixModule.h"

namespace kestrix {

namespace {

// Every caption the editor shows, the list items included.
constexpr int kFirstCaption = 405;
// Both ends of the range are dither mode items; a number outside it reads as empty.
constexpr int kLastCaption = 481;

}  // namespace

EditMapCaptions::EditMapCaptions() {
    for (int number = kFirstCaption; number <= kLastCaption; ++number) {
        std::string text = LibraryString(number);
        if (!text.empty()) texts_.emplace(number, std::move(text));
    }
    // The lists read texts_ through Text, so they must follow the loop.
    basePoints_ = Load({411, 412, 413, 414, 415});
    fillModes_ = Load({427, 428, 467});
    fontTypes_ = Load({437, 438});
    imageTypes_ = Load({473, 474, 475, 476});
    ditherModes_ = Load({405, 406, 407, 408, 409, 434, 480, 481});
}

const std::string& EditMapCaptions::Text(int number) const {
    // Static because a reference to it is returned.
    static const std::string none;
    const auto found = texts_.find(number);
    return found == texts_.end() ? none : found->second;
}

std::vector<std::string> EditMapCaptions::Load(std::initializer_list<int> numbers) {
    std::vector<std::string> items;
    // A missing text still takes its place as an empty item, so later positions do not shift.
    for (int number : numbers) items.push_back(Text(number));
    return items;
}

}  // namespace kestrix
