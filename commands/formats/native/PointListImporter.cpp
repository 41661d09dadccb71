/*
 * Reads a text of point records and builds one polyline item per contour. ReadItems loads the
 * whole file and hands it to ReadPointList, whose parser cuts the text into records: "a" or "c"
 * starts a contour, "d" adds a point to it, and other kinds are passed over. A contour is emitted
 * when the next one starts or the text ends. One damaged record rejects the whole text.
 */
#include "commands/formats/native/PointListImporter.h"

#include <string>
#include <vector>

#include "commands/formats/io/RecordFields.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

namespace {

// The kind is field 0, x is field 2 and y is field 4, so a point needs at least five fields.
constexpr size_t kCoordinateFields = 5;
constexpr double kAnalyseTolerance = 0.1;

bool IsRecordEnd(char c) { return c == ';' || c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view TrimmedRecord(std::string_view record) {
    while (!record.empty() && IsBlank(record.front())) record.remove_prefix(1);
    while (!record.empty() && IsBlank(record.back())) record.remove_suffix(1);
    return record;
}

// Walks the text record by record, with the line each record starts on.
class PointListParser {
public:
    explicit PointListParser(GeoEntityList& items) : items_(items) {}

    // False at the first damaged record, whose line damagedLine then names.
    bool Parse(std::string_view text) {
        size_t start = 0;
        int line = 1;
        int recordLine = 1;
        // Runs one step past the last character, so that a final record without an end mark is
        // read as well.
        for (size_t at = 0; at <= text.size(); ++at) {
            if (at < text.size() && !IsRecordEnd(text[at])) continue;
            if (!Record(TrimmedRecord(text.substr(start, at - start)), recordLine)) return false;
            if (at < text.size() &&
                (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))))
                ++line;
            start = at + 1;
            recordLine = line;
        }
        // No further start follows the last contour, so it is closed here.
        EmitContour();
        return true;
    }

    int damagedLine = 0;

private:
    bool Record(std::string_view record, int line) {
        // Empty records are normal: the gap between CR and LF is one.
        if (record.empty()) return true;
        std::vector<std::string> fields;
        SplitFields(record, fields);
        const std::string& kind = fields.front();
        const bool starts = kind == "a" || kind == "c";
        if (!starts && kind != "d") return true;
        std::optional<double> x, y;
        if (fields.size() >= kCoordinateFields) {
            x = ParseCoordinate(fields[2]);
            y = ParseCoordinate(fields[4]);
        }
        // Only the kinds a, c and d get this far, so a record of another kind cannot fail the
        // parse.
        if (!x || !y) {
            damagedLine = line;
            return false;
        }
        if (starts) {
            // The previous contour must be emitted before its points are cleared.
            EmitContour();
            vertices_.clear();
            open_ = true;
        }
        vertices_.push_back({*x, *y});
        return true;
    }

    void EmitContour() {
        // Without an open contour there is nothing to emit, as at the first start or in a text
        // without any.
        if (!open_) return;
        auto item = std::make_unique<GeoCurveEntity>(std::make_unique<ge::Polyline2d>(vertices_));
        item->colourKey = 0;
        item->Analyse(kAnalyseTolerance);
        items_.push_back(std::move(item));
        open_ = false;
    }

    GeoEntityList& items_;
    std::vector<ge::Point2d> vertices_;
    bool open_ = false;
};

}  // namespace

int ReadPointList(std::string_view text, GeoEntityList& items) {
    // Items are collected apart and appended only after the whole text parsed, so a damaged record
    // leaves the caller's list unchanged.
    GeoEntityList read;
    PointListParser parser(read);
    if (!parser.Parse(text)) {
        ShowImportMessage(kInvalidFileText, "(line " + std::to_string(parser.damagedLine) + ")");
        return 0;
    }
    for (auto& item : read) items.push_back(std::move(item));
    return 1;
}

PointListImporter::PointListImporter() {
    formatName = "A";
    maxCurveNumber = 1500;
}

int PointListImporter::LoadSettings() {
    LoadMaxCurveNumber();
    return 1;
}

// The file is not opened here: the summary is merely reset, with a count of 0, and a null summary
// is accepted.
int PointListImporter::ReadInfo(ImportData* summary) {
    if (!summary) return 1;
    summary->colours.clear();
    summary->ResetBounds();
    summary->itemCount = 0;
    summary->fileLength = 0;
    return 1;
}

int PointListImporter::ReadItems(int, GeoEntityList& items) {
    const std::optional<std::string> text = ReadWholeFile(filePath);
    // An unreadable file gives 0 without a message from here, while a damaged one also shows its
    // line.
    if (!text) return 0;
    return ReadPointList(*text, items);
}

}  // namespace kestrix
