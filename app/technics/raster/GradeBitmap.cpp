/*
 * Turns the items of one layer into a 1-bit mask and then into a grey picture file. Build takes
 * either outlines, which are drawn and read back, or a single image, and both routes end in
 * LoadMask, which fills the raster and its size. MakeGrade then has GradeRamp rewrite that raster
 * from mask to levels and writes them out inverted. Build must succeed first, because the grade
 * width in pixels comes from the raster width and the bounds it sets. The progress window opened
 * by Build stays up until MakeGrade releases it.
 */
#include "app/technics/raster/GradeBitmap.h"

#include <QFile>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>

#include "app/technics/hooks/TechnicsFeedback.h"
#include "app/technics/planning/PlanningGeometry.h"
#include "app/technics/raster/DibImage.h"
#include "app/technics/raster/GradeRamp.h"
#include "app/technics/raster/ScanLineGenerator.h"
#include "app/technics/records/OutputDataFile.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/ui/ModalRunner.h"
#include "shell/progress/CProcessingDlg.h"

namespace technics {

namespace {

constexpr double kOutlineTolerance = 0.05;
// Start and end of an outline may differ by less than this, in drawing units, in x and in y, and
// it still counts as closed.
constexpr double kClosingGap = 0.5;
// Outline resolution: about this many pixels across the layer, within the limits.
constexpr double kPixelsAcross = 5000.0;
constexpr std::int32_t kFewestPixelsPerUnit = 8;
constexpr std::int32_t kMostPixelsPerUnit = 32;
constexpr double kAutomaticRepairStart = 0.25;
constexpr std::int32_t kWriteProgressRows = 300;

void ShowError(int text, unsigned icon = MB_ICONERROR) { ShowProgramMessage(text, kOutputCaption, icon); }

bool IsOutline(const kestrix::GeoEntity& item) {
    return item.itemKind == kestrix::kGeoCurveItem || item.itemKind == kestrix::kGeoVertexListItem;
}

// A new file in place of an old one of the name (ours: the folder is private).
bool SaveFresh(const DibImage& picture, const std::filesystem::path& path) {
    // A failed removal needs no handling here: if the old file is still there, the exclusive
    // creation in Save fails and the message appears.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (picture.Save(path)) return true;
    ShowError(kSaveFileErrorText);
    return false;
}

}  // namespace

GradeBitmap::GradeBitmap() = default;
GradeBitmap::~GradeBitmap() = default;

// Converts the grade width with the horizontal scale: 400 pixels over 100 units and a grade width
// of 2 give 8 pixels.
double GradeBitmap::GradePixels() const { return width * gradeWidth / (xmax - xmin); }

// Same formula as the reach inside GradeRamp: 8.0 and 8.5 pixels both give 9.
std::int32_t GradeBitmap::Reach() const { return static_cast<std::int32_t>(GradePixels() + 1); }

bool GradeBitmap::Progress(std::int32_t counter) { return ReportProgress(progress_.get(), counter); }

int GradeBitmap::Build(const std::vector<kestrix::GeoEntity*>& items) {
    // Reset here so that each of these two messages appears at most once per build, however many
    // outlines cause it.
    notClosedShown_ = false;
    outOfReachShown_ = false;
    const auto outlines =
        std::count_if(items.begin(), items.end(), [](const kestrix::GeoEntity* item) { return IsOutline(*item); });
    const auto images = std::count_if(items.begin(), items.end(), [](const kestrix::GeoEntity* item) {
        return item->itemKind == kestrix::kGeoImageItem;
    });
    if (outlines > 0 && images > 0) {
        ShowError(kMixedGradeLayerText);
        return 0;
    }
    if (outlines == 0 && images == 0) {
        ShowError(kGradeDataErrorText);
        return 0;
    }
    progress_ = ShowProcessingDialog();
    Progress(0);
    // Items of other kinds are skipped on the outline route, but on the bitmap route an extra item
    // makes LoadBitmap refuse the layer.
    return outlines > 0 ? LoadOutlines(items) : LoadBitmap(items);
}

std::vector<kestrix::PointArray> GradeBitmap::AcceptedOutlines(const std::vector<kestrix::GeoEntity*>& items) {
    std::vector<kestrix::PointArray> accepted;
    for (kestrix::GeoEntity* item : items) {
        if (!IsOutline(*item)) continue;
        std::vector<kestrix::PointArray> pieces = PolylinePieces(*item, kOutlineTolerance);
        // An item in several pieces is dropped with a message, one without pieces or points
        // silently; the remaining items still go on.
        if (pieces.size() > 1) ShowError(kDiscretisationErrorText);
        if (pieces.size() != 1 || pieces.front().empty()) continue;
        kestrix::PointArray& points = pieces.front();
        // A point that is not a number or lies beyond any drawing has no pixel to go to.
        if (!WithinLargestCoordinates(points)) {
            if (!outOfReachShown_) ShowError(kDiscretisationErrorText);
            outOfReachShown_ = true;
            continue;
        }
        // The gap is tested per axis, not as a distance: ends 0.4 apart in both x and y pass, ends
        // 0.5 apart in x alone do not.
        if (std::fabs(points.front().x - points.back().x) >= kClosingGap ||
            std::fabs(points.front().y - points.back().y) >= kClosingGap) {
            if (!notClosedShown_) ShowError(kOutlineNotClosedText, MB_ICONWARNING);
            notClosedShown_ = true;
            continue;
        }
        // Closes the ring exactly by moving the last point onto the first; the number of points
        // stays the same.
        points.back() = points.front();
        accepted.push_back(std::move(points));
    }
    return accepted;
}

int GradeBitmap::LoadOutlines(const std::vector<kestrix::GeoEntity*>& items) {
    const std::vector<kestrix::PointArray> outlines = AcceptedOutlines(items);
    if (outlines.empty()) return 0;
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    for (const kestrix::PointArray& outline : outlines) {
        for (const ge::Point2d& p : outline) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            bottom = std::min(bottom, p.y), top = std::max(top, p.y);
        }
    }
    // A layer 400 units wide gets 5000 / 400 + 1 = 13.5, cut to 13; one 1000 units wide gets 6,
    // raised to 8. The result replaces the -1, so a later Build on this object keeps it.
    if (resolution == -1) {
        // Clamped before it becomes a whole number: outlines without width divide by zero.
        resolution = static_cast<std::int32_t>(std::clamp(kPixelsAcross / (right - left) + 1,
                                                          static_cast<double>(kFewestPixelsPerUnit),
                                                          static_cast<double>(kMostPixelsPerUnit)));
        // The automatic choice also overrides the caller's repairStart; with an explicit
        // resolution the caller's value stays.
        repairStart = kAutomaticRepairStart;
    }
    const double inner_width = std::trunc(resolution * (right - left));
    const double inner_height = std::trunc(resolution * (top - bottom));
    // Written as a negated test so that a NaN size is refused as well.
    if (!(inner_width >= 1.0 && inner_height >= 1.0)) return 0;  // no area to raster
    // Compared as doubles, before the casts below, so that an oversized raster cannot overflow a
    // 32-bit integer.
    if (inner_width + 2 * kMargin > kMaxGradeSide || inner_height + 2 * kMargin > kMaxGradeSide ||
        (inner_width + 2 * kMargin) * (inner_height + 2 * kMargin) > static_cast<double>(kMaxGradePixels)) {
        ShowError(kGradeDataErrorText);
        return 0;
    }
    width = static_cast<std::int32_t>(inner_width) + 2 * kMargin;
    height = static_cast<std::int32_t>(inner_height) + 2 * kMargin;
    // The pixel size follows from the truncated pixel count, so bounds and raster agree: 10.3
    // units at resolution 8 give 82 pixels of about 0.1256 units, not 0.125, and the margin adds
    // two such pixels on each side.
    const double pixelWidth = (right - left) / inner_width, pixelHeight = (top - bottom) / inner_height;
    xmin = left - kMargin * pixelWidth, xmax = right + kMargin * pixelWidth;
    ymin = bottom - kMargin * pixelHeight, ymax = top + kMargin * pixelHeight;

    std::vector<gdi::POINT> points;
    std::vector<std::int32_t> counts;
    for (const kestrix::PointArray& outline : outlines) {
        for (const ge::Point2d& p : outline) {
            // Drawing y grows upwards and pixel rows downwards, so y is flipped: with an inner
            // height of 82, the bottom edge lands on row 84 and the top edge on row 2, just inside
            // the margin.
            points.push_back({kMargin + static_cast<std::int32_t>((p.x - left) * resolution),
                              kMargin + static_cast<std::int32_t>(inner_height - resolution * (p.y - bottom))});
        }
        counts.push_back(static_cast<std::int32_t>(outline.size()));
    }
    DibImage picture;
    if (!picture.Create(width, height, 1) || !DrawOutlines(points, counts, picture)) return 0;
    if (!SaveFresh(picture, maskFile)) return 0;
    return LoadMask(picture.FileBytes());
}

// Black everywhere, then the outlines as one poly-polygon with a white pen and a white brush
// under the alternate fill rule; band by band, each shifted up by its first row.
bool GradeBitmap::DrawOutlines(const std::vector<gdi::POINT>& points, const std::vector<std::int32_t>& counts,
                               DibImage& picture) const {
    // At least one row, so that the loop advances even when drawBandRows is 0 or negative.
    const std::int32_t bandRows = std::max(1, std::min(drawBandRows, height));
    QImage band(width, bandRows, QImage::Format_RGB32);
    if (band.isNull()) return false;
    std::vector<gdi::POINT> shifted(points.size());
    for (std::int32_t first = 0; first < height; first += bandRows) {
        // The same surface serves each band, so the previous band has to be wiped first.
        band.fill(Qt::black);
        gdi::DeviceContext dc(band);
        dc.SelectObject(gdi::CreatePen(gdi::PS_SOLID, 1, gdi::RGB(255, 255, 255)));
        dc.SelectObject(gdi::CreateSolidBrush(gdi::RGB(255, 255, 255)));
        dc.SetPolyFillMode(gdi::ALTERNATE);
        // Each band gets the whole polygons, only shifted, because the alternate fill rule needs
        // complete outlines. For the band starting at row 2048, a point at y 3000 moves to 952.
        std::transform(points.begin(), points.end(), shifted.begin(), [first](gdi::POINT p) {
            return gdi::POINT{p.x, p.y - first};
        });
        dc.PolyPolygon(shifted, counts);
        // The last band may be shorter: 5000 rows in bands of 2048 leave 904.
        const std::int32_t rows = std::min(bandRows, height - first);
        for (std::int32_t y = 0; y < rows; ++y) {
            const auto* pixels = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            // Stored rows count from the bottom, so top row 0 of a 5000-row picture goes to stored
            // row 4999.
            std::uint8_t* stored = picture.StoredRow(height - 1 - (first + y));
            for (std::int32_t c = 0; c < width; ++c) {
                // The colour mask drops the alpha byte, which is set even in black pixels. The
                // leftmost pixel takes the highest bit: column 10 sets 0x20 in byte 1.
                if ((pixels[c] & 0xFFFFFF) != 0) stored[c >> 3] |= static_cast<std::uint8_t>(0x80 >> (c & 7));
            }
        }
    }
    return true;
}

int GradeBitmap::LoadBitmap(const std::vector<kestrix::GeoEntity*>& items) {
    if (items.size() != 1) {
        ShowError(kOneGradeBitmapText);
        return 0;
    }
    const auto* image = dynamic_cast<const kestrix::GeoImageEntity*>(items.front());
    if (!image) return 0;
    // The image's own bounds are used as they are; no margin is added on this route.
    xmin = image->xMin, xmax = image->xMax, ymin = image->yMin, ymax = image->yMax;
    QFile file(QString::fromStdString(image->imageFile));
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(kUnreadableImageText);
        return 0;
    }
    const QByteArray bytes = file.readAll();
    // Only a view of bytes, which must stay alive until LoadMask returns.
    const std::span<const std::uint8_t> content(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                static_cast<std::size_t>(bytes.size()));
    if (BitmapBitCount(content) != 1) {
        ShowError(kGradeBitmapNotOneBitText);
        return 0;
    }
    return LoadMask(content);
}

int GradeBitmap::LoadMask(std::span<const std::uint8_t> file) {
    MaskRaster mask;
    const MaskReadResult result = ReadMaskBitmap(file, mask, [this](std::int32_t row) { return Progress(row); });
    if (result == MaskReadResult::kDamaged) ShowError(kUnreadableImageText);
    // Size and raster change only after a complete read. Just the damaged case has a message;
    // other results end the build silently.
    if (result != MaskReadResult::kRead) return 0;
    width = mask.width;
    height = mask.height;
    raster_ = std::move(mask.pixels);
    return 1;
}

int GradeBitmap::MakeGrade(const std::filesystem::path& path) {
    const GradeRamp ramp(width, height, GradePixels());
    const auto progress = [this](std::int32_t row) { return Progress(row); };
    // Each step runs only if the one before succeeded, and repair is skipped when needRepair is 0.
    // Repair works on the levels that Grade left in the raster.
    const bool done = ramp.Grade(raster_, progress) && (!needRepair || ramp.Repair(raster_, repairStart, progress)) &&
                      WriteGrade24(path);
    // Released on failure and cancel too, so another MakeGrade needs a new Build first.
    progress_.reset();
    std::vector<std::uint8_t>().swap(raster_);
    return done ? 1 : 0;
}

int GradeBitmap::WriteGrade24(const std::filesystem::path& path) {
    DibImage picture;
    if (!picture.Create(width, height, 24)) {
        ShowError(kSaveFileErrorText);
        return 0;
    }
    for (std::int32_t i = 0; i < height; ++i) {
        // A cancel here leaves the disk untouched, since the picture exists only in memory until
        // SaveFresh.
        if (i % kWriteProgressRows == 0 && !Progress(i)) return 0;
        const std::uint8_t* levels = raster_.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width);
        std::uint8_t* stored = picture.StoredRow(height - 1 - i);
        for (std::int32_t c = 0; c < width; ++c) {
            // Inverted, so mask pixels at level 0 become white (255) and level 255 becomes black;
            // level 64 is stored as 191.
            const auto value = static_cast<std::uint8_t>(255 - levels[c]);
            stored[3 * c] = stored[3 * c + 1] = stored[3 * c + 2] = value;
        }
    }
    // Last chance to cancel before SaveFresh removes an older file at the path.
    if (!Progress(height)) return 0;
    return SaveFresh(picture, path) ? 1 : 0;
}

}  // namespace technics
