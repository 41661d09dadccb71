/*
 * Reduces the geometry of an encoded set to values a test can compare, and gets reference symbols
 * from outside tools. Each member is first turned into a contour of points, with curves sampled.
 * BarsOf and GlyphBoundsOf take bounds from those contours, while Render fills them all into one
 * picture, from which ModulesAt reads a module string at a chosen height. ZintRows produces
 * strings of the same form from the tool's dump, with trailing light modules cut the same way.
 * SymbologyOpener gives the tests a symbology's protected build step and the fields it leaves
 * behind.
 */
#include "tests/extensions/barcode/BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "platform/image/ImageFile.h"
#include "tests/support/RunCommand.h"

namespace barcode_test {

void ExpectRectNear(const BarRect& actual, const BarRect& expected, double tol) {
    EXPECT_NEAR(actual.x0, expected.x0, tol);
    EXPECT_NEAR(actual.y0, expected.y0, tol);
    EXPECT_NEAR(actual.x1, expected.x1, tol);
    EXPECT_NEAR(actual.y1, expected.y1, tol);
}

// The bound hands out both x values before the y values, which is not the field order of BarRect.
// A null bound leaves the rectangle as it was default constructed.
BarRect RectOf(IUxGeBound2d* bound) {
    BarRect r;
    if (bound) bound->get(&r.x0, &r.x1, &r.y0, &r.y1);
    return r;
}

// A failing GetBound is recorded but does not stop the test. The bound then goes to RectOf, which
// copes with null.
BarRect BoundOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(entity->GetBound(bound.Put()), S_OK);
    return RectOf(bound.Get());
}
namespace {

constexpr int kPixelsPerModule = 4;
constexpr int kMarginModules = 10;

struct Point {
    double x;
    double y;
};
using Contour = std::vector<Point>;

// Callers use the result as a type test: it is null when the member does not offer the interface
// I.
template <class I>
com::ComPtr<I> MemberAs(ISet* set, LONG i) {
    com::ComPtr<IUnknown> object;
    set->GetAt(i, object.Put());
    return object.template As<I>();
}

LONG CountOf(ISet* set) {
    LONG count = 0;
    set->get_Count(&count);
    return count;
}

Point PointOf(IUxGePoint2d* p) {
    Point r{};
    p->get(&r.x, &r.y);
    return r;
}

// The points are taken as stored and no closing edge is added, so a contour is closed only if its
// last point repeats its first.
Contour PolylineContour(IUxGePolyline2d* polyline) {
    LONG n = 0;
    polyline->numFitPoints(&n);
    Contour c;
    for (LONG i = 0; i < n; ++i) {
        com::ComPtr<IUxGePoint2d> p;
        polyline->fitPointAt(i, p.Put());
        c.push_back(PointOf(p.Get()));
    }
    return c;
}

// A cubic chain sampled at 16 points per segment.
Contour BezierContour(IUxGeBezier* bezier) {
    // Neighbouring segments share an end point, so a chain of k segments has 3k + 1 control
    // points.
    LONG n = 0;
    bezier->GetCount(&n);
    std::vector<Point> control;
    for (LONG i = 0; i < n; ++i) {
        com::ComPtr<IUxGePoint2d> p;
        bezier->GetPoint(i, p.Put());
        control.push_back(PointOf(p.Get()));
    }
    Contour c;
    if (control.empty()) return c;
    c.push_back(control[0]);
    // With 7 control points the segments start at 0 and 3. Points left over that do not complete a
    // segment are ignored.
    for (std::size_t s = 0; s + 3 < control.size(); s += 3) {
        // Sampling starts at k = 1 because the segment's first point is already in the contour. At
        // k = 16, t is exactly 1 and u exactly 0, so segments join without a gap.
        for (int k = 1; k <= 16; ++k) {
            const double t = k / 16.0, u = 1 - t;
            const auto& p0 = control[s];
            const auto& p1 = control[s + 1];
            const auto& p2 = control[s + 2];
            const auto& p3 = control[s + 3];
            c.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                         u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
        }
    }
    return c;
}

// A member of another kind fails the test but not the loop, so the remaining contours are still
// returned.
std::vector<Contour> ContoursOf(ISet* set) {
    std::vector<Contour> contours;
    for (LONG i = 0; i < CountOf(set); ++i) {
        if (auto polyline = MemberAs<IUxGePolyline2d>(set, i))
            contours.push_back(PolylineContour(polyline.Get()));
        else if (auto bezier = MemberAs<IUxGeBezier>(set, i))
            contours.push_back(BezierContour(bezier.Get()));
        else
            ADD_FAILURE() << "a member of the set is neither a polyline nor a Bezier chain";
    }
    return contours;
}

// The contour must not be empty, since its first point seeds the rectangle; callers check this.
// For curves these are the bounds of the sampled points, so a true extreme between two samples can
// lie slightly outside.
BarRect BoundsOf(const Contour& c) {
    BarRect r{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Point& p : c) {
        r.x0 = std::min(r.x0, p.x);
        r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x);
        r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

}  // namespace

std::vector<BarRect> BarsOf(ISet* set) {
    std::vector<BarRect> bars;
    for (LONG i = 0; i < CountOf(set); ++i)
        if (auto polyline = MemberAs<IUxGePolyline2d>(set, i)) {
            const Contour c = PolylineContour(polyline.Get());
            // Four corners and the repeated first one. The checks are not fatal, so a malformed
            // outline is reported and its bounds are still returned.
            EXPECT_EQ(c.size(), 5u);
            if (!c.empty()) {
                EXPECT_EQ(c.front().x, c.back().x);
                EXPECT_EQ(c.front().y, c.back().y);
                bars.push_back(BoundsOf(c));
            }
        }
    return bars;
}

// Counts whatever is no polyline, so a member of an unexpected kind is counted too, while
// GlyphBoundsOf looks at Bezier chains only.
std::size_t GlyphCurveCount(ISet* set) {
    std::size_t n = 0;
    for (LONG i = 0; i < CountOf(set); ++i)
        if (!MemberAs<IUxGePolyline2d>(set, i)) ++n;
    return n;
}

std::optional<BarRect> GlyphBoundsOf(ISet* set) {
    // Starting from no rectangle, rather than a zero one, keeps the origin out of the union when
    // the glyphs lie away from it.
    std::optional<BarRect> total;
    for (LONG i = 0; i < CountOf(set); ++i) {
        auto bezier = MemberAs<IUxGeBezier>(set, i);
        if (!bezier) continue;
        const Contour c = BezierContour(bezier.Get());
        if (c.empty()) continue;
        const BarRect r = BoundsOf(c);
        total = total ? BarRect{std::min(total->x0, r.x0), std::min(total->y0, r.y0), std::max(total->x1, r.x1),
                                std::max(total->y1, r.y1)}
                      : r;
    }
    return total;
}

// Encode hands out a reference that the caller owns; Adopt takes it over without adding another.
// When Encode refuses, the test goes on and the returned pointer may be null.
com::ComPtr<ISet> EncodeOrFail(marrowby::CLinearBarcode& symbology, const std::string& text) {
    ISet* out = nullptr;
    EXPECT_EQ(symbology.Encode(text, &out), 1) << "text \"" << text << "\"";
    return com::ComPtr<ISet>::Adopt(out);
}

Rendering Render(ISet* set, double w) {
    const std::vector<Contour> contours = ContoursOf(set);
    // The extent starts at the origin, so x = 0 is inside the picture even when the first bar
    // begins further right. ModulesAt counts modules from there.
    BarRect extent{0.0, 0.0, 0.0, 0.0};
    for (const Contour& c : contours) {
        if (c.empty()) continue;
        const BarRect r = BoundsOf(c);
        extent = {std::min(extent.x0, r.x0), std::min(extent.y0, r.y0), std::max(extent.x1, r.x1),
                  std::max(extent.y1, r.y1)};
    }
    Rendering out;
    out.moduleWidth = w;
    // Drawing y grows upwards and picture rows grow downwards, so the picture is anchored at its
    // upper left corner.
    out.left = extent.x0 - kMarginModules * w;
    out.top = extent.y1 + kMarginModules * w;
    const double scale = kPixelsPerModule / w;
    // Rounding up keeps a partly covered last pixel. With w = 0.5 the scale is 8, so a drawing 10
    // wide takes 80 pixels plus 80 for the two margins, 160 in all.
    const auto width =
        static_cast<std::int32_t>(std::ceil((extent.x1 - extent.x0) * scale)) + 2 * kMarginModules * kPixelsPerModule;
    const auto height =
        static_cast<std::int32_t>(std::ceil((extent.y1 - extent.y0) * scale)) + 2 * kMarginModules * kPixelsPerModule;
    auto picture = image::Image::Create(width, height, 8);
    EXPECT_TRUE(picture);
    out.picture = std::move(*picture);
    // Even-odd scanline fill through the pixel centres, every contour of the set together. A
    // large matrix has thousands of edges and rows: each row looks only at the edges listed for
    // the rows near it, and each span finds its first pixel by arithmetic; the exact tests below
    // decide every pixel, so the picture is the one that testing every edge and pixel gives.
    const auto rowNear = [&](double y) {
        // The inverse of the pixel centre formula used for y below. Clamping comes before the cast
        // so that a far away y cannot leave the integer's range.
        const double row = std::floor((out.top - y) * scale - 0.5);
        return static_cast<std::int64_t>(std::clamp(row, -2.0, static_cast<double>(height) + 2));
    };
    // The lists hold pointers into contours, which must stay unchanged until the picture is
    // filled.
    std::vector<std::vector<std::pair<const Point*, const Point*>>> edgesNear(static_cast<std::size_t>(height));
    for (const Contour& c : contours)
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
            const Point& a = c[i];
            const Point& b = c[i + 1];
            if (a.y == b.y) continue;  // crosses no row
            // The row estimate means nothing for an infinite or NaN end, so such an edge is listed
            // for every row and left to the exact test.
            const bool finite = std::isfinite(a.y) && std::isfinite(b.y);
            // The larger y gives the smaller row number. One row more above and two below absorb
            // rounding in the estimate.
            const std::int64_t first = finite ? std::max<std::int64_t>(rowNear(std::max(a.y, b.y)) - 1, 0) : 0;
            const std::int64_t last =
                finite ? std::min<std::int64_t>(rowNear(std::min(a.y, b.y)) + 2, height - 1) : height - 1;
            for (std::int64_t row = first; row <= last; ++row)
                edgesNear[static_cast<std::size_t>(row)].emplace_back(&a, &b);
        }
    const auto centre = [&](std::int32_t col) { return out.left + (col + 0.5) / scale; };
    for (std::int32_t row = 0; row < height; ++row) {
        const double y = out.top - (row + 0.5) / scale;
        std::vector<double> crossings;
        for (const auto& [a, b] : edgesNear[static_cast<std::size_t>(row)]) {
            // A point exactly on the scanline counts as below it. A corner that the outline passes
            // through therefore gives one crossing, not two, and a closed contour crosses each row
            // an even number of times.
            if ((a->y <= y) == (b->y <= y)) continue;
            // The division is defined because the two ends lie on different sides of y.
            crossings.push_back(a->x + (y - a->y) * (b->x - a->x) / (b->y - a->y));
        }
        std::sort(crossings.begin(), crossings.end());
        std::uint8_t* line = out.picture.row(row);
        std::fill(line, line + width, 255);
        // Pixels are dark between crossings 0 and 1, light between 1 and 2, dark between 2 and 3,
        // which leaves the holes of glyphs light.
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Begins one pixel before the estimate; the two loops below then move to the first
            // centre at or right of the crossing.
            const double guess = std::floor((crossings[k] - out.left) * scale - 0.5) - 1;
            if (std::isnan(guess)) continue;  // no pixel centre lies beyond a missing crossing
            auto col = static_cast<std::int32_t>(std::clamp(guess, 0.0, static_cast<double>(width)));
            while (col > 0 && centre(col - 1) >= crossings[k]) --col;
            while (col < width && centre(col) < crossings[k]) ++col;
            for (; col < width && centre(col) < crossings[k + 1]; ++col) line[col] = 0;
        }
    }
    return out;
}

// The height y must lie inside the picture, since the row is not checked.
std::string ModulesAt(const Rendering& r, double y) {
    const double scale = kPixelsPerModule / r.moduleWidth;
    const auto row = static_cast<std::int32_t>((r.top - y) * scale);
    std::string modules;
    for (int a = 1;; ++a) {
        // Module a covers a·w to (a + 1)·w, and its middle is sampled. With the left edge at -10w,
        // module 1 takes pixels 44 to 47 and is read at column 46.
        const auto col = static_cast<std::int32_t>(((a + 0.5) * r.moduleWidth - r.left) * scale);
        if (col >= r.picture.width()) break;
        modules += r.picture.row(row)[col] < 128 ? '1' : '0';
    }
    return TrimLight(modules);
}

void SavePng(const Rendering& rendering, const std::filesystem::path& file) {
    EXPECT_TRUE(image::SaveImage(rendering.picture, file, image::ImageFormat::Png));
}

std::string TrimLight(std::string modules) {
    // Leading light modules stay: "0110100" becomes "01101". A string without a dark module
    // becomes empty.
    const auto last = modules.find_last_not_of('0');
    modules.resize(last == std::string::npos ? 0 : last + 1);
    return modules;
}

// The arguments reach the shell as they are, so text with special characters must pass through
// ShellQuoted first. The tool's error output is discarded.
std::optional<std::string> RunTool(const std::string& tool, const std::string& package, const std::string& arguments) {
    if (!testing_support::RunCommand("command -v " + tool + " >/dev/null 2>&1")) {
        ADD_FAILURE() << tool << " is missing: install the Debian package " << package;
        return std::nullopt;
    }
    return testing_support::RunCommand(tool + " " + arguments + " 2>/dev/null");
}

std::vector<std::string> ZintRows(const std::string& options, const std::string& data) {
    const auto dump = RunTool("zint", "zint", "--dump " + options + " -d " + ShellQuoted(data));
    std::vector<std::string> rows;
    if (!dump) return rows;
    std::string row;
    for (char c : *dump) {
        if (c == '\n') {
            rows.push_back(TrimLight(row));
            row.clear();
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            const int v = std::stoi(std::string(1, c), nullptr, 16);
            // Each hex digit stands for four modules, highest bit first, so A gives 1010. Spaces
            // between digits are skipped, and fill bits at the end of a row fall to TrimLight.
            for (int bit = 3; bit >= 0; --bit) row += (v >> bit) & 1 ? '1' : '0';
        }
    }
    // Keeps a last row that does not end in a line break.
    if (!row.empty()) rows.push_back(TrimLight(row));
    return rows;
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Inside single quotes only the apostrophe is special: it closes the quotes, adds an escaped
    // one and opens them again, so it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace barcode_test

#include "extensions/text/DefaultProfile.h"
#include "tests/extensions/barcode/SymbologyProbe.h"

namespace barcode_test {

// Symbologies read their settings at construction, so call this before creating the one under
// test.
void WriteBarCodeSetting(const char* key, const char* value) {
    marrowby::DefaultProfile profile;
    profile.ProfileInit();
    profile.ProfileWriteString("BarCode", key, value);
    profile.ProfileFree();
}

}  // namespace barcode_test

namespace marrowby {

// Reaches the protected steps of any symbology through pointers to members named in a class
// derived from the base.
class SymbologyOpener : public CLinearBarcode {
public:
    // A member pointer named through the derived class still has the base's type, so it applies to
    // any CLinearBarcode without a cast. The data limits are read after BuildSymbol has run, so
    // they belong to this text.
    static std::optional<barcode_test::BuiltSymbol> Build(CLinearBarcode& s, const std::string& text) {
        const auto build = &SymbologyOpener::BuildSymbol;
        const auto symbol = (s.*build)(text);
        if (!symbol) return std::nullopt;
        return barcode_test::BuiltSymbol{symbol->modules, symbol->line, s.*(&SymbologyOpener::m_dataStart),
                                         s.*(&SymbologyOpener::m_dataEnd)};
    }
    static std::int32_t Center(CLinearBarcode& s) { return s.*(&SymbologyOpener::m_center); }
};

}  // namespace marrowby

namespace barcode_test {

std::optional<BuiltSymbol> Build(marrowby::CLinearBarcode& symbology, const std::string& text) {
    return marrowby::SymbologyOpener::Build(symbology, text);
}

std::int32_t CenterOf(marrowby::CLinearBarcode& symbology) { return marrowby::SymbologyOpener::Center(symbology); }

}  // namespace barcode_test
