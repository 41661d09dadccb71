#pragma once
// The file-type filter of the import command's open dialog: "description|patterns" pairs joined
// by "|" and closed by "||", built from the command's two format sets, the core's UxFileFormat
// bits and the library's own extra formats.
#include <cstdint>
#include <string>

namespace kestrix {

// The combined entry (when two or more formats are chosen) with every pattern, then one entry per
// chosen format in table order. Bit 1 of the core set (all formats) adds no entry.
std::string BuildImportFilter(int32_t coreFormats, int32_t externFormats);
// The patterns of the combined entry for the chosen formats, joined by ";".
std::string JoinImportPatterns(int32_t coreFormats, int32_t externFormats);
// How many of the table's formats are chosen.
int32_t CountImportFormats(int32_t coreFormats, int32_t externFormats);

}  // namespace kestrix
