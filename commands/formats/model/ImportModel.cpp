/*
 * Condenses a list of read items into an ImportData and gives format handlers their common steps.
 * A handler's ImportWithMode calls its own ReadItems and, if that succeeds, SummariseItems
 * rebuilds colours, box and counts from the list; SummariseReadItems serves information reads and
 * leaves the counts alone. Both pass over items without bounds. The rest reads settings and whole
 * files and shows messages, with repeats held back per handler until SetFileName clears the
 * record.
 */
#include "commands/formats/model/ImportModel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

// ---- ImportData ----------------------------------------------------------------------------------

void ImportData::Reset() {
    ResetBounds();
    reservedMaximum = kResetMaximum;
    reservedMinimum = kResetMinimum;
    itemCount = -1;
    fileLength = -1;
    colours.clear();
    tables.clear();
    identifiers.clear();
}

void ImportData::SyncAttribTables() {
    // Tables win when both lists are filled: tables coloured 3 and 7 turn an identifier list of 1
    // into 3, 7. With no tables, identifiers 3, 7 yield two empty tables in that order.
    if (!tables.empty()) {
        identifiers.clear();
        for (const auto& table : tables) identifiers.push_back(table->colour);
        return;
    }
    for (const int32_t identifier : identifiers) {
        auto table = std::make_unique<AttribTable>();
        table->colour = identifier;
        tables.push_back(std::move(table));
    }
}

void ImportData::ResetBounds() {
    // The box is inside out, maximum below minimum, so that the first item taken in by min and max
    // replaces both ends.
    xmax = ymax = kResetMaximum;
    xmin = ymin = kResetMinimum;
}

void TakeInItemBounds(const GeoEntity& item, ImportData& summary) {
    if (item.BoundsUnset()) return;
    summary.xmin = std::min(summary.xmin, item.xMin);
    summary.xmax = std::max(summary.xmax, item.xMax);
    summary.ymin = std::min(summary.ymin, item.yMin);
    summary.ymax = std::max(summary.ymax, item.yMax);
}

void SummariseItems(const GeoEntityList& items, int32_t fileLength, ImportData& summary) {
    summary.colours.clear();
    summary.ResetBounds();
    summary.itemCount = static_cast<int32_t>(items.size());
    summary.fileLength = fileLength;
    // Walking backwards sets the colour order: items with keys 1, 2, 3, 2 give 2, 3, 1.
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        const GeoEntity& entity = **item;
        if (std::find(summary.colours.begin(), summary.colours.end(), entity.colourKey) == summary.colours.end())
            summary.colours.push_back(entity.colourKey);
        TakeInItemBounds(entity, summary);
    }
}

void SummariseReadItems(const GeoEntityList& items, ImportData& summary) {
    // Colour 0 is there from the start, so an item with key 0 adds no second entry: keys 4, 0, 4,
    // 2 give 0, 4, 2.
    summary.colours = {0};
    bool first = true;
    for (const auto& entry : items) {
        const GeoEntity& item = *entry;
        // The first item with bounds overwrites the box instead of widening it, so whatever the
        // summary held before has no influence. If no item has bounds, the caller's values stay.
        if (first && !item.BoundsUnset()) {
            summary.xmin = item.xMin;
            summary.xmax = item.xMax;
            summary.ymin = item.yMin;
            summary.ymax = item.yMax;
            first = false;
        }
        TakeInItemBounds(item, summary);
        if (std::find(summary.colours.begin(), summary.colours.end(), item.colourKey) == summary.colours.end())
            summary.colours.push_back(item.colourKey);
    }
}

// ---- FileFormatHandler ---------------------------------------------------------------------------

int FileFormatHandler::LoadSettings() {
    application = nullptr;
    return 1;
}

int FileFormatHandler::ReadAllWithMode(GeoEntityList& items, int mode) {
    ReadItems(mode, items);
    return 1;
}

int FileFormatHandler::ImportWithMode(ImportData* summary, GeoEntityList& items, int mode) {
    if (!ReadItems(mode, items)) return 0;
    // The summary is dereferenced without a test, so callers must pass one; every entry in the
    // list must be non-null as well.
    SummariseItems(items, FileLengthOf(filePath), *summary);
    return 1;
}

void FileFormatHandler::LoadMaxCurveNumber() {
    // The section name is built from formatName, which therefore has to be set before this is
    // called.
    maxCurveNumber = shell::ParseInt(
        LibrarySettings().ReadProfileString(FormatSettingsSection(formatName), "MaxCurveNumber", "1500"));
}

int32_t FileFormatHandler::LoadUnitType() {
    return shell::ParseInt(LibrarySettings().ReadProfileString("IMPORTFILE", "UnitType", "0"));
}

bool FileFormatHandler::FirstReport(int textNumber) {
    if (std::find(reported_.begin(), reported_.end(), textNumber) != reported_.end()) return false;
    reported_.push_back(textNumber);
    return true;
}

void FileFormatHandler::ReportOnce(int textNumber, std::string_view detail) {
    if (FirstReport(textNumber)) ShowImportMessage(textNumber, detail);
}

// ---- Shared helpers ------------------------------------------------------------------------------

std::string FormatSettingsSection(std::string_view formatName) { return "FileFormatCfg_" + std::string(formatName); }

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // One read of the file's size: taken a character at a time, a 10 MB plot spent more time
    // growing and copying its string than the reader spent parsing it.
    const std::streamoff size = in.tellg();
    std::string bytes;
    // The stream was opened at its end, so tellg gave the size. A size of 0 or -1 skips the block,
    // and the read to the end below fetches whatever there is; an empty file thus gives an empty
    // string, not nullopt.
    if (size > 0 && in.seekg(0)) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        // Cuts off the unfilled tail if the file became shorter after its size was taken.
        bytes.resize(static_cast<size_t>(in.gcount()));
        if (in.bad()) return std::nullopt;
        // A short read sets the eof and fail bits without being an error; only badbit counts as
        // one here.
        in.clear();
    }
    // Whatever follows the size seen at the start (a file still growing, or one without a size).
    bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

int32_t FileLengthOf(const std::string& path) {
    // The error_code overload reports a missing file through the variable instead of throwing.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return -1;
    // The minimum is taken in the wide unsigned type before the cast: a file of 3,000,000,000
    // bytes gives 2147483647, not a negative number that could pass for a failure.
    return static_cast<int32_t>(std::min<std::uintmax_t>(size, std::numeric_limits<int32_t>::max()));
}

void ShowImportMessage(int textNumber, std::string_view detail) {
    std::string text = LibraryString(textNumber);
    if (!detail.empty()) text.append(" ").append(detail);
    MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(LibraryString(kMessageCaption)),
               MB_OK | MB_ICONINFORMATION);
}

}  // namespace kestrix
