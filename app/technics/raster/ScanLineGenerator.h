#pragma once
// Turns the geometry of one engrave layer into horizontal scan lines. Curve and vertex-list
// items become closed outlines, image items name 1-bit or 24-bit .bmp files. Each line that has
// anything to engrave becomes one 3-D polyline whose points are its crossings in ascending x as
// (x, line y, value); consecutive crossings bound the stretches the laser engraves. A line burns
// what the outlines hold just above it (IntersectScanLineWithEdges): a rectangle h high takes
// h / step lines, and filled areas that touch burn as one.
//
// Use: construct, set the public options, Load the layer's items once, Run once. A polyline
// item's points are read where they are, so the items must stay as they are until the run ends.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "app/technics/raster/ScanImage.h"
#include "app/technics/records/LayerMemory.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/Polyline3d.h"

namespace technics {

using ScanLineList = std::vector<std::unique_ptr<ge::Polyline3d>>;
// Takes one line as it is made: its height and its crossings in ascending x (x, value). The
// crossings are the generator's and change with the next line.
using ScanLineSink = std::function<void(double y, std::span<const ScanCrossing> crossings)>;

// Message numbers of the scan-line generator.
inline constexpr int kOutlineNotClosedText = 61462;
inline constexpr int kUnsupportedBitmapText = 119;
inline constexpr int kUnreadableImageText = 61467;
inline constexpr int kDiscretisationErrorText = 61468;

class ScanLineGenerator {
public:
    ScanLineGenerator();
    virtual ~ScanLineGenerator();
    ScanLineGenerator(const ScanLineGenerator&) = delete;
    ScanLineGenerator& operator=(const ScanLineGenerator&) = delete;

    // Builds the outlines, collects the images, the bounds and the fill circles. An outline whose
    // ends are 0.5 or more apart is dropped with one warning per load; one with a point that is
    // not a number or lies beyond any drawing, and an item that gives no points, with one error
    // per load.
    void Load(std::span<kestrix::GeoEntity* const> items);
    // Appends the lines to `output`. 1 when every line was made; 0 when the operator cancelled
    // or an image could not be read (one message per run), with the lines made so far, and 0
    // with the parameter error and no line when the step cannot count the layer's lines or the
    // fill circles are too many to make.
    int Run(ScanLineList& output);
    // The same, handing each line to `take` as it is made, so that a caller that turns lines
    // into something else never holds all of them.
    int Run(const ScanLineSink& take);

    double step = 0.1;
    int32_t greyMode = 0;
    int32_t expand = 0;
    double expandScale = 30.0;
    int16_t direction = 0;
    int32_t fillCircles = 0;
    int16_t fillType = 0;
    double fillRadius = 1.0;
    double fillSpace = 1.0;

    double xmin = 1e7;
    double ymin = 1e7;
    double xmax = -1e7;
    double ymax = -1e7;

private:
    static constexpr uint32_t kNoIndex = std::numeric_limits<uint32_t>::max();
    struct EdgeBuckets;
    // A closed outline: its points (the item's own, or a closed copy in madePoints_) and, when it
    // has more edges than a line should walk, its edges bucketed by height.
    struct Outline {
        std::span<const ge::Point2d> points;
        uint32_t made = kNoIndex;     // its copy in madePoints_
        uint32_t buckets = kNoIndex;  // its buckets in edgeBuckets_
    };
    struct Image {
        kestrix::GeoEntity* item = nullptr;
        std::unique_ptr<ScanImage> file;  // opened at its first line in a run
        bool failed = false;
    };

    // `copy`, when given, holds the points and may be taken; without it the points are read where
    // they are for as long as the generator keeps the outline.
    void AddOutline(std::span<const ge::Point2d> points, kestrix::PointArray* copy);
    // Buckets the outlines by the heights they span, so that a line visits only the outlines of
    // its bucket.
    void IndexOutlines();
    // The bucket of a height (not NaN), clamped to the index's buckets.
    size_t OutlineBucket(double y) const;
    void BuildFillCircles();
    double LineY(int32_t counter) const;
    // The crossings of the next line that has any, from lineCounter_ on; false past the bounds.
    bool NextLine(std::vector<ScanCrossing>& crossings);
    void CrossLine(double y, std::vector<ScanCrossing>& crossings);
    void CrossImage(Image& image, double y, std::vector<ScanCrossing>& crossings);
    void FilterFillCircles(const std::vector<ScanCrossing>& crossings, std::vector<ScanCrossing>& filtered) const;
    void ShowMessageOnce(int text, unsigned icon, int32_t& shown) const;

    // The tables that grow with the layer's outlines take memory of the layer's kind.
    template <class T>
    using Table = std::vector<T, LayerAllocator<T>>;
    Table<Outline> outlines_;
    std::vector<kestrix::PointArray> madePoints_;
    std::vector<EdgeBuckets> edgeBuckets_;
    // Bucket k of the outline index holds outlineIndex_[outlineStarts_[k] .. outlineStarts_[k + 1]),
    // ascending, every outline whose y range meets the bucket's heights.
    Table<uint32_t> outlineStarts_;
    Table<uint32_t> outlineIndex_;
    struct OutlineSpan {
        double low;
        double high;
    };
    // Per outline, its y range; apart from the outlines, so that a line that misses an outline
    // does not read it.
    Table<OutlineSpan> outlineSpans_;
    double indexLow_ = 0.0;
    double indexBucketHeight_ = 1.0;
    size_t indexBuckets_ = 1;
    std::vector<Image> images_;
    std::vector<kestrix::PointArray> circles_;
    std::vector<ge::BoundBlock2d> circleBoxes_;
    int32_t lineCounter_ = 0;
    int32_t imageMessageShown_ = 0;
    int32_t outlineMessageShown_ = 0;
    int32_t outOfReachMessageShown_ = 0;  // an outline out of reach, once a load
    bool imageFailed_ = false;
    bool fillCirclesRefused_ = false;  // more than a run could make
};

// 1 when (x, y) lies strictly inside the item's outline, 0 outside or on it, -1 when the item
// does not discretise into exactly one polyline.
int16_t PointInEntityOutline(kestrix::GeoEntity& item, double x, double y);

}  // namespace technics
