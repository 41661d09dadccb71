/*
 * Writes a text DXF by copying a head template, adding one record per curve and copying a tail
 * template. WriteDxfText reads the templates first, then WriteDxfItems turns import items into
 * pairs of colour number and borrowed curve pointer, and the writer puts those out. The writer
 * goes through the entries twice, because the head holds the box of the curves and is written
 * before them. The writing methods share `out_` and the running `nextHandle`, and writing to an
 * ExportText needs both templates to have been read.
 */
#include "commands/formats/dxf/DxfTemplateWriter.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

#include "commands/base/geometry/PointMath.h"
#include "commands/base/geometry/VertexLists.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/formats/dxf/CurveExtents.h"
#include "commands/formats/dxf/DxfColorTable.h"
#include "commands/formats/io/ExportText.h"
#include "commands/formats/io/FixedDecimals.h"
#include "commands/formats/model/ImportModel.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "platform/win/DataFolder.h"

namespace kestrix {

namespace {

constexpr int kHeadLineLimit = 1418;
constexpr int kTailLineLimit = 221;
constexpr std::string_view kDxfLayer = "0";
// In radians, as the ellipse parameters of groups 41 and 42 are; the angles of an ARC are in
// degrees instead.
constexpr double kDxfFullTurn = 6.283185307179586476925286766559;

// One folder for the whole process, made at the first call. It is handed out by reference so that
// SetDxfTemplateFolder can assign through it; an empty path means none was chosen.
std::filesystem::path& ChosenTemplateFolder() {
    static std::filesystem::path folder;
    return folder;
}

// The result is a view into `line` and lives no longer than its text. A line of blanks alone gives
// an empty view.
std::string_view TrimmedTemplateLine(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = line.find_last_not_of(" \t\r\n");
    return line.substr(first, last - first + 1);
}

// Equal but for the case of letters. The casts are needed because std::toupper is undefined for
// negative values, which a plain char above 0x7F can have.
bool SameTemplateWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The record lines of one group: the group code line as given, then the value.
class RecordText {
public:
    // Keeps a reference to `out`, which must outlive the record. Each public method returns the
    // record itself, so groups are chained in the order they stand in the file.
    explicit RecordText(ExportText& out) : out_(out) {}

    RecordText& Text(std::string_view code, std::string_view value) {
        Line(code);
        Line(value);
        return *this;
    }
    // `prefix` goes on the value's line, before the number: five blanks and the value 8 give "
    // 8".
    RecordText& Int(std::string_view code, int64_t value, std::string_view prefix = {}) {
        Line(code);
        out_.Append(prefix);
        // Room only reserves space; nothing counts as written until Advance is told where the text
        // ends. An int64_t takes at most 20 characters with its sign, so the room also holds the
        // line end.
        char* at = out_.Room(kIntegerRoom);
        at = std::to_chars(at, at + kIntegerRoom, value).ptr;
        out_.Advance(EndLine(at));
        return *this;
    }
    // "%f": six decimals, always with a dot.
    RecordText& Real(std::string_view code, double value) {
        Line(code);
        out_.Advance(EndLine(WriteFixedDecimals(out_.Room(kFixedDecimalsRoom + 2), value, 6)));
        return *this;
    }
    // The opening lines every record shares; the colour's group code line differs by kind.
    RecordText& Head(std::string_view name, int32_t handle, std::string_view colourCode, int32_t colour,
                     std::string_view colourPrefix) {
        // The handle goes through Int and is therefore decimal text. Callers pass `nextHandle++`,
        // so each record uses up one handle.
        Text("  0", name).Int("  5", handle).Text("330", "1F").Text("100", "AcDbEntity").Text("  8", kDxfLayer);
        return Int(colourCode, colour, colourPrefix);
    }

private:
    static constexpr size_t kIntegerRoom = 24 + 2;

    // Writes two characters past `at`, so a caller's room must count them; both callers add 2 to
    // what the number needs.
    static char* EndLine(char* at) {
        at[0] = '\r', at[1] = '\n';
        return at + 2;
    }
    void Line(std::string_view text) {
        out_.Append(text);
        out_.Append("\r\n");
    }

    ExportText& out_;
};

// The shortest text that reads back as the same double, without an exponent.
std::string ExactDecimal(double value) {
    // Fixed notation gets long at both ends of the range: the largest doubles have 309 digits
    // before the point, and the smallest have over 300 zeros after it. 400 characters hold either,
    // sign included.
    std::array<char, 400> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed).ptr;
    return std::string(digits.data(), end);
}

// The template's header gives every drawing the same extents; the drawing's own box takes their
// place so that a reader that trusts the header ($EXTMIN and $EXTMAX, and the limits beside them)
// sees where the curves lie. The template is read as its group code and value lines in turn.
class HeaderBoxFiller {
public:
    // Keeps a reference to the box, so the box must live as long as the filler.
    explicit HeaderBoxFiller(const ge::BoundBlock2d& box) : box_(box) {}

    // The line to write in place of the template's line.
    std::string_view Fill(std::string_view line) {
        const std::string_view trimmed = TrimmedTemplateLine(line);
        const bool isCode = codeNext_;
        // Lines are told apart by turn alone, so the first line given must be a group code and no
        // line may be left out. One line skipped would swap codes and values for the rest of the
        // template.
        codeNext_ = !codeNext_;
        if (isCode) {
            code_ = trimmed;
            // Group 9 starts the next header variable and group 0 ends the section's variables, so
            // the corner ends here. Otherwise a later group 10 or 20 would be overwritten with the
            // box as well.
            if (code_ == "9" || code_ == "0") corner_ = Corner::None;
            return line;
        }
        if (code_ == "9") {
            // After "  9" and "$EXTMIN" the corner is Minimum, so the value after " 10" becomes
            // the box's least x and the value after " 20" its least y. The value after " 30"
            // passes unchanged.
            corner_ = SameTemplateWord(trimmed, "$EXTMIN") || SameTemplateWord(trimmed, "$LIMMIN")   ? Corner::Minimum
                      : SameTemplateWord(trimmed, "$EXTMAX") || SameTemplateWord(trimmed, "$LIMMAX") ? Corner::Maximum
                                                                                                     : Corner::None;
            return line;
        }
        if (corner_ == Corner::None || box_.isEmpty() || (code_ != "10" && code_ != "20")) return line;
        const ge::Point2d corner = corner_ == Corner::Minimum ? box_.minPoint() : box_.maxPoint();
        // The text is kept in a member because a view of it is returned. The view holds until the
        // next replaced value, so the caller must copy it before it calls Fill again.
        value_ = ExactDecimal(code_ == "10" ? corner.x : corner.y);
        return value_;
    }

private:
    enum class Corner { None, Minimum, Maximum };
    const ge::BoundBlock2d& box_;
    bool codeNext_ = true;
    std::string code_;
    Corner corner_ = Corner::None;
    std::string value_;
};

// std::fmod keeps the sign of its argument, hence the added turn: −1.570796 becomes 4.712389. A
// whole turn becomes 0, so the ends of a full ellipse must not go through here.
double WrappedEllipseParameter(double angle) {
    angle = std::fmod(angle, kDxfFullTurn);
    return angle < 0.0 ? angle + kDxfFullTurn : angle;
}

}  // namespace

std::filesystem::path DxfTemplateFolder() {
    const auto& chosen = ChosenTemplateFolder();
    return chosen.empty() ? win::ProgramFolder() : chosen;
}

// Counts for writers made afterwards: a writer keeps its own copy of the folder it was constructed
// with.
void SetDxfTemplateFolder(std::filesystem::path folder) { ChosenTemplateFolder() = std::move(folder); }

int32_t DxfColourNumber(int32_t colour) {
    if (colour < 0) return 7;
    // Built at the first call that gets here and kept for all later ones.
    static const DxfColorTable table(true);
    // The same shifts are used on both colours, so the distance does not depend on which channel
    // is red. Bits above the lowest 24 are ignored.
    const auto channel = [](int32_t c, int shift) { return (c >> shift) & 0xFF; };
    int32_t best = 1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    // Entry 0 of the table is passed over, as 0 is not a number this function may answer.
    for (int32_t number = 1; number < 256; ++number) {
        int64_t distance = 0;
        for (int shift : {0, 8, 16}) {
            const int64_t d = channel(colour, shift) - channel(table.entries[static_cast<size_t>(number)], shift);
            // Channel differences of 3, 4 and 0 give 9 + 16 + 0 = 25.
            distance += d * d;
        }
        // The strict comparison keeps the lowest number when two entries are equally near. For the
        // same reason the search may stop at the first exact match.
        if (distance < bestDistance) best = number, bestDistance = distance;
        if (distance == 0) break;
    }
    return best;
}

DxfTemplateWriter::DxfTemplateWriter(std::filesystem::path templateFolder) : folder_(std::move(templateFolder)) {}

// Looks line by line for the first line that equals `lastLine`, blanks and case aside, and keeps
// the text up to there with its line count. Nothing comes back when the file cannot be read, or
// when it ends or reaches `maxLines` before that line.
std::optional<DxfTemplateWriter::Template> DxfTemplateWriter::ReadTemplate(const std::filesystem::path& file,
                                                                           std::string_view lastLine, int maxLines) {
    auto text = ReadWholeFile(file.string());
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    for (int copied = 0; copied < maxLines && !rest.empty(); ++copied) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a line feed is still looked at; `rest` then becomes empty and ends
        // the loop.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (SameTemplateWord(TrimmedTemplateLine(line), lastLine)) {
            // `rest` is what follows the closing line, so its size is how much to cut off. With
            // 100 characters read and 30 left in `rest`, 70 are kept.
            text->resize(text->size() - rest.size());
            // `copied` counts the lines before this one, so the closing line is added: found at
            // the first line, the count is 1.
            return Template{std::move(*text), copied + 1};
        }
    }
    return std::nullopt;
}

bool DxfTemplateWriter::ReadTemplates(std::string& error) {
    const auto head = folder_ / "cadTpF.tp", tail = folder_ / "cadTpS.tp";
    // A template once read is kept, so a later call does not read it again. If only the tail
    // failed, the next call tries the tail alone.
    if (!head_) head_ = ReadTemplate(head, "ENTITIES", kHeadLineLimit);
    if (!head_) {
        error = LibraryString(kDxfTemplateText) + " " + head.string();
        return false;
    }
    if (!tail_) tail_ = ReadTemplate(tail, "EOF", kTailLineLimit);
    if (!tail_) {
        error = LibraryString(kDxfTemplateText) + " " + tail.string();
        return false;
    }
    return true;
}

// Writes exactly the counted lines, each with CR LF whatever the template's own line ends were.
// The filler starts anew for each template, so each template must begin with a group code line.
void DxfTemplateWriter::CopyTemplate(const Template& lines, const ge::BoundBlock2d& box) {
    HeaderBoxFiller filler(box);
    std::string_view rest = lines.text;
    for (int copied = 0; copied < lines.lines; ++copied) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // Without this a CR LF template would come out with two carriage returns per line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out_->Append(filler.Fill(line));
        out_->Append("\r\n");
    }
}

// The lines of RecordText's Head (layer kDxfLayer, colour code "  62") and of a LINE's
// coordinates, put together from fixed pieces: a large drawing writes millions of them, and
// line by line they were most of an export's work.
void DxfTemplateWriter::WriteLine(int32_t colour, const ge::Point2d& from, const ge::Point2d& to) {
    // The layer stands inside a literal below; this stops the build if the constant changes and
    // the literal does not.
    static_assert(kDxfLayer == "0");
    // The fixed pieces take 133 characters and the two integers at most 11 each, so 256 covers
    // them. Check this again when a piece is added, as `put` does not check the room.
    constexpr size_t kRoom = 256 + 4 * kFixedDecimalsRoom;
    static_assert(kRoom <= ExportText::kLargestRoom);
    const auto put = [](char* at, std::string_view piece) {
        std::char_traits<char>::copy(at, piece.data(), piece.size());
        return at + piece.size();
    };
    char* at = out_->Room(kRoom);
    at = put(at, "  0\r\nLINE\r\n  5\r\n");
    // Takes its handle from the same counter as WriteCurve, which keeps handles distinct across
    // all kinds of record.
    at = std::to_chars(at, at + 16, nextHandle++).ptr;
    at = put(at, "\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n  62\r\n");
    at = std::to_chars(at, at + 16, colour).ptr;
    at = put(at, "\r\n100\r\nAcDbLine\r\n 10\r\n");
    at = WriteFixedDecimals(at, from.x, 6);
    at = put(at, "\r\n 20\r\n");
    at = WriteFixedDecimals(at, from.y, 6);
    at = put(at, "\r\n 30\r\n0.000000\r\n 11\r\n");
    at = WriteFixedDecimals(at, to.x, 6);
    at = put(at, "\r\n 21\r\n");
    at = WriteFixedDecimals(at, to.y, 6);
    at = put(at, "\r\n 31\r\n0.000000\r\n");
    out_->Advance(at);
}

// The type() of the curve picks the class to cast to, so the casts need no check. A kind without a
// case writes nothing and uses no handle.
void DxfTemplateWriter::WriteCurve(int32_t colour, const ge::Curve2d& curve) {
    RecordText record(*out_);
    switch (curve.type()) {
    case ge::EntityId::kLineSeg2d: {
        const auto& line = static_cast<const ge::LineSeg2d&>(curve);
        WriteLine(colour, line.startPoint(), line.endPoint());
        return;
    }
    case ge::EntityId::kPolyline2d: {
        // Each piece as the line segment from one vertex to the next gives its end: its start
        // plus the difference, which may differ from the vertex in the last bit.
        const auto& points = static_cast<const ge::Polyline2d&>(curve).points();
        // Starting at 1 gives one record fewer than there are vertices, and none for an empty list
        // or a single vertex.
        for (size_t i = 1; i < points.size(); ++i)
            WriteLine(colour, points[i - 1], points[i - 1] + (points[i] - points[i - 1]));
        return;
    }
    case ge::EntityId::kCircArc2d: {
        const auto& arc = static_cast<const ge::CircArc2d&>(curve);
        const bool full = arc.isClosed();
        record.Head(full ? "CIRCLE" : "ARC", nextHandle++, "  62", colour, {}).Text("100", "AcDbCircle");
        record.Real(" 10", arc.center().x).Real(" 20", arc.center().y).Real(" 30", 0.0).Real(" 40", arc.radius());
        // An ARC begins with the same groups as a CIRCLE; only the arc goes on to its angles.
        if (full) return;
        const ge::Point2d c = arc.center(), s = arc.startPoint(), e = arc.endPoint();
        const double startAngle = AngleDegrees(c.x, c.y, s.x, s.y), endAngle = AngleDegrees(c.x, c.y, e.x, e.y);
        const bool clockwise = arc.isClockWise();
        // The ends are swapped for a clockwise arc: one running from 90 to 0 degrees is written as
        // 0 to 90, which covers the same points.
        record.Text("100", "AcDbArc").Real(" 50", clockwise ? endAngle : startAngle);
        record.Real(" 51", clockwise ? startAngle : endAngle);
        return;
    }
    case ge::EntityId::kEllipArc2d: {
        const auto& ellipse = static_cast<const ge::EllipArc2d&>(curve);
        const double theta = ellipse.majorAxis().angle(), major = ellipse.majorRadius();
        // A clockwise ellipse runs through the parameter t where the counter-clockwise one
        // with the same major axis runs through −t.
        double from = ellipse.startAng(), to = ellipse.endAng();
        // std::pair holds both negated values before std::tie assigns them, so neither is
        // overwritten too early. A clockwise 0 to 1 becomes −1 to 0, written as 5.283185 to
        // 0.000000; the end may thus be the smaller number.
        if (ellipse.isClockWise()) std::tie(from, to) = std::pair(-to, -from);
        // Must be settled before wrapping: 0 and a whole turn would both wrap to 0 and the ellipse
        // would lose its extent. The small tolerance takes up rounding in the difference.
        const bool full = to - from >= kDxfFullTurn - 1e-12;
        record.Head("ELLIPSE", nextHandle++, " 62", colour, "     ").Text("100", "AcDbEllipse");
        record.Real(" 10", ellipse.center().x).Real(" 20", ellipse.center().y).Text(" 30", "0.0");
        // The end of the major axis relative to the centre, not a point of the drawing: angle 0
        // and radius 4 give (4, 0). Group 40 then holds the minor radius as a share of this
        // length.
        record.Real(" 11", std::cos(theta) * major).Real(" 21", std::sin(theta) * major).Real(" 31", 0.0);
        record.Real("210", 0.0).Real("220", 0.0).Real("230", 1.0);
        record.Real(" 40", ellipse.minorRadius() / major);
        record.Real(" 41", full ? 0.0 : WrappedEllipseParameter(from))
            .Real(" 42", full ? kDxfFullTurn : WrappedEllipseParameter(to));
        return;
    }
    case ge::EntityId::kNurbCurve2d: {
        const auto& spline = static_cast<const ge::NurbCurve2d&>(curve);
        // A closed rational spline that is not periodic gives 1 + 4 + 8 = 13.
        const int flags =
            (spline.isClosed() ? 1 : 0) | (spline.isPeriodic() ? 2 : 0) | (spline.isRational() ? 4 : 0) | 8;
        record.Head("SPLINE", nextHandle++, " 62", colour, "     ").Text("100", "AcDbSpline");
        record.Real("210", 0.0).Real("220", 0.0).Text("230", "1.0");
        record.Int(" 70", flags, "     ").Int(" 71", spline.degree(), "     ");
        record.Int(" 72", spline.numKnots(), "     ").Int(" 73", spline.numControlPoints(), "     ");
        if (spline.numFitPoints() > 0) record.Int(" 74", spline.numFitPoints(), "     ");
        // Given as text because Real writes six decimals and would turn these tolerances into
        // 0.000000.
        record.Text(" 42", "0.0000000001").Text(" 43", "0.0000000001").Text(" 44", "0.0000000001");
        record.Real(" 12", 0.0).Real(" 22", 0.0).Real(" 32", 0.0);
        record.Real(" 13", 0.0).Real(" 23", 0.0).Real(" 33", 0.0);
        // Knots, control points, weights and fit points follow in this order, and their numbers
        // must agree with the counts written above. The loops for weights and fit points write
        // nothing when the spline has none.
        for (int i = 0; i < spline.numKnots(); ++i) record.Real(" 40", spline.knotAt(i));
        for (int i = 0; i < spline.numControlPoints(); ++i) {
            const ge::Point2d p = spline.controlPointAt(i);
            record.Real(" 10", p.x).Real(" 20", p.y).Real(" 30", 0.0);
        }
        for (int i = 0; i < spline.numWeights(); ++i) record.Real(" 41", spline.weightAt(i));
        for (int i = 0; i < spline.numFitPoints(); ++i) {
            ge::Point2d p;
            spline.getFitPointAt(i, p);
            record.Real(" 11", p.x).Real(" 21", p.y).Real(" 31", 0.0);
        }
        return;
    }
    case ge::EntityId::kCompositeCrv2d: {
        std::vector<const ge::Curve2d*> members;
        static_cast<const ge::CompositeCurve2d&>(curve).getCurveList(members);
        // Members take the composite's colour and get a record each; a composite inside a
        // composite is taken apart the same way. Null members are skipped.
        for (const ge::Curve2d* member : members)
            if (member) WriteCurve(colour, *member);
        return;
    }
    default:
        return;
    }
}

bool DxfTemplateWriter::Write(const std::vector<DxfExportItem>& entries, std::string& out, std::string& error) {
    // Comes before `out` is touched, so a missing template leaves the caller's text as it was.
    if (!ReadTemplates(error)) return false;
    ExportText text(out);
    Write(entries, text);
    text.Finish();
    return true;
}

// Needs ReadTemplates to have answered true, since both templates are used unchecked. `nextHandle`
// is not set back, so a second call on the same writer goes on counting.
void DxfTemplateWriter::Write(const std::vector<DxfExportItem>& entries, ExportText& out) {
    // Must come first: CopyTemplate and WriteCurve write through this pointer.
    out_ = &out;
    ge::BoundBlock2d box;
    for (const DxfExportItem& entry : entries) {
        if (!entry.curve) continue;
        box.extend(ExactCurveBox(*entry.curve));
    }
    CopyTemplate(*head_, box);
    for (const DxfExportItem& entry : entries)
        if (entry.curve) WriteCurve(entry.colour, *entry.curve);
    // The empty box makes the filler pass every line of the tail unchanged.
    CopyTemplate(*tail_, ge::BoundBlock2d());
}

void WriteDxfItems(DxfTemplateWriter& writer, const GeoEntityList& items, ExportText& out) {
    // The entries only borrow their curves, from `items` or from `built`, so both must live until
    // Write returns. Growth of `built` moves the owning pointers but not the curves they point to.
    std::vector<DxfExportItem> entries;
    entries.reserve(items.size());
    std::vector<std::unique_ptr<ge::Curve2d>> built;  // the composites of vertex-list items
    // A drawing's items mostly share a few colours: the nearest number is looked for once a run.
    int32_t lastColour = 0, lastNumber = DxfColourNumber(0);
    const auto numberOf = [&](int32_t colour) {
        // Colour and number change together. Both start from colour 0, so the pair is right before
        // the first item too.
        if (colour != lastColour) lastColour = colour, lastNumber = DxfColourNumber(colour);
        return lastNumber;
    };
    // Each kind is made by its one class (ImportItems.h): the kind tells the class without a cast
    // that searches the hierarchy for every item.
    for (const auto& item : items) {
        if (item->itemKind == kGeoCurveItem) {
            entries.push_back({numberOf(item->colourKey), static_cast<const GeoCurveEntity&>(*item).geoCurve.get()});
        } else if (item->itemKind == kGeoVertexListItem) {
            const auto& path = static_cast<const GeoVertexListEntity&>(*item);
            built.push_back(BuildCompositeFromVertexList(path.vertices.ToArray()));
            entries.push_back({numberOf(item->colourKey), built.back().get()});
        }
    }
    writer.Write(entries, out);
}

bool WriteDxfText(const GeoEntityList& items, std::string& out, std::string& error) {
    DxfTemplateWriter writer(DxfTemplateFolder());
    if (!writer.ReadTemplates(error)) return false;
    ExportText text(out);
    WriteDxfItems(writer, items, text);
    text.Finish();
    return true;
}

}  // namespace kestrix
