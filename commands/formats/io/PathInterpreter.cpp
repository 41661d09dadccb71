/*
 * Turns tokenised path lines into vertex lists. A reader calls StartPass, then feeds lines to
 * Interpret, which tracks the colour and the current point and appends mapped vertices to the path
 * under construction. A paint operator ends in FinishPath, preceded by CloseSubpath when it closes
 * the figure; the summary pass then widens the bounds and count, the reading pass hands the path
 * to the item list. Bad numbers do not stop the work: they become 0 and set a fault flag that the
 * reader must query.
 */
#include "commands/formats/io/PathInterpreter.h"

#include <locale.h>

#include <strings.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kestrix {

namespace {

// The "C" locale, so that "." stays the decimal point whatever the process locale says.
locale_t PathCLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

bool PathTokenIs(const std::string& token, const char* text) { return token == text; }

bool PathTokenIsAnyCase(const std::string& token, const char* text) { return strcasecmp(token.c_str(), text) == 0; }

// The low 8 bits of v × 255 truncated toward zero; the caller limits v.
int32_t PathChannel(double v) { return static_cast<int32_t>(static_cast<int64_t>(v * 255.0) & 0xFF); }

// Red is the low byte: channels 255, 127 and 0 give 255 + 127 × 256 = 32767.
int32_t PathColourOf(int32_t red, int32_t green, int32_t blue) { return red | green << 8 | blue << 16; }

}  // namespace

double PathNumber(std::string_view token) {
    // The conversion needs a terminating null, which a view into a longer line need not have,
    // hence the copy.
    const std::string text(token);
    return strtod_l(text.c_str(), nullptr, PathCLocale());
}

std::string_view TrimPathText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

int32_t PathInteger(std::string_view token) {
    const std::string text(token);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll saturates at the 64-bit limits, so even longer digit strings clamp correctly:
    // "3000000000" gives 2147483647.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Must run before any other step that touches the path, since currentPath_ is null until the first
// call. The dialect and mapping carry over between passes, while colour, current point and fault
// flag start afresh. subpathStart_ may stay stale because it is used only while a path is open,
// and a moveto sets it.
void PathInterpreter::StartPass(PathPass pass, ImportData* summary, GeoEntityList* items, int32_t filter,
                                int32_t fileLength) {
    pass_ = pass;
    summary_ = summary;
    items_ = items;
    filter_ = filter;
    currentColour_ = 0;
    colourList_.clear();
    currentX_.clear();
    currentY_.clear();
    pathOpen_ = false;
    numberFault_ = false;
    currentPath_ = std::make_unique<GeoVertexListEntity>();
    if (pass == PathPass::Summary && summary) {
        summary->colours.clear();
        summary->xmax = summary->ymax = ImportData::kResetMaximum;
        summary->xmin = summary->ymin = ImportData::kResetMinimum;
        summary->itemCount = 0;
        summary->fileLength = fileLength;
    }
}

double PathInterpreter::Checked(double value) {
    // The finite test is needed beside the limit, because a NaN compares false with it. Exactly
    // 1e9 still passes. The flag stays set until the next StartPass.
    if (!std::isfinite(value) || std::fabs(value) > kPathCoordinateLimit) {
        numberFault_ = true;
        return 0.0;
    }
    return value;
}

ge::Point2d PathInterpreter::Map(double x, double y) {
    const ge::Point2d point = mapping_(x, y);
    return {Checked(point.x), Checked(point.y)};
}

void PathInterpreter::Append(std::string_view x, std::string_view y, int16_t kind) {
    // The operands are checked only after mapping, so the limit applies to the mapped coordinates,
    // not to the file's own units.
    const ge::Point2d point = Map(PathNumber(x), PathNumber(y));
    Vertex vertex;
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.kind = kind;
    currentPath_->vertices.push_back(vertex);
}

void PathInterpreter::SetColour(int32_t colour) {
    currentColour_ = colour;
    if (pass_ == PathPass::Summary && std::find(colourList_.begin(), colourList_.end(), colour) == colourList_.end())
        colourList_.push_back(colour);
}

// The operator is the last token and its operands are counted from the front. Colours and movetos
// are accepted at any time, the drawing operators only while a path is open. False leaves the line
// to the caller.
bool PathInterpreter::Interpret(const std::vector<std::string>& tokens) {
    const size_t n = tokens.size();
    if (n == 0) return false;
    const std::string& op = tokens[n - 1];
    const auto value = [&](size_t i) { return Checked(PathNumber(tokens[i])); };
    if (n == 4 && PathTokenIs(op, "XA")) {
        int32_t channels[3];
        // Values above 1 are capped, or the 8-bit mask would wrap them: 2.0 would become 510 and
        // then 254. A value of 0.5 gives 127.
        for (size_t i = 0; i < 3; ++i) channels[i] = PathChannel(std::min(value(i), 1.0));
        SetColour(PathColourOf(channels[0], channels[1], channels[2]));
        return true;
    }
    if (n == 5 && PathTokenIs(op, "K")) {
        const double k = value(3);
        int32_t channels[3];
        // Black is added to each ink before inverting: an ink of 0.25 with black 0.5 leaves 0.25,
        // which gives channel 63.
        for (size_t i = 0; i < 3; ++i) channels[i] = PathChannel(1.0 - std::min(1.0, value(i) + k));
        SetColour(PathColourOf(channels[0], channels[1], channels[2]));
        return true;
    }
    if (n == 3 && PathTokenIs(op, "m") && !(dialect_ == PathDialect::Illustrator && tokens[0].starts_with('%'))) {
        currentPath_->colourKey = currentColour_;
        // Taken before the append, so it is the index of the moveto's own vertex. A second moveto
        // does not clear the list: its subpath joins the same item.
        subpathStart_ = currentPath_->vertices.size();
        Append(tokens[0], tokens[1], 0);
        currentX_ = subpathX_ = tokens[0];
        currentY_ = subpathY_ = tokens[1];
        pathOpen_ = true;
        return true;
    }
    if (!pathOpen_) return false;
    if (PathTokenIs(op, "l") || PathTokenIs(op, "L")) {
        if (n < 3) return false;
        // A line to the current point adds nothing but still counts as handled. The texts are
        // compared, not the numbers, so "10" and "10.0" differ.
        if (tokens[0] == currentX_ && tokens[1] == currentY_) return true;
        if (dialect_ == PathDialect::Illustrator) {
            // After a moveto to 0,0 a line to 10,0 leaves four vertices: 0,0 twice, then 10,0
            // twice. Only the moveto's vertex keeps kind 0.
            Vertex last = currentPath_->vertices.back();
            last.kind = 1;
            currentPath_->vertices.push_back(last);
            Append(tokens[0], tokens[1], 1);
            Append(tokens[0], tokens[1], 1);
        } else {
            Append(tokens[0], tokens[1], 0);
        }
        currentX_ = tokens[0];
        currentY_ = tokens[1];
        return true;
    }
    if (PathTokenIs(op, "c") || PathTokenIs(op, "C")) {
        if (n < 7) return false;
        for (size_t i = 0; i < 6; i += 2) Append(tokens[i], tokens[i + 1], 1);
        currentX_ = tokens[4];
        currentY_ = tokens[5];
        return true;
    }
    if (n == 5 && (PathTokenIs(op, "v") || PathTokenIs(op, "V"))) {
        // This curve has no first control point of its own; the current point stands in for it, so
        // three vertices are still added per segment.
        Append(currentX_, currentY_, 1);
        Append(tokens[0], tokens[1], 1);
        Append(tokens[2], tokens[3], 1);
        currentX_ = tokens[2];
        currentY_ = tokens[3];
        return true;
    }
    if (n == 5 && dialect_ == PathDialect::Illustrator && PathTokenIsAnyCase(op, "y")) {
        Append(tokens[0], tokens[1], 1);
        // Here the end point doubles as the second control point.
        Append(tokens[2], tokens[3], 1);
        Append(tokens[2], tokens[3], 1);
        currentX_ = tokens[2];
        currentY_ = tokens[3];
        return true;
    }
    return false;
}

void PathInterpreter::EmptyPath() {
    currentPath_->vertices.clear();
    pathOpen_ = false;
}

void PathInterpreter::FinishPath() {
    auto& path = *currentPath_;
    const bool enough = path.vertices.size() >= 2;
    if (pass_ == PathPass::Summary) {
        // The colour filter plays no part in the summary: paths of every colour are counted.
        if (enough && summary_) {
            path.SetBounds(kUnsetBound, kUnsetBound, kUnsetBound, kUnsetBound);
            path.enclosedArea = 0.0;
            path.Analyse(0.05);
            summary_->xmin = std::min(summary_->xmin, path.xMin);
            summary_->ymin = std::min(summary_->ymin, path.yMin);
            summary_->xmax = std::max(summary_->xmax, path.xMax);
            summary_->ymax = std::max(summary_->ymax, path.yMax);
            summary_->itemCount += 1;
        }
        EmptyPath();
        return;
    }
    // The colour in force at painting decides, not the one at the moveto, which is why colourKey
    // is written again below.
    if (enough && items_ && (filter_ == -1 || filter_ == currentColour_)) {
        path.Analyse(0.1);
        path.colourKey = currentColour_;
        // Every read path stays in memory until the import ends: no growth slack in it, and the
        // next one starts with room for as many vertices (documents repeat their shapes).
        const size_t size = path.vertices.size();
        if (path.vertices.capacity() > size) path.vertices.shrink_to_fit();
        items_->push_back(std::move(currentPath_));
        // The move left currentPath_ null, so a new list must be in place before the next
        // operator.
        currentPath_ = std::make_unique<GeoVertexListEntity>();
        currentPath_->vertices.reserve(size);
        pathOpen_ = false;
        return;
    }
    EmptyPath();
}

void PathInterpreter::CloseSubpath() {
    auto& vertices = currentPath_->vertices;
    if (!pathOpen_ || subpathStart_ >= vertices.size()) return;
    // Copies, not references, since the appends below may reallocate the list.
    Vertex start = vertices[subpathStart_];
    Vertex last = vertices.back();
    if (last.x == start.x && last.y == start.y) return;
    if (dialect_ == PathDialect::Illustrator) {
        last.kind = start.kind = 1;
        vertices.push_back(last);
        vertices.push_back(start);
    }
    // In the EPS form this one vertex, still with the moveto's kind 0, is the whole closing side.
    vertices.push_back(start);
    // The current point returns to the subpath's start, so that a following lineto or "v" curve
    // begins there.
    currentX_ = subpathX_;
    currentY_ = subpathY_;
}

void PathInterpreter::DiscardPath() { EmptyPath(); }

}  // namespace kestrix
