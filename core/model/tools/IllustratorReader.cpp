/*
 * Reads the text form of an Illustrator file line by line and collects its painted paths and
 * embedded pictures in file order. Layer markers switch on the search for path starts and rasters;
 * once a path is open, its operators feed a builder until a painting operator turns it into an
 * outline. A raster's operand line leaves a header that the following data block is decoded with.
 * Both the main loop and the data block take lines from one reader, so the loop resumes after the
 * block.
 */
#include "core/model/tools/IllustratorReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/tools/IllustratorRaster.h"
#include "core/model/tools/TextFileReader.h"

namespace ux {

namespace {

using Tokens = std::vector<std::string>;

// The length test matters: a longer token that begins with one of the letters is no match.
bool IsOneOf(std::string_view token, std::string_view letters) {
    return token.size() == 1 && letters.find(token.front()) != std::string_view::npos;
}

// A point in the file's units, as the operands of a path operator give it.
struct FilePoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const FilePoint&, const FilePoint&) = default;
};

MapPoint ToMillimetres(FilePoint point) { return {point.x * kMillimetresPerPoint, point.y * kMillimetresPerPoint}; }

// The operand pairs of a path operator line (its tokens but the last); nothing when one is not
// a number.
std::optional<std::vector<FilePoint>> OperandPoints(const Tokens& tokens) {
    std::vector<FilePoint> points;
    // Stops short of the operator: 7 tokens give pairs at 0, 2 and 4, hence three points. The
    // three-token line of a path start gives exactly one.
    for (std::size_t i = 0; i + 2 < tokens.size(); i += 2) {
        const auto x = ParseDecimal(tokens[i]);
        const auto y = ParseDecimal(tokens[i + 1]);
        if (!x || !y) return std::nullopt;
        points.push_back({*x, *y});
    }
    return points;
}

// Operand counts of the path operators, the operator token included.
std::optional<std::size_t> TokenCountOf(std::string_view op) {
    if (IsOneOf(op, "mMlL")) return 3;
    if (IsOneOf(op, "cC")) return 7;
    if (IsOneOf(op, "vVyY")) return 5;
    return std::nullopt;
}

// The path being read: its finished runs and the one still growing.
class PathBuilder {
public:
    // Starting again discards the runs of a path that no operator has painted yet.
    void Start(FilePoint point) {
        runs_.clear();
        pending_.reset();
        current_ = point;
    }

    void LineTo(FilePoint point) {
        // A line to the current point would add a segment of no length. The comparison is in file
        // units, before any scaling.
        if (point == current_) return;
        // Neighbouring segments of one kind share a run; a change of kind begins another. From 0
        // 0, lines to 10 0 and 10 10 and then a curve give a straight run of 3 points and a Bezier
        // run of 4 that starts at 10 10.
        if (!Pending(RunKind::Straight)) Begin(RunKind::Straight);
        pending_->points.push_back(ToMillimetres(point));
        current_ = point;
    }

    void CurveTo(FilePoint control1, FilePoint control2, FilePoint end) {
        if (!Pending(RunKind::Bezier)) Begin(RunKind::Bezier);
        for (const FilePoint point : {control1, control2, end}) pending_->points.push_back(ToMillimetres(point));
        // Updated last, since Begin takes the run's first point from the current point.
        current_ = end;
    }

    FilePoint Current() const { return current_; }

    // The outline of the path, when it has any run; the builder is empty afterwards.
    std::optional<Outline> Finish() {
        // The last run is still pending, as only a change of kind moves a run to the finished
        // ones.
        FlushPending();
        Outline outline{std::move(runs_)};
        // A moved-from vector has no specified content, so it is cleared explicitly.
        runs_.clear();
        if (outline.runs.empty()) return std::nullopt;
        return outline;
    }

private:
    bool Pending(RunKind kind) const { return pending_ && pending_->kind == kind; }

    void Begin(RunKind kind) {
        FlushPending();
        pending_ = CurveRun{kind, {ToMillimetres(current_)}};
    }

    // A run joins the path when it holds at least one segment.
    void FlushPending() {
        if (!pending_) return;
        // The start point counts too: 1 + 3 for a cubic segment, 1 + 1 for a line.
        const std::size_t least = pending_->kind == RunKind::Bezier ? 4 : 2;
        if (pending_->points.size() >= least) runs_.push_back(std::move(*pending_));
        pending_.reset();
    }

    std::vector<CurveRun> runs_;
    std::optional<CurveRun> pending_;
    FilePoint current_;
};

class IllustratorFileReader {
public:
    explicit IllustratorFileReader(TextFileReader& reader) : reader_(reader) {}

    // The description of the damage, when the line cannot be what it says it is.
    std::optional<std::string> ReadLine(const std::string& line) {
        const Tokens tokens = SplitBySpaces(line);
        if (tokens.size() == 1 && EqualsIgnoringCase(tokens[0], "%AI5_BeginLayer")) {
            inLayer_ = true;
            return std::nullopt;
        }
        if (tokens.size() == 1 && EqualsIgnoringCase(tokens[0], "%AI5_EndLayer--")) {
            inLayer_ = false;
            return std::nullopt;
        }
        if (inLayer_) {
            std::optional<std::string> damage;
            // Raster lines are tried before path lines. True means the line is used up, whether or
            // not damage was set.
            if (ReadRasterLine(tokens, damage)) return damage;
            if (tokens.size() == 3 && IsOneOf(tokens[2], "mM")) return StartPath(tokens);
        }
        // Not tied to the layer: a path opened inside one goes on until it is painted, even past
        // the layer's end marker.
        if (pathOpen_) return ReadPathOperator(tokens);
        return std::nullopt;
    }

    std::vector<DrawingItem> TakeItems() { return std::move(items_); }

private:
    // True when the line is one of the raster lines; damage tells what is wrong with it.
    bool ReadRasterLine(const Tokens& tokens, std::optional<std::string>& damage) {
        if (tokens.size() == 1 && EqualsIgnoringCase(tokens[0], "%AI5_BeginRaster")) {
            inRaster_ = true;
        } else if (tokens.size() == 1 && EqualsIgnoringCase(tokens[0], "%AI5_EndRaster")) {
            inRaster_ = false;
        } else if (tokens.size() == 2 && EqualsIgnoringCase(tokens[0], "%%BeginData:")) {
            damage = ReadDataBlock();
        } else if (tokens.size() == 18 && inRaster_) {
            // Kept for the data block that follows. The 18 tokens count as an image operator only
            // between the raster markers, so other lines of that length are left alone.
            rasterHeader_ = ParseRasterHeader(tokens, kMillimetresPerPoint);
            if (!rasterHeader_) damage = "an image operator has operands that are not numbers or an empty size";
        } else {
            return false;
        }
        return true;
    }

    std::optional<std::string> StartPath(const Tokens& tokens) {
        const auto points = OperandPoints(tokens);
        if (!points) return "a path starts at coordinates that are not numbers";
        path_.Start(points->front());
        pathOpen_ = true;
        return std::nullopt;
    }

    std::optional<std::string> ReadPathOperator(const Tokens& tokens) {
        const std::string& op = tokens.back();
        if (IsOneOf(op, "sSfFbB")) {
            // A path of a start point alone leaves no run and gives no item.
            if (auto outline = path_.Finish()) items_.emplace_back(std::move(*outline));
            pathOpen_ = false;
            return std::nullopt;
        }
        const auto count = TokenCountOf(op);
        // Lines with an unknown operator or another operand count are skipped, not reported as
        // damage. A path start gets here only outside a layer and is ignored there.
        if (!count || *count != tokens.size() || IsOneOf(op, "mM")) return std::nullopt;
        const auto points = OperandPoints(tokens);
        if (!points) return "the path operator " + op + " has operands that are not numbers";
        const auto& p = *points;
        if (IsOneOf(op, "lL")) path_.LineTo(p[0]);
        if (IsOneOf(op, "cC")) path_.CurveTo(p[0], p[1], p[2]);
        // Here the current point serves as the first control point; for y below, the end point
        // doubles as the second. Both lines carry only two pairs.
        if (IsOneOf(op, "vV")) path_.CurveTo(path_.Current(), p[0], p[1]);
        if (IsOneOf(op, "yY")) path_.CurveTo(p[0], p[1], p[1]);
        return std::nullopt;
    }

    // The hexadecimal lines up to "%%EndData" or the end of the file.
    std::optional<std::string> ReadDataBlock() {
        std::string hexText;
        std::string line;
        while (reader_.ReadLine(line)) {
            if (line.front() != '%') continue;
            if (EqualsIgnoringCase(line, "%%EndData")) break;
            // Appends from index 1, leaving out the leading "%". The lines are joined before
            // decoding, so a pair of digits may be split between two lines.
            hexText.append(line, 1);
        }
        // Checked only after the block has been consumed, so its lines never reach the path
        // reading even when there is no header to decode them.
        if (!rasterHeader_) return std::nullopt;
        auto decoding = DecodeRaster(*rasterHeader_, hexText);
        if (auto* damage = std::get_if<RasterDamage>(&decoding)) return std::move(damage->what);
        // An unsupported depth matches neither case, so the picture is left out and reading goes
        // on.
        if (auto* picture = std::get_if<RasterPicture>(&decoding)) items_.emplace_back(std::move(*picture));
        return std::nullopt;
    }

    TextFileReader& reader_;
    bool inLayer_ = false;
    bool inRaster_ = false;
    bool pathOpen_ = false;
    PathBuilder path_;
    std::optional<IllustratorRasterHeader> rasterHeader_;
    std::vector<DrawingItem> items_;
};

// Newer versions save the PDF form by default; it holds compressed streams this reader cannot read.
bool IsPdfForm(std::string_view contents) { return contents.starts_with("%PDF"); }

bool HoldsNul(std::string_view contents) { return contents.find('\0') != std::string_view::npos; }

}  // namespace

DrawingRead ReadAiFile(const std::filesystem::path& file) {
    TextFileReader reader;
    if (!reader.Open(file)) return DrawingRead::CannotRead(file);
    // Comes before the test for NUL bytes, so that a PDF holding binary streams gets this more
    // precise message.
    if (IsPdfForm(reader.Contents()))
        return DrawingRead::Failed("The file " + file.string() +
                                   " is an Illustrator file in PDF form; only the PostScript text form is read.");
    if (HoldsNul(reader.Contents())) return DrawingRead::Damaged(file, "it holds binary data, as no text file does");
    IllustratorFileReader illustrator(reader);
    std::string line;
    // The first damage ends the read, and the items found up to then are not returned.
    while (reader.ReadLine(line))
        if (const auto damage = illustrator.ReadLine(line)) return DrawingRead::Damaged(file, *damage);
    DrawingRead read;
    // Only painted paths are among the items; one still open at the end of the file is left out.
    read.items = illustrator.TakeItems();
    return read;
}

}  // namespace ux
