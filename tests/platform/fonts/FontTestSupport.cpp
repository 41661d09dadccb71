/*
 * Gets reference data about fonts from a Python script and brings both that data and the native
 * outlines into one form, lists of tagged points, so that tests can compare them. A request goes
 * through RunOracle, which builds a quoted shell command, captures its output and passes the text
 * to ParseOracle. The parser works line by line and keeps the current glyph and contour between
 * lines, so a glyph line has to come before its pen operations, and a close line after them.
 * Flatten makes the matching lists from native contours, and LoopDifference compares two of them.
 */
#include "tests/platform/fonts/FontTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

#include "platform/fonts/FontCatalog.h"

namespace fonts_test {
namespace {

const char* kPython = "/usr/bin/python3";

// Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct CommandResult {
    // Stays -1 when the command could not be started, so that case does not look like success.
    int status = -1;
    std::string output;
};

CommandResult Run(const std::string& command) {
    CommandResult result;
    // Error output is joined to normal output, so a failing script's message ends up in the test's
    // failure text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), count);
    // This is the wait status, not the plain exit code; callers compare it with zero only.
    result.status = pclose(pipe);
    return result;
}

std::string OracleCommand(const std::vector<std::string>& arguments) {
    std::string command =
        std::string(kPython) + " " + ShellQuote(std::string(FONTS_TEST_SOURCE_DIR) + "/font_oracle.py");
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    return command;
}

// Pen operations to points: move, line and curve ends on the curve, their controls off it.
void AddPenOperation(TaggedContour& contour, const std::string& word, std::istringstream& fields) {
    // Read as text first, because the last field may be the word none instead of a number.
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    std::vector<TaggedPoint> points;
    // Takes the values in pairs and leaves out an odd one at the end. From "5 8 10 8 none" come
    // two points, and the word is never passed to stod.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
        points.push_back({std::stod(values[i]), std::stod(values[i + 1]), false});
    // A trailing none marks a contour without any on-curve point, so even its last point stays a
    // control.
    const bool endsOnCurve = values.empty() || values.back() != "none";
    if (endsOnCurve && !points.empty()) points.back().onCurve = true;
    // A new contour begins, so whatever an unclosed one left behind is dropped.
    if (word == "move") contour.clear();
    contour.insert(contour.end(), points.begin(), points.end());
}

void CloseContour(OracleGlyph& glyph, TaggedContour& contour) {
    // A curve that returns to the start repeats that point. It is dropped because Flatten leaves
    // it out as well, and the point counts would differ otherwise. A contour of a single point is
    // kept.
    const bool repeatsStart = contour.size() > 1 && contour.back().x == contour.front().x &&
                              contour.back().y == contour.front().y && contour.back().onCurve;
    if (repeatsStart) contour.pop_back();
    glyph.contours.push_back(contour);
    contour.clear();
}

OracleFont ParseOracle(const std::string& output) {
    OracleFont font;
    std::istringstream lines(output);
    OracleGlyph* glyph = nullptr;
    TaggedContour contour;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "font") {
            fields >> font.unitsPerEm >> font.winAscent >> font.winDescent >> font.averageWidth >> font.lineAscent >>
                font.lineDescent >> font.lineGap >> font.maxAdvance;
        } else if (word == "glyph") {
            std::uint32_t codepoint = 0;
            std::string advance;
            fields >> codepoint >> advance;
            // The pointer stays valid while more glyphs are added, because a map does not move its
            // elements. The entry is made for missing characters too, so tests can look them up
            // with at.
            glyph = &font.glyphs[codepoint];
            glyph->missing = advance == "missing";
            if (glyph->missing) continue;
            glyph->advance = std::stod(advance);
            std::string first;
            fields >> first;
            // This field is either the word empty or xMin. For a blank glyph the bounds stay
            // unset, which differs from a box of zeros.
            if (first != "empty") {
                OracleBounds bounds{std::stod(first), 0, 0, 0};
                fields >> bounds.yMin >> bounds.xMax >> bounds.yMax;
                glyph->bounds = bounds;
            }
        } else if (word == "close" && glyph) {
            CloseContour(*glyph, contour);
        } else if (glyph) {
            // Any other word counts as a pen operation. Before the first glyph line there is
            // nothing to add to, and such lines are skipped.
            AddPenOperation(contour, word, fields);
        }
    }
    return font;
}

OracleFont RunOracle(const std::vector<std::string>& arguments) {
    const CommandResult result = Run(OracleCommand(arguments));
    // Does not stop the test: the output is still parsed, and the caller gets whatever could be
    // read from it.
    EXPECT_EQ(result.status, 0) << result.output;
    return ParseOracle(result.output);
}

}  // namespace

bool HasFontTools() {
    // The command runs once per process and the answer is kept, so asking in every SetUp costs
    // nothing.
    static const bool available = Run(std::string(kPython) + " -c 'import fontTools'").status == 0;
    return available;
}

OracleFont ReadWithFontTools(const std::filesystem::path& font, const std::u32string& characters) {
    std::vector<std::string> arguments{"glyphs", font.string()};
    // Written in decimal, U'O' as 79, which is also how the parser reads code points back.
    for (char32_t c : characters) arguments.push_back(std::to_string(static_cast<std::uint32_t>(c)));
    return RunOracle(arguments);
}

OracleFont WriteCubicTestFont(const std::filesystem::path& path, const std::string& family) {
    return RunOracle({"cubicfont", path.string(), family});
}

// Returns an empty path when the font is not installed, which callers have to check before opening
// it.
std::filesystem::path DejaVuSansFile() {
    const auto font = fonts::FontCatalog::System()->FindFontFile("DejaVu Sans");
    return font ? font->file : std::filesystem::path();
}

TaggedContour Flatten(const fonts::NativeContour& contour) {
    const auto point = [](const fonts::FixedPoint& p, bool onCurve) {
        return TaggedPoint{fonts::DoubleFromFixed(p.x), fonts::DoubleFromFixed(p.y), onCurve};
    };
    TaggedContour out{point(contour.start, true)};
    for (const fonts::NativeCurve& curve : contour.curves) {
        for (std::size_t i = 0; i < curve.points.size(); ++i) {
            bool onCurve = true;
            // Of a quadratic spline only the last point is on the curve; the on-curve points
            // between its controls are implied and not listed. Cubic points come in threes, so
            // indexes 2, 5, 8 and so on are on the curve.
            if (curve.type == fonts::CurveType::QuadraticSpline) onCurve = i + 1 == curve.points.size();
            if (curve.type == fonts::CurveType::CubicSpline) onCurve = i % 3 == 2;
            out.push_back(point(curve.points[i], onCurve));
        }
    }
    if (out.size() > 1 && out.back().x == out.front().x && out.back().y == out.front().y) out.pop_back();
    return out;
}

std::vector<TaggedContour> Flatten(const std::vector<fonts::NativeContour>& contours) {
    std::vector<TaggedContour> out;
    for (const auto& contour : contours) out.push_back(Flatten(contour));
    return out;
}

TaggedContour Scaled(const TaggedContour& contour, double scale) {
    TaggedContour out = contour;
    for (TaggedPoint& point : out) {
        point.x *= scale;
        point.y *= scale;
    }
    return out;
}

TaggedContour SegmentEnds(const TaggedContour& contour) {
    TaggedContour ends;
    // The contour is taken as closed, so the last point's neighbour is the first. Four controls
    // (0, 10), (10, 10), (10, 0), (0, 0) without on-curve points give the ends (5, 10), (10, 5),
    // (5, 0) and (0, 5).
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const auto& p = contour[i];
        const auto& next = contour[(i + 1) % contour.size()];
        if (p.onCurve) ends.push_back(p);
        if (!p.onCurve && !next.onCurve) ends.push_back({(p.x + next.x) / 2, (p.y + next.y) / 2, true});
    }
    return ends;
}

std::optional<std::string> LoopDifference(const TaggedContour& a, const TaggedContour& b, double tolerance) {
    if (a.size() != b.size())
        return "point counts differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    const auto same = [tolerance](const TaggedPoint& p, const TaggedPoint& q) {
        return p.onCurve == q.onCurve && std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance;
    };
    // Tries each point of b as the partner of a's first. With a = P, Q, R and b = R, P, Q, shift 1
    // matches. Only the starting point may differ: a loop running the other way is not accepted.
    for (std::size_t shift = 0; shift < b.size(); ++shift) {
        bool all = true;
        for (std::size_t i = 0; i < a.size() && all; ++i) all = same(a[i], b[(i + shift) % b.size()]);
        if (all) return std::nullopt;
    }
    std::ostringstream message;
    message << "no rotation matches; first points (" << a.front().x << ", " << a.front().y << ") and (" << b.front().x
            << ", " << b.front().y << ")";
    return message.str();
}

}  // namespace fonts_test
