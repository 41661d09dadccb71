/*
 * Turns a DXF drawing into curve and image items. A read of the whole drawing loads it once and
 * passes over it twice: ScanHeader gathers layers, styles, blocks, image definitions, extents and
 * the unit factor, then ReadEntities uses them on the ENTITIES section, expands the block inserts
 * and finally scales and analyses the items. CheckFile is a cheaper test that stops at the first
 * section it finds. ReadItems runs just the entity pass, so it depends on what the last header
 * scan left in the members. Damage and refusals travel as exceptions to ReportingFailures, which
 * shows them and returns 0.
 */
#include "commands/formats/dxf/DxfImporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/io/FileBytes.h"
#include "commands/formats/io/RecordFields.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// Slack in the size check, so rounding in the scaled coordinates does not raise the question: with
// a limit of 2000, a width of 2000.0005 passes and 2000.01 does not.
constexpr double kSizeMargin = 0.001;

struct ImportSetting {
    const char* key;
    const char* fallback;
};

std::string ReadImportSetting(const char* key, const char* fallback) {
    return LibrarySettings().ReadProfileString("IMPORTFILE", key, fallback);
}

// The factor from the drawing's $INSUNITS to the unit wanted (0 millimetres, 1 inches); nothing
// for the other codes.
std::optional<double> UnitFactor(int32_t insunits, double unitType) {
    // Millimetres per unit for codes 1 to 6: inch, foot, mile, millimetre, centimetre, metre. A
    // drawing in feet (2) gives 304.8 when millimetres are wanted and 304.8 / 25.4 = 12 when
    // inches are.
    static constexpr double kMillimetres[] = {25.4, 304.8, 1609344.0, 1.0, 10.0, 1000.0};
    if (insunits < 1 || insunits > 6) return std::nullopt;
    const double millimetres = kMillimetres[insunits - 1];
    if (unitType == 0.0) return millimetres;
    if (unitType == 1.0) return millimetres / 25.4;
    return std::nullopt;
}

// Lines of a file that comes a block at a time, a line that runs over blocks joined.
class KeywordLineFinder {
public:
    explicit KeywordLineFinder(std::string_view keyword) : keyword_(keyword) {}

    // True when a line of the block completes a line that is the keyword.
    bool Scan(std::string_view block) {
        // Both CR and LF end a line, so a CRLF pair yields an extra empty line, which cannot match
        // the keyword. That also makes a pair split between two blocks harmless.
        for (size_t end; (end = block.find_first_of("\r\n")) != std::string_view::npos; block.remove_prefix(end + 1)) {
            Keep(block.substr(0, end));
            if (IsKeyword()) return true;
            startOfLine_.clear();
            overlong_ = false;
        }
        // What follows the last line end is kept for the next block: "SEC" at the end of one and
        // "TION" at the start of the next are compared as one line.
        Keep(block);
        return false;
    }
    // True when the file's last line, without a line end, is the keyword.
    bool End() const { return IsKeyword(); }

private:
    // Longer lines are no keyword line whatever they hold, and are not kept.
    static constexpr size_t kLongestLineKept = 256;

    void Keep(std::string_view part) {
        // Once a line is overlong it stays so until its line end resets the flag. A later short
        // part may still be appended, which is why IsKeyword looks at the flag before the text.
        if (startOfLine_.size() + part.size() > kLongestLineKept)
            overlong_ = true;
        else
            startOfLine_.append(part);
    }
    bool IsKeyword() const { return !overlong_ && SameKeyword(TrimBlanks(startOfLine_), keyword_); }

    // A view, so the text handed to the constructor must outlive the finder; a string literal
    // does.
    std::string_view keyword_;
    std::string startOfLine_;  // the line so far
    bool overlong_ = false;
};

// Looks for a line that is SECTION (any case, any blanks) a block at a time, and stops at the
// first: a drawing's first section starts within its first lines, so the check of a large file
// reads little of it. Nothing when the file cannot be read; false for binary DXF.
std::optional<bool> HasSectionLine(const std::string& path) {
    constexpr size_t kBlockSize = 64 * 1024;
    const FileDescriptor file(path);
    if (!file.IsOpen()) return std::nullopt;
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    KeywordLineFinder finder("SECTION");
    // The binary marker counts just at the very start of the file, hence the flag for the first
    // block. It is tested before the scan, so a SECTION line in that block cannot make a binary
    // file pass.
    for (bool first = true;; first = false) {
        const ssize_t got = file.Read(block.get(), kBlockSize);
        if (got < 0) return std::nullopt;
        // End of file: the last line may lack a line end, so what the finder still holds is tested
        // once more. An empty file gives false, not nothing.
        if (got == 0) return finder.End();
        const std::string_view text(block.get(), static_cast<size_t>(got));
        if (first && text.starts_with("AutoCAD Binary DXF")) return false;
        if (finder.Scan(text)) return true;
    }
}

}  // namespace

struct DxfImporter::DxfFile {
    // Owns the memory that text looks into. The records cut from text are good for as long as this
    // object lives, so both passes run while their caller holds it.
    FileBytes bytes;
    std::string_view text;
};

// The settings are taken from the IMPORTFILE section once, here; later reads of a drawing use the
// values as they then stand in the members. The second argument of each lookup is the value used
// when the key is not set.
DxfImporter::DxfImporter(int32_t blackForeground) : colourTable(blackForeground != 0) {
    formatName = "dxf";
    maxCurveNumber = 1500;
    unitType = shell::ParseInt(ReadImportSetting("UnitType ", "0"));
    defaultPointSize = shell::ParseDouble(ReadImportSetting("SysPointDefaultSize", "1.0"));
    pointKind = static_cast<int16_t>(shell::ParseInt(ReadImportSetting("SysDXFReadPointType", "0")));
    maxLength = shell::ParseDouble(ReadImportSetting("SysDXFMaxLength", "2000"));
    maxWidth = shell::ParseDouble(ReadImportSetting("SysDXFMaxWidth", "2000"));
    maxHeight = shell::ParseDouble(ReadImportSetting("SysDXFMaxHeight", "100"));
    boundPrecision = shell::ParseDouble(ReadImportSetting("DXFCalBasicPrecision", "0.5"));
    // Zero lets Import report the header's extents as the drawing's bounds; other values make it
    // work them out from the items.
    computeBounds = shell::ParseInt(ReadImportSetting("DXFNeedCalDataBound", "0"));
}

int DxfImporter::LoadSettings() {
    LoadMaxCurveNumber();
    return 1;
}

int DxfImporter::CheckFile() {
    // Pins the path for the reads that follow: LoadFile prefers readingPath_ to filePath, so a
    // later ReadItems opens the file that was checked even if filePath has changed.
    readingPath_ = filePath;
    const std::optional<bool> drawing = HasSectionLine(readingPath_);
    // A file that cannot be read fails without a message here; the invalid-file text is kept for
    // one that was read and has no SECTION line.
    if (!drawing) return 0;
    if (*drawing) return 1;
    ReportOnce(kInvalidFileText);
    return 0;
}

std::optional<DxfImporter::DxfFile> DxfImporter::LoadFile() const {
    std::optional<FileBytes> text = ReadFileBytes(readingPath_.empty() ? filePath : readingPath_);
    if (!text) return std::nullopt;
    // The view is taken before the bytes move into the result, so this relies on a move of
    // FileBytes leaving its buffer at the same address.
    const std::string_view view = text->View();
    return DxfFile{std::move(*text), view};
}

// ---- Pre-scan ------------------------------------------------------------------------------------

void DxfImporter::ForgetMarkTextMaker() {
    markTextMaker_ = nullptr;
    markTextMakerAsked_ = false;
}

// Resets what an earlier drawing left, then goes through the file record by record. It has to run
// before ReadEntities, which needs the layers, blocks and unitScale found here. The summary may be
// null; the members are filled either way.
void DxfImporter::ScanHeader(const DxfFile& file, ImportData* summary) {
    // Each read takes Default.ini as it is when the read begins.
    ForgetMarkTextMaker();
    layers.clear();
    imageDefs.clear();
    styles.clear();
    blocks.clear();
    codePage.clear();
    blockNotes_ = {};
    extents = {};
    // Stays 1.0, which means coordinates are taken as they are, when the drawing has no $INSUNITS
    // or one that UnitFactor has no factor for.
    unitScale = 1.0;
    // Clamped because the field is 32 bits wide: a file of 3 GB is reported as INT32_MAX rather
    // than as a negative length.
    fileLength_ = static_cast<int32_t>(std::min<size_t>(file.text.size(), INT32_MAX));
    if (summary) summary->fileLength = fileLength_;
    DxfPairReader reader(file.text);
    std::vector<DxfPair> record;
    while (reader.NextRecord(record)) {
        // A span over the record buffer, which the next NextRecord fills anew. Whatever must
        // outlast this turn of the loop has to be copied, as ReadLayerEntry does with the name.
        const DxfRecord pairs = record;
        if (pairs.front().code == 0 && pairs.front().value == "LAYER") {
            ReadLayerEntry(pairs);
            continue;
        }
        if (pairs.front().code == 0 && pairs.front().value == "IMAGEDEF") {
            ReadImageDef(pairs);
            continue;
        }
        if (pairs.front().code == 0 && pairs.front().value == "STYLE") {
            ReadStyleEntry(pairs);
            continue;
        }
        if (pairs.front().code == 0 && pairs.front().value == "BLOCK") {
            // Gets the reader as well, since a block's content follows in records of its own. The
            // entity pass skips those because they lie outside the ENTITIES section.
            ReadBlock(pairs, reader);
            continue;
        }
        // Header variables: each runs from its group 9 to the next.
        for (size_t at = 0; at < pairs.size();) {
            if (pairs[at].code != 9) {
                ++at;
                continue;
            }
            // With pairs 9 $INSUNITS, 70 4, 9 $EXTMIN, 10 0.0, 20 0.0, the first variable covers
            // indexes 0 and 1 and the second 2 to 4. A variable without values gives a span of one
            // pair.
            size_t end = at + 1;
            while (end < pairs.size() && pairs[end].code != 9) ++end;
            ReadHeaderVariable(pairs.subspan(at, end - at), summary);
            at = end;
        }
    }
    // Keeps the list from being empty after a scan. LookupLayerColor leaves the colour alone when
    // there are no layers, so without this entry a file lacking a layer table would not get the
    // default colour 7.
    if (layers.empty()) layers.push_back({"0", 0});
}

void DxfImporter::ReadHeaderVariable(DxfRecord variable, ImportData* summary) {
    const std::string_view name = variable.front().value;
    const DxfRecord values = variable.subspan(1);
    if (SameKeyword(name, "$INSUNITS")) {
        for (const DxfPair& pair : values) {
            if (pair.code != 70) continue;
            const int32_t code = DxfInteger(pair);
            // The raw code is recorded even when UnitFactor knows no factor for it, so the caller
            // can see a unit that was not applied.
            if (summary) summary->unitCode = static_cast<uint16_t>(code);
            if (const auto factor = UnitFactor(code, unitType)) unitScale = *factor;
            break;
        }
    } else if (name == "$PDMODE" || name == "$PDSIZE") {
        // The two variables carry different group codes: $PDMODE is an integer under 70, $PDSIZE a
        // real number under 40.
        const int32_t wanted = name == "$PDMODE" ? 70 : 40;
        for (const DxfPair& pair : values) {
            if (pair.code != wanted) continue;
            if (wanted == 70)
                pointMode = DxfInteger(pair);
            else
                pointSize = DxfNumber(pair);
            break;
        }
    } else if (SameKeyword(name, "$DWGCODEPAGE")) {
        for (const DxfPair& pair : values) {
            if (pair.code == 3) codePage = pair.value;
        }
    } else if (SameKeyword(name, "$EXTMIN") || SameKeyword(name, "$EXTMAX")) {
        auto& corner = SameKeyword(name, "$EXTMIN") ? extents.minimum : extents.maximum;
        // The corner counts as present from here on, even if some coordinates are missing.
        // UsableExtents needs both corners.
        corner.emplace();
        for (const DxfPair& pair : values) {
            // Groups 10, 20 and 30 are x, y and z, so code / 10 - 1 gives index 0, 1 or 2.
            if (pair.code == 10 || pair.code == 20 || pair.code == 30) (*corner)[pair.code / 10 - 1] = DxfNumber(pair);
        }
    }
}

void DxfImporter::ReadLayerEntry(DxfRecord entry) {
    std::string_view name;
    std::optional<int32_t> colour;
    for (const DxfPair& pair : entry.subspan(1)) {
        if (pair.code == 2)
            name = pair.value;
        else if (pair.code == 62)
            colour = DxfInteger(pair);
    }
    // An entry without a name or colour, or with colour -1, is left out. Entities on such a layer
    // then find no match in LookupLayerColor and get 7.
    if (!name.empty() && colour && *colour != -1) layers.push_back({std::string(name), *colour});
}

void DxfImporter::ReadImageDef(DxfRecord definition) {
    std::string_view handle, path;
    for (const DxfPair& pair : definition.subspan(1)) {
        if (pair.code == 5)
            handle = pair.value;
        else if (pair.code == 1)
            path = pair.value;
    }
    if (handle.empty() || path.empty()) return;
    // Only a regular file on this machine counts: no device, no network share ("//host/...").
    // Under the main program's rules the operator hears of a file that is not read.
    const auto missing = [&] {
        if (rules == ReaderRules::Program) problems.missingImageFiles.Add(std::string(path));
    };
    if (path.starts_with("//") || path.starts_with("\\\\")) return missing();
    std::filesystem::path resolved(path);
    if (resolved.is_relative()) {
        // A relative path is taken from the drawing's own folder, not the working directory:
        // "img/a.png" in /jobs/plan.dxf becomes /jobs/img/a.png.
        resolved = std::filesystem::path(readingPath_.empty() ? filePath : readingPath_).parent_path() / resolved;
    }
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing like one that does not exist.
    if (!std::filesystem::is_regular_file(resolved, error)) return missing();
    imageDefs.push_back({resolved.string(), std::string(handle)});
}

// The first entry with the name wins, compared without regard to case, so a later duplicate has no
// effect. With no layers loaded the caller's colour is left as it was.
void DxfImporter::LookupLayerColor(std::string_view layer, int32_t& colour) const {
    if (layers.empty()) return;
    for (const DxfLayerEntry& entry : layers) {
        if (SameKeyword(entry.name, layer)) {
            colour = entry.colour;
            return;
        }
    }
    colour = 7;
}

// ---- Entity pass ---------------------------------------------------------------------------------

GeoEntityList DxfImporter::ReadEntities(const DxfFile& file, int32_t filter) {
    // The filter arrives as a colour value and is turned into the table's number, the form the
    // entity readers compare with. The value -1 stands for no filter and must not be converted.
    if (filter != -1) filter = colourTable.NumberOf(filter);
    GeoEntityList items;
    // Starts from a copy of what the header scan noted inside blocks, so repeated entity passes do
    // not add to blockNotes_.
    ReadNotes notes = blockNotes_;
    std::vector<DxfInsert> inserts;
    DxfPairReader reader(file.text);
    std::vector<DxfPair> record;
    bool inEntities = false;
    while (reader.NextRecord(record)) {
        // Empty for a record that does not open with group 0, such as stray pairs ahead of the
        // first one; these are skipped below.
        const std::string_view name = record.front().code == 0 ? record.front().value : std::string_view();
        if (name == "SECTION") {
            inEntities = record.size() > 1 && record[1].code == 2 && record[1].value == "ENTITIES";
            continue;
        }
        if (name == "ENDSEC") inEntities = false;
        if (!inEntities || name.empty()) continue;
        // Must come before ReadEntity: in the older POLYLINE form the vertices are separate
        // records, and the reader needs them in the one it is given.
        if (name == "POLYLINE") GatherPolyline(reader, record);
        ReadEntity(record, filter, items, notes, inserts);
    }
    // Inserts wait until the pass is over, so their items follow the directly drawn ones.
    // Expansion has to precede scaling, or block content would stay in the drawing's unit.
    ExpandInserts(inserts, items, notes);
    ScaleAndAnalyse(items);
    ShowNotes(notes);
    return items;
}

void DxfImporter::GatherPolyline(DxfPairReader& reader, std::vector<DxfPair>& record) {
    // Its vertices and the SEQEND that closes them belong to it.
    while (reader.NextName() == "VERTEX" || reader.NextName() == "SEQEND") {
        const bool last = reader.NextName() == "SEQEND";
        reader.AppendRecord(record);
        if (last) break;
    }
}

bool DxfImporter::ReadCurveEntity(DxfRecord entity, int32_t filter, EntityResult& result) {
    using Reader = bool (DxfImporter::*)(DxfRecord, int32_t, EntityResult&);
    // Names are matched exactly as written here, upper case included. To support another curve
    // entity, add a row with a reader of this signature; a name without a row makes the function
    // return false and the entity is passed over.
    static constexpr std::pair<std::string_view, Reader> kCurveReaders[] = {
        {"POINT", &DxfImporter::ReadPointEntity},       {"LINE", &DxfImporter::ReadLineEntity},
        {"CIRCLE", &DxfImporter::ReadCircleEntity},     {"ARC", &DxfImporter::ReadArcEntity},
        {"ELLIPSE", &DxfImporter::ReadEllipseEntity},   {"LWPOLYLINE", &DxfImporter::ReadLwPolylineEntity},
        {"POLYLINE", &DxfImporter::ReadPolylineEntity}, {"SPLINE", &DxfImporter::ReadSplineEntity},
    };
    for (const auto& [entityName, reader] : kCurveReaders) {
        if (entity.front().value == entityName) return (this->*reader)(entity, filter, result);
    }
    return false;
}

void DxfImporter::ReadEntity(DxfRecord entity, int32_t filter, GeoEntityList& items, ReadNotes& notes,
                             std::vector<DxfInsert>& inserts) {
    const std::string_view name = entity.front().value;
    EntityResult result;
    // Set by the readers that deliver a single image or curve in result. Text, which can give many
    // curves, appends its items directly, and INSERT is merely queued, so both leave it false.
    bool taken = false;
    if (name == "IMAGE") {
        taken = ReadImageEntity(entity, filter, result, notes);
    } else if (name == "MLINE") {
        ++notes.mlines;
    } else if (name == "HATCH") {
        // Not drawn, just counted; ShowNotes tells the operator after the pass.
        ++notes.hatches;
    } else if (name == "MTEXT" && rules == ReaderRules::Program) {
        std::vector<std::unique_ptr<ge::Curve2d>> curves;
        if (ReadMText(entity, filter, curves, result.colour)) {
            for (auto& curve : curves) AppendCurveItem(std::move(curve), result.colour, items);
        }
    } else if (name == "MTEXT") {
        ++notes.mtexts;
    } else if (name == "INSERT") {
        DxfInsert insert;
        if (ReadInsertEntity(entity, filter, insert)) inserts.push_back(std::move(insert));
    } else if (name == "TEXT") {
        std::vector<std::unique_ptr<ge::Curve2d>> curves;
        if (ReadTextEntity(entity, filter, curves, result.colour)) {
            for (auto& curve : curves) AppendCurveItem(std::move(curve), result.colour, items);
        }
    } else {
        taken = ReadCurveEntity(entity, filter, result);
        // Counted before the test of taken, so a polyline that was refused still reaches the
        // operator's message.
        notes.Count(result.leftOut);
    }
    if (!taken) return;
    if (result.image) {
        result.image->colourKey = colourTable.ColorOf(result.colour);
        items.push_back(std::move(result.image));
    } else if (result.curve) {
        AppendCurveItem(std::move(result.curve), result.colour, items);
    }
}

void DxfImporter::AppendCurveItem(std::unique_ptr<ge::Curve2d> curve, int32_t colour, GeoEntityList& items) const {
    auto item = std::make_unique<GeoCurveEntity>(std::move(curve));
    // Items carry the table's colour value, not the drawing's colour number. Summarise gathers
    // these values and a caller's filter is converted back from one.
    item->colourKey = colourTable.ColorOf(colour);
    items.push_back(std::move(item));
}

void DxfImporter::ScaleAndAnalyse(GeoEntityList& items) const {
    for (auto& item : items) {
        if (item->itemKind == kGeoCurveItem) {
            auto& curve = static_cast<GeoCurveEntity&>(*item).geoCurve;
            // Scaling comes before Analyse so that boundPrecision applies in the import's unit and
            // the bounds match the final curve.
            if (unitScale != 1.0) curve->scaleBy(unitScale);
            item->Analyse(boundPrecision);
        } else {
            // An image has no curve to scale, so its box is scaled directly: with a factor of
            // 25.4, an edge at 2 inches moves to 50.8.
            item->SetBounds(item->xMin * unitScale, item->xMax * unitScale, item->yMin * unitScale,
                            item->yMax * unitScale);
        }
    }
}

void DxfImporter::ReadNotes::Count(LeftOut leftOut) {
    if (leftOut == LeftOut::TooShort) ++shortPolylines;
    if (leftOut == LeftOut::PolyfaceMesh) ++polyfaceMeshes;
}

void DxfImporter::ShowNotes(const ReadNotes& notes) {
    // Once per file whatever the count: a drawing of a thousand hatches is one message. The kinds
    // that came later say how many there were.
    const auto show = [this](int32_t count, int textNumber, bool counted) {
        // The count is tested first, so FirstReport is not asked about a kind that did not occur
        // and its one report is not used up.
        if (count == 0 || !FirstReport(textNumber)) return;
        std::string text = LibraryString(textNumber);
        if (counted) text += " " + std::to_string(count);
        MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(LibraryString(kMessageCaption)),
                   MB_OK | MB_ICONERROR);
    };
    show(notes.rotatedImages, kRotatedBitmapText, false);
    show(notes.mlines, kMlineText, false);
    show(notes.hatches, kHatchText, false);
    show(notes.mtexts, kMtextText, false);
    show(notes.unequalScales, kBlockScaleText, false);
    show(notes.shortPolylines, kShortPolylinesText, true);
    show(notes.polyfaceMeshes, kPolyfaceMeshesText, true);
}

void DxfImporter::ReportDamage(const DxfDamage& damage) {
    const std::string line = "(line " + std::to_string(damage.line) + ")";
    // A number that is not finite gets its own text and quotes the offending value; other damage
    // is shown as an invalid file with the line alone.
    if (!damage.notFinite.empty()) {
        ReportOnce(kNotFiniteNumberText, "\"" + damage.notFinite + "\" " + line);
        return;
    }
    ReportOnce(kInvalidFileText, line);
}

void DxfImporter::ReportRefusal(const DxfRefusal& refusal) { ReportOnce(refusal.textNumber, refusal.detail); }

// ---- Operations ----------------------------------------------------------------------------------

// The header gives $EXTMIN and $EXTMAX in the drawing's own unit ($INSUNITS), while every item
// has been scaled by unitScale to the unit the import works in (the table's millimetres, unless
// inches are asked for). The extents stand in for the items' bounds: the import places the
// drawing by them and the size check measures them against the table's length and width in
// millimetres. Taken as read, an inch drawing would be placed by a box 25.4 times smaller than
// its curves, off the centre it asks for, and a drawing too large for the table would pass the
// check; scaled, box and curves agree.
std::optional<DxfBox> DxfImporter::UsableExtents() const {
    if (!extents.minimum || !extents.maximum) return std::nullopt;
    const auto& low = *extents.minimum;
    const auto& high = *extents.maximum;
    for (int axis = 0; axis < 2; ++axis) {
        // The coordinates are judged together with the factor, since a value in range as written
        // can leave it once scaled. A box whose high side lies below its low side is refused,
        // while one of zero width is accepted. The z values are not looked at.
        if (!WithinLargestCoordinate(low[axis], unitScale) || !WithinLargestCoordinate(high[axis], unitScale) ||
            high[axis] < low[axis])
            return std::nullopt;
    }
    return DxfBox{low[0] * unitScale, high[0] * unitScale, low[1] * unitScale, high[1] * unitScale};
}

// Asks the operator just when the drawing exceeds the table. The usable header extents come first,
// then the items' own bounds; with neither, the size is 0 by 0 and passes.
bool DxfImporter::AcceptDrawingSize(const GeoEntityList& items) const {
    double width = 0.0, height = 0.0;
    if (const auto usable = UsableExtents()) {
        width = usable->xmax - usable->xmin;
        height = usable->ymax - usable->ymin;
    } else if (!items.empty()) {
        ImportData bounds;
        SummariseItems(items, 0, bounds);
        width = bounds.xmax - bounds.xmin;
        height = bounds.ymax - bounds.ymin;
    }
    // The x extent is held against maxLength and the y extent against maxWidth, which is how the
    // message names them too.
    if (width - maxLength <= kSizeMargin && height - maxWidth <= kSizeMargin) return true;
    char text[512];
    std::snprintf(text, sizeof text, "%s: %.2f(mm)\r\n%s: %.2f(mm)\r\n%s", LibraryString(kDataLengthText).c_str(),
                  width, LibraryString(kDataWidthText).c_str(), height, LibraryString(kTooBigText).c_str());
    // Anything but No goes on with the import.
    return MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(LibraryString(kMessageCaption)),
                      MB_YESNO | MB_ICONQUESTION) != IDNO;
}

void DxfImporter::Summarise(const GeoEntityList& items, ImportData& summary, bool useExtents) const {
    summary.itemCount = static_cast<int32_t>(items.size());
    // Without usable extents the bounds come from the items. If there are none of those either,
    // the summary's bounds keep the values the caller put there.
    const auto usable = useExtents ? UsableExtents() : std::nullopt;
    if (usable) {
        summary.xmin = usable->xmin;
        summary.xmax = usable->xmax;
        summary.ymin = usable->ymin;
        summary.ymax = usable->ymax;
    } else if (!items.empty()) {
        summary.xmin = summary.ymin = std::numeric_limits<double>::max();
        // lowest() rather than min(), which for a double is the smallest positive number and would
        // give a wrong maximum for a drawing lying wholly at negative coordinates.
        summary.xmax = summary.ymax = std::numeric_limits<double>::lowest();
        for (const auto& item : items) {
            summary.xmin = std::min(summary.xmin, item->xMin);
            summary.xmax = std::max(summary.xmax, item->xMax);
            summary.ymin = std::min(summary.ymin, item->yMin);
            summary.ymax = std::max(summary.ymax, item->yMax);
        }
    }
    for (const auto& item : items) {
        // Lists each colour once, in the order of first appearance.
        if (std::find(summary.colours.begin(), summary.colours.end(), item->colourKey) == summary.colours.end())
            summary.colours.push_back(item->colourKey);
    }
}

// Nothing means the file could not be loaded; a drawing without entities gives an empty list
// instead. One DxfFile serves both passes, so header and entities come from the same bytes.
std::optional<GeoEntityList> DxfImporter::ScanAndReadAll(ImportData* summary) {
    readingPath_ = filePath;
    const std::optional<DxfFile> file = LoadFile();
    if (!file) return std::nullopt;
    ScanHeader(*file, summary);
    return ReadEntities(*file, -1);
}

template <class Read>
int DxfImporter::ReportingFailures(Read&& read) {
    try {
        return read();
    } catch (const DxfDamage& damage) {
        ReportDamage(damage);
    } catch (const DxfRefusal& refusal) {
        ReportRefusal(refusal);
    }
    return 0;
}

int DxfImporter::ReadItems(int filter, GeoEntityList& items) {
    return ReportingFailures([&] {
        const std::optional<DxfFile> file = LoadFile();
        if (!file) return 0;
        // ScanHeader does this for the other reads; here it is needed because no header scan runs,
        // and layers, blocks and unitScale are those of the last one.
        ForgetMarkTextMaker();
        GeoEntityList read = ReadEntities(*file, filter);
        // Appended after the read has succeeded, so one that throws halfway leaves the caller's
        // list unchanged.
        for (auto& item : read) items.push_back(std::move(item));
        return 1;
    });
}

int DxfImporter::ReadInfo(ImportData* summary) {
    if (!summary) return 1;
    // Cleared first, so a drawing without $INSUNITS reports 0 rather than the code of an earlier
    // file.
    summary->unitCode = 0;
    return ReportingFailures([&] {
        std::optional<GeoEntityList> items = ScanAndReadAll(summary);
        if (!items) return 0;
        // Here the bounds come from the items even when the header has extents, unlike in Import.
        Summarise(*items, *summary, false);
        // The items were needed for their count, bounds and colours and are not handed on.
        FreeGeoEntityList(*items);
        return 1;
    });
}

// Adds to items only after the size was accepted; a failed or declined import returns 0 with the
// list as it was. A null summary is a failure here, whereas ReadInfo returns 1 for it.
int DxfImporter::Import(ImportData* summary, GeoEntityList& items) {
    if (!summary) return 0;
    summary->unitCode = 0;
    return ReportingFailures([&] {
        std::optional<GeoEntityList> read = ScanAndReadAll(summary);
        if (!read) return 0;
        if (!AcceptDrawingSize(*read)) {
            FreeGeoEntityList(*read);
            return 0;
        }
        // Must run before the items are moved out below, since the moved-from pointers no longer
        // lead to any item.
        Summarise(*read, *summary, computeBounds == 0);
        for (auto& item : *read) items.push_back(std::move(item));
        return 1;
    });
}

}  // namespace kestrix
