#pragma once
// The ".tap" file of a generation: four header lines, three lines for each engraved pixel in scan
// order, three closing lines, each ended by CR LF. The text is made a buffer at a time and never
// held whole.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "brisko/Generation.h"
#include "platform/win/AtomicFile.h"

namespace brisko {

// Takes the next piece of the text; answers 0, or an errno value to stop.
using TapSink = std::function<int(const char* data, std::size_t size)>;

// Hands the whole text to the sink in pieces of about a mebibyte; answers the sink's first
// error, or 0.
int WriteTapText(const Generation& generation, std::string_view feed, const TapSink& sink);

// Writes the file in the place of any file of that name: the name holds the earlier file or
// the complete new one, never a part.
win::ReplaceResult SaveTapFile(const std::filesystem::path& file, const Generation& generation, std::string_view feed);

}  // namespace brisko
