#include "app/technics/raster/ScanLineGenerator.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "app/shell/program/ProgramResources.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/planning/PlanningSupport.h"
#include "app/technics/records/OutputDataFile.h"
#include "commands/base/geometry/ContourQueries.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"
#include "shell/settings/NumberText.h"

namespace technics {

namespace {

constexpr double kOutlineTolerance = 0.01;
constexpr double kContainmentTolerance = 0.05;
constexpr double kClosingGap = 0.5;
constexpr double kScanOverhang = 2.0;  // the scan segment reaches past the bounds by this
constexpr int32_t kProgressEvery = 40;
constexpr int kCirclePoints = 37;  // 0 to 360 degrees in steps of 10
constexpr size_t kMaxBuckets = 1 << 22;
constexpr int32_t kMostLines = std::numeric_limits<int32_t>::max() - 1;
// About 700 MB of circles; a machine table holds some ten thousand at the usual pitch.
constexpr double kMostFillCircles = 1e6;
// The outline index holds at most about this many entries per outline (plus a few): tall
// outlines get coarser buckets instead of one entry per line they span. Small text spans some
// ten lines, and an entry for each took an eighth as much memory as the layer's records; a line
// that checks a few more spans costs less than those fresh pages.
constexpr double kIndexEntriesPerOutline = 4.0;
constexpr double kIndexSpareEntries = 4096.0;

// A line of one image comes in order already; checking that first spares the sort's buffer.
// Outlines come in the order they were drawn, which for text is mostly along the line: each
// adds its crossings a few places before the end, and moving them there is linear where a
// merge sort of a long line is not. A line that needs many moves (or holds a NaN, which orders
// nothing) is merge sorted; moving equal crossings never past each other keeps both stable, so
// the result is the same either way.
void SortByX(std::vector<ScanCrossing>& crossings) {
    const auto byX = [](const ScanCrossing& a, const ScanCrossing& b) { return a.x < b.x; };
    if (std::is_sorted(crossings.begin(), crossings.end(), byX)) return;
    const bool ordered =
        std::none_of(crossings.begin(), crossings.end(), [](const ScanCrossing& c) { return std::isnan(c.x); });
    size_t movesLeft = ordered ? 4 * crossings.size() + 64 : 0;
    for (size_t i = 1; i < crossings.size() && movesLeft > 0; ++i) {
        const ScanCrossing moving = crossings[i];
        size_t j = i;
        for (; j > 0 && crossings[j - 1].x > moving.x && movesLeft > 0; --j, --movesLeft)
            crossings[j] = crossings[j - 1];
        crossings[j] = moving;
    }
    if (movesLeft == 0) std::stable_sort(crossings.begin(), crossings.end(), byX);
}

// Merges A into B, each read as on-intervals between consecutive crossings: the union keeps a
// crossing of one list where the other list is off, the intersection where it is on.
void MergeCrossings(std::vector<ScanCrossing>& b, const std::vector<ScanCrossing>& a, bool unite) {
    struct Marked {
        double x;
        bool fromB;
    };
    std::vector<Marked> all;
    all.reserve(a.size() + b.size());
    for (const ScanCrossing& c : b) all.push_back({c.x, true});
    for (const ScanCrossing& c : a) all.push_back({c.x, false});
    std::stable_sort(all.begin(), all.end(), [](const Marked& l, const Marked& r) { return l.x < r.x; });
    b.clear();
    int32_t parityA = 0, parityB = 0;
    const int32_t wanted = unite ? 0 : 1;
    for (const Marked& m : all) {
        int32_t& own = m.fromB ? parityB : parityA;
        own = 1 - own;
        if ((m.fromB ? parityA : parityB) == wanted) b.push_back({m.x, 0.0});
    }
}

// An outline of at most this many edges is crossed edge by edge: buckets would cost it more
// memory than they spare time. A line meets the same crossings either way, since an edge that
// does not reach the line adds none.
constexpr uint32_t kUnbucketedEdges = 16;
constexpr std::array<uint32_t, kUnbucketedEdges> kFirstEdges = [] {
    std::array<uint32_t, kUnbucketedEdges> edges{};
    for (uint32_t i = 0; i < kUnbucketedEdges; ++i) edges[i] = i;
    return edges;
}();

}  // namespace

// The edges of a large outline bucketed by height, so that a line visits only the edges that can
// reach it.
struct ScanLineGenerator::EdgeBuckets {
    EdgeBuckets() = default;
    EdgeBuckets(std::span<const ge::Point2d> points, double ylow, double yhigh, double lineStep) : ylow(ylow) {
        const double range = yhigh - ylow;
        const size_t wanted = lineStep > 0.0 ? static_cast<size_t>(range / lineStep) + 1 : 1;
        count = std::clamp<size_t>(wanted, 1, std::min(kMaxBuckets, points.size() + 1));
        height = range > 0.0 ? range / static_cast<double>(count) : 1.0;
        starts.assign(count + 1, 0);
        ForEachEdgeBucket(points, [this](uint32_t, size_t k) { ++starts[k + 1]; });
        for (size_t k = 0; k < count; ++k) starts[k + 1] += starts[k];
        edges.resize(starts.back());
        std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
        ForEachEdgeBucket(points, [this, &fill](uint32_t edge, size_t k) { edges[fill[k]++] = edge; });
    }

    size_t Bucket(double y) const {
        const double k = std::floor((y - ylow) / height);
        return static_cast<size_t>(std::clamp(k, 0.0, static_cast<double>(count - 1)));
    }

    std::span<const uint32_t> EdgesAt(double y) const {
        const size_t k = Bucket(y);
        return std::span(edges).subspan(starts[k], starts[k + 1] - starts[k]);
    }

    template <class Visit>
    void ForEachEdgeBucket(std::span<const ge::Point2d> points, Visit&& visit) const {
        for (uint32_t i = 0; i + 1 < points.size(); ++i) {
            const size_t low = Bucket(std::min(points[i].y, points[i + 1].y));
            const size_t high = Bucket(std::max(points[i].y, points[i + 1].y));
            for (size_t k = low; k <= high; ++k) visit(i, k);
        }
    }

    double ylow = 0.0;
    size_t count = 1;
    double height = 1.0;
    std::vector<uint32_t> starts;  // bucket k holds edges[starts[k] .. starts[k + 1])
    std::vector<uint32_t> edges;
};

ScanLineGenerator::ScanLineGenerator() = default;
ScanLineGenerator::~ScanLineGenerator() = default;

void ScanLineGenerator::ShowMessageOnce(int text, unsigned icon, int32_t& shown) const {
    if (shown) return;
    shown = 1;
    MessageBox(QApplication::activeWindow(), QString::fromStdString(orvane::ProgramText(text)),
               QString::fromStdString(orvane::ProgramText(kOutputCaption)), MB_OK | icon);
}

void ScanLineGenerator::AddOutline(std::span<const ge::Point2d> points, kestrix::PointArray* copy) {
    const ge::Point2d first = points.front(), last = points.back();
    if (std::fabs(first.x - last.x) >= kClosingGap || std::fabs(first.y - last.y) >= kClosingGap) {
        ShowMessageOnce(kOutlineNotClosedText, MB_ICONWARNING, outlineMessageShown_);
        return;
    }
    // A point that is not a number leaves the outline without heights to be scanned at (and its
    // buckets without numbers); one beyond any drawing, with more lines than a run can count.
    if (!WithinLargestCoordinates(points)) {
        ShowMessageOnce(kDiscretisationErrorText, MB_ICONERROR, outOfReachMessageShown_);
        return;
    }
    Outline outline;
    if (first.x != last.x || first.y != last.y || copy) {
        // Closing changes the last point, which the item's own points must keep.
        kestrix::PointArray closed = copy ? std::move(*copy) : kestrix::PointArray(points.begin(), points.end());
        closed.back() = first;
        outline.made = static_cast<uint32_t>(madePoints_.size());
        madePoints_.push_back(std::move(closed));
        points = madePoints_.back();
    }
    outline.points = points;
    OutlineSpan span{first.y, first.y};
    for (const ge::Point2d& p : points) span.low = std::min(span.low, p.y), span.high = std::max(span.high, p.y);
    if (points.size() > kUnbucketedEdges + 1) {
        outline.buckets = static_cast<uint32_t>(edgeBuckets_.size());
        edgeBuckets_.emplace_back(points, span.low, span.high, step);
    }
    outlines_.push_back(outline);
    outlineSpans_.push_back(span);
}

void ScanLineGenerator::Load(std::span<kestrix::GeoEntity* const> items) {
    outlines_.clear();
    outlineSpans_.clear();
    madePoints_.clear();
    edgeBuckets_.clear();
    images_.clear();
    circles_.clear();
    circleBoxes_.clear();
    fillCirclesRefused_ = false;
    outlineMessageShown_ = 0;
    outOfReachMessageShown_ = 0;
    // At most one outline an item; an array that doubled its way there would touch twice the pages.
    outlines_.reserve(items.size());
    outlineSpans_.reserve(items.size());
    for (kestrix::GeoEntity* item : items) {
        if (item->itemKind == kestrix::kGeoImageItem) {
            images_.push_back({item, nullptr, false});
            continue;
        }
        if (item->itemKind != kestrix::kGeoCurveItem && item->itemKind != kestrix::kGeoVertexListItem) continue;
        // Read where it is: a layer of text holds hundreds of thousands of small outlines, and
        // copies of them were most of the fresh memory a large layer took before its records.
        if (const ge::Polyline2d* own = PolylineOfItem(*item); own && !own->points().empty()) {
            AddOutline(own->points(), nullptr);
            continue;
        }
        std::vector<kestrix::PointArray> pieces = PolylinePieces(*item, kOutlineTolerance);
        if (pieces.size() > 1) {
            int32_t notShownYet = 0;  // shown for every such item
            ShowMessageOnce(kDiscretisationErrorText, MB_ICONERROR, notShownYet);
        } else if (pieces.size() == 1 && !pieces.front().empty()) {
            AddOutline(pieces.front(), &pieces.front());
        } else if (pieces.empty()) {
            // An item that gives no points (a curve too long to discretise, an empty path) would
            // be left out without a word.
            ShowMessageOnce(kDiscretisationErrorText, MB_ICONERROR, outOfReachMessageShown_);
        }
    }
    xmin = ymin = 1e7;
    xmax = ymax = -1e7;
    for (const Outline& outline : outlines_) {
        for (const ge::Point2d& p : outline.points) xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    }
    for (const OutlineSpan& span : outlineSpans_) ymin = std::min(ymin, span.low), ymax = std::max(ymax, span.high);
    for (const Image& image : images_) {
        xmin = std::min(xmin, image.item->xMin), xmax = std::max(xmax, image.item->xMax);
        ymin = std::min(ymin, image.item->yMin), ymax = std::max(ymax, image.item->yMax);
    }
    IndexOutlines();
    if (fillCircles) BuildFillCircles();
}

void ScanLineGenerator::IndexOutlines() {
    outlineStarts_.clear();
    outlineIndex_.clear();
    if (outlines_.empty()) return;
    double low = outlineSpans_.front().low, high = outlineSpans_.front().high, spanSum = 0.0;
    for (const OutlineSpan& span : outlineSpans_) {
        low = std::min(low, span.low), high = std::max(high, span.high);
        spanSum += span.high - span.low;
    }
    // Every span is finite and within the largest coordinate: AddOutline refuses any other.
    const double range = high - low;
    // A bucket per line, unless the outlines are so tall that their entries would pass the limit:
    // an outline takes at most span / bucket height + 2 entries.
    const double count = static_cast<double>(outlines_.size());
    double buckets = step > 0.0 ? range / step + 1.0 : 1.0;
    if (spanSum > 0.0) {
        buckets = std::min(buckets, ((kIndexEntriesPerOutline - 2.0) * count + kIndexSpareEntries) * range / spanSum);
    }
    indexBuckets_ = range > 0.0 ? static_cast<size_t>(std::clamp(buckets, 1.0, static_cast<double>(kMaxBuckets))) : 1;
    indexBucketHeight_ = range > 0.0 ? range / static_cast<double>(indexBuckets_) : 1.0;
    indexLow_ = low;
    // A bucket's outlines in outline order: the line visits them as the plain walk would, and the
    // walk's check of each outline's range still decides. The bucket of a height only grows with
    // the height, so every outline that spans a line is in that line's bucket.
    outlineStarts_.assign(indexBuckets_ + 1, 0);
    for (const OutlineSpan& span : outlineSpans_) {
        for (size_t k = OutlineBucket(span.low), last = OutlineBucket(span.high); k <= last; ++k)
            ++outlineStarts_[k + 1];
    }
    for (size_t k = 0; k < indexBuckets_; ++k) outlineStarts_[k + 1] += outlineStarts_[k];
    outlineIndex_.resize(outlineStarts_.back());
    std::vector<uint32_t> fill(outlineStarts_.begin(), outlineStarts_.end() - 1);
    for (uint32_t i = 0; i < outlineSpans_.size(); ++i) {
        for (size_t k = OutlineBucket(outlineSpans_[i].low), last = OutlineBucket(outlineSpans_[i].high); k <= last;
             ++k)
            outlineIndex_[fill[k]++] = i;
    }
}

size_t ScanLineGenerator::OutlineBucket(double y) const {
    const double k = std::floor((y - indexLow_) / indexBucketHeight_);
    return static_cast<size_t>(std::clamp(k, 0.0, static_cast<double>(indexBuckets_ - 1)));
}

void ScanLineGenerator::BuildFillCircles() {
    const double radius = fillRadius;
    const double pitch = 2.0 * radius + fillSpace;
    if (!(pitch > 0.0)) return;
    // Counted first: a small pitch over a large layer asked for more circles than memory holds.
    const double rows = std::max((ymax + 2.0 * radius - ymin) / pitch + 1.0, 0.0);
    const double columns = std::max((xmax + 2.0 * radius - xmin) / pitch + 1.0, 0.0);
    if (!(rows * columns <= kMostFillCircles)) {
        fillCirclesRefused_ = true;
        return;
    }
    int32_t row = 0;
    for (double cy = ymin; ymax + 2.0 * radius > cy; cy += pitch, ++row) {
        const double shift = row % 2 == 1 ? fillSpace / 2.0 + radius : 0.0;
        for (double cx = xmin + shift; xmax + 2.0 * radius > cx; cx += pitch) {
            kestrix::PointArray circle;
            circle.reserve(kCirclePoints);
            for (int32_t k = 0; k < kCirclePoints; ++k) {
                const double angle = k * 10.0 * M_PI / 180.0;
                circle.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
            }
            circles_.push_back(std::move(circle));
            circleBoxes_.emplace_back(ge::Point2d(cx - radius, cy - radius), ge::Point2d(cx + radius, cy + radius));
        }
    }
}

double ScanLineGenerator::LineY(int32_t counter) const {
    const double offset = counter * step;
    return direction == 0 ? ymin + offset : ymax - offset;
}

void ScanLineGenerator::CrossImage(Image& image, double y, std::vector<ScanCrossing>& crossings) {
    if (image.failed) return;
    if (!image.file) {
        image.file = std::make_unique<ScanImage>();
        const ScanImageStatus status = image.file->Open(static_cast<kestrix::GeoImageEntity*>(image.item)->imageFile);
        if (status != ScanImageStatus::kReady) {
            image.failed = true;
            imageFailed_ = true;
            image.file.reset();
            ShowMessageOnce(status == ScanImageStatus::kUnsupportedBits ? kUnsupportedBitmapText : kUnreadableImageText,
                            MB_ICONERROR, imageMessageShown_);
            return;
        }
    }
    const kestrix::GeoEntity& item = *image.item;
    const int32_t height = image.file->Height();
    const double rowHeight = (item.yMax - item.yMin) / height;
    const int32_t r = direction == 0 ? shell::RoundToInt((y - item.yMin) / rowHeight)
                                     : height - shell::RoundToInt((item.yMax - y) / rowHeight) - 1;
    if (!image.file->AppendRowCrossings(r, item.xMin, item.xMax, greyMode != 0, crossings)) {
        // The file changed under the run (it was cut short): the layer fails as for a file that
        // could not be read at all.
        image.failed = true;
        imageFailed_ = true;
        image.file.reset();
        ShowMessageOnce(kUnreadableImageText, MB_ICONERROR, imageMessageShown_);
    }
}

void ScanLineGenerator::CrossLine(double y, std::vector<ScanCrossing>& crossings) {
    std::vector<double> xs;
    const auto cross = [&](uint32_t i) {
        const OutlineSpan& span = outlineSpans_[i];
        if (!(y >= span.low && y <= span.high)) return;
        const Outline& outline = outlines_[i];
        xs.clear();
        const std::span<const uint32_t> edges = outline.buckets == kNoIndex
                                                    ? std::span(kFirstEdges).first(outline.points.size() - 1)
                                                    : edgeBuckets_[outline.buckets].EdgesAt(y);
        IntersectScanLineWithEdges(outline.points, edges, xmin - kScanOverhang, xmax + kScanOverhang, y, xs);
        if (xs.size() % 2 == 1) xs.pop_back();
        for (const double x : xs) crossings.push_back({x, 0.0});
    };
    if (outlineStarts_.size() >= 2 && !std::isnan(y)) {
        const size_t bucket = OutlineBucket(y);
        for (uint32_t k = outlineStarts_[bucket]; k < outlineStarts_[bucket + 1]; ++k) cross(outlineIndex_[k]);
    } else {
        for (uint32_t i = 0; i < outlines_.size(); ++i) cross(i);
    }
    // Filled areas that touch on the line (side by side, or one above the other) burn as one.
    SortByX(crossings);
    CancelCoincidentCrossings(crossings, 0, [](const ScanCrossing& c) { return c.x; });
    for (Image& image : images_) {
        if (y >= image.item->yMin && y <= image.item->yMax) CrossImage(image, y, crossings);
    }
    if (crossings.size() == 1) crossings.clear();
    SortByX(crossings);
}

bool ScanLineGenerator::NextLine(std::vector<ScanCrossing>& crossings) {
    crossings.clear();
    while (true) {
        const double y = LineY(lineCounter_);
        if (expand == 0 || expandScale == 0.0) {
            CrossLine(y, crossings);
        } else {
            const double d = std::fabs(expandScale * step * 0.01);
            std::vector<ScanCrossing> below, above;
            CrossLine(y - d, below);
            CrossLine(y, crossings);
            CrossLine(y + d, above);
            MergeCrossings(crossings, below, expandScale > 0.0);
            MergeCrossings(crossings, above, expandScale > 0.0);
            for (ScanCrossing& c : crossings) c.value = y;
        }
        if (!crossings.empty()) return true;
        if (imageFailed_ || (direction == 0 ? y > ymax : y < ymin)) return false;
        ++lineCounter_;
    }
}

void ScanLineGenerator::FilterFillCircles(const std::vector<ScanCrossing>& crossings,
                                          std::vector<ScanCrossing>& filtered) const {
    filtered.clear();
    if (!fillCircles) {
        filtered = crossings;
        return;
    }
    const double y = LineY(lineCounter_);
    std::vector<double> collection, cut;
    for (size_t pair = 0; pair + 1 < crossings.size(); pair += 2) {
        const double xa = crossings[pair].x, xb = crossings[pair + 1].x;
        bool keepStart = true, keepEnd = true;
        collection.clear();
        for (size_t k = 0; k < circles_.size(); ++k) {
            const ge::BoundBlock2d& box = circleBoxes_[k];
            const ge::Point2d low = box.minPoint(), high = box.maxPoint();
            if (y < low.y || y > high.y || xb < low.x || xa > high.x) continue;
            cut.clear();
            IntersectScanLineWithPolyline(circles_[k], xa, xb, y, cut);
            const ge::Point2d centre((low.x + high.x) / 2.0, (low.y + high.y) / 2.0);
            const double r = (high.x - low.x) / 2.0;
            const bool startInside = std::hypot(xa - centre.x, y - centre.y) < r;
            const bool endInside = std::hypot(xb - centre.x, y - centre.y) < r;
            const bool odd = cut.size() % 2 == 1;
            if (fillType != 0) {
                if (odd && !startInside) {
                    for (const double x : cut) filtered.push_back({x, 0.0});
                    filtered.push_back({xb, 0.0});
                } else if (odd) {
                    filtered.push_back({xa, 0.0});
                    for (const double x : cut) filtered.push_back({x, 0.0});
                } else if (!cut.empty()) {
                    for (const double x : cut) filtered.push_back({x, 0.0});
                } else if (startInside && endInside) {
                    filtered.push_back({xa, 0.0});
                    filtered.push_back({xb, 0.0});
                }
                continue;
            }
            if (cut.empty() && startInside && endInside) break;
            if (odd) (startInside ? keepStart : keepEnd) = false;
            collection.insert(collection.end(), cut.begin(), cut.end());
        }
        if (fillType != 0) continue;
        if (keepStart) filtered.push_back({xa, 0.0});
        for (const double x : collection) filtered.push_back({x, 0.0});
        if (keepEnd) filtered.push_back({xb, 0.0});
    }
}

int ScanLineGenerator::Run(ScanLineList& output) {
    return Run([&output](double y, std::span<const ScanCrossing> crossings) {
        std::vector<ge::Point3d> points;
        points.reserve(crossings.size());
        for (const ScanCrossing& c : crossings) points.emplace_back(c.x, y, c.value);
        output.push_back(std::make_unique<ge::Polyline3d>(std::move(points)));
    });
}

int ScanLineGenerator::Run(const ScanLineSink& take) {
    lineCounter_ = 0;
    imageMessageShown_ = 0;
    imageFailed_ = false;
    for (Image& image : images_) image = {image.item, nullptr, false};
    // Each line has its number: a step that is not positive, or one that gives the layer more
    // lines than a number holds, would scan without end. Fill circles too many to make are
    // refused the same way.
    const bool anything = !outlines_.empty() || !images_.empty();
    if ((anything && !(step > 0.0 && (ymax - ymin) / step < static_cast<double>(kMostLines))) || fillCirclesRefused_) {
        int32_t notShownYet = 0;
        ShowMessageOnce(kParameterErrorText, MB_ICONERROR, notShownYet);
        return 0;
    }
    std::unique_ptr<shell::CProcessingDlg> progress;
    if (::g_ResourceManager) {
        progress = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
        if (progress->Create()) progress->show();
    }
    // The copies and edge buckets of the outlines the lines have passed go as the run moves on,
    // so that the blocks made of the lines take their memory instead of fresh pages. An outline
    // goes once every height a later line asks (its own, and with the expansion the ones below
    // and above it) lies beyond its span: heights only move one way, so a line's lowest such
    // height (highest, scanning down) bounds all later ones. Only the index reaches the outlines
    // then, and it reads an outline only at a height within its span. Outlines read in place
    // have nothing to let go, and sparing their sort spares a large layer a few per cent.
    std::vector<uint32_t> byEnd;
    if (outlineStarts_.size() >= 2 && step > 0.0 && (!madePoints_.empty() || !edgeBuckets_.empty())) {
        byEnd.resize(outlineSpans_.size());
        std::iota(byEnd.begin(), byEnd.end(), uint32_t{0});
        std::sort(byEnd.begin(), byEnd.end(), [&](uint32_t a, uint32_t b) {
            return direction == 0 ? outlineSpans_[a].high < outlineSpans_[b].high
                                  : outlineSpans_[a].low > outlineSpans_[b].low;
        });
    }
    const double spread = expand == 0 || expandScale == 0.0 ? 0.0 : std::fabs(expandScale * step * 0.01);
    size_t passed = 0;
    const auto letPassedOutlinesGo = [&] {
        const double y = LineY(lineCounter_);
        const double reach = direction == 0 ? y - spread : y + spread;
        for (; passed < byEnd.size(); ++passed) {
            const OutlineSpan& span = outlineSpans_[byEnd[passed]];
            if (direction == 0 ? !(span.high < reach) : !(span.low > reach)) break;
            const Outline& outline = outlines_[byEnd[passed]];
            if (outline.made != kNoIndex) madePoints_[outline.made] = kestrix::PointArray();
            if (outline.buckets != kNoIndex) edgeBuckets_[outline.buckets] = EdgeBuckets();
        }
    };
    std::vector<ScanCrossing> crossings, filtered;
    bool cancelled = false;
    while (true) {
        if (progress && lineCounter_ % kProgressEvery == 0) {
            progress->m_text = shell::MakeProgressText(orvane::ProgramText(kCalculatingText), lineCounter_);
            progress->Pump();
        }
        if (!NextLine(crossings)) break;
        FilterFillCircles(crossings, filtered);
        if (!filtered.empty()) take(LineY(lineCounter_), filtered);
        ++lineCounter_;
        letPassedOutlinesGo();
        if (imageFailed_) break;
        if (progress && progress->m_cancel) {
            cancelled = true;
            break;
        }
    }
    progress.reset();
    // The outlines and their index go with their memory: the layer's records are made after the run.
    outlines_ = {};
    madePoints_ = {};
    edgeBuckets_ = {};
    outlineStarts_ = {};
    outlineIndex_ = {};
    outlineSpans_ = {};
    for (Image& image : images_) image.file.reset();
    return cancelled || imageFailed_ ? 0 : 1;
}

int16_t PointInEntityOutline(kestrix::GeoEntity& item, double x, double y) {
    const std::vector<kestrix::PointArray> pieces = PolylinePieces(item, kContainmentTolerance);
    if (pieces.size() != 1) return -1;
    return kestrix::PointInPolygonTest(ge::Polyline2d(pieces.front()), x, y) == 1 ? 1 : 0;
}

}  // namespace technics
