#pragma once
// Turns one grade-engrave layer into a grey-level raster and writes it as a 24-bit .bmp file that
// the scan-line generator reads in grey mode. The layer is either a set of closed outlines or
// exactly one 1-bit .bmp image; its 1-bit source defines the mask (dark pixels; for outlines,
// everything outside them), whose pixels keep level 0 while the ramp rises over the grade width
// next to it (GradeRamp). The file stores 255 minus the level in blue, green and red.
//
// Outlines are drawn through the device context into a 1-bit picture, written to maskFile
// (gradeCurve.bmp, black entry 0, black outside and white inside the outlines) and read back as
// the mask from memory. The raster gets a margin of kMargin mask pixels around the outlines, so
// that the grade also starts at the outer edge of the outermost outlines; the bounds include it.
//
// Use: construct, set grade width, repair start and need repair, Build, MakeGrade, then read the
// bounds. Files that cannot be written show message 126 (caption 100) and fail the build.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "app/technics/raster/DibImage.h"
#include "app/technics/raster/MaskBitmap.h"
#include "commands/formats/model/ImportItems.h"
#include "platform/gdi/Types.h"

namespace shell {
class CProcessingDlg;
}

namespace technics {

// Message texts of the grade bitmaps.
inline constexpr int kMixedGradeLayerText = 61457;
inline constexpr int kGradeDataErrorText = 61458;
inline constexpr int kOneGradeBitmapText = 61459;
inline constexpr int kGradeBitmapNotOneBitText = 61460;

class GradeBitmap {
public:
    // Mask pixels around the outlines' raster.
    static constexpr std::int32_t kMargin = 2;
    // Rows the outlines are drawn at a time, so that the drawing surface stays small.
    std::int32_t drawBandRows = 2048;

    GradeBitmap();
    virtual ~GradeBitmap();
    GradeBitmap(const GradeBitmap&) = delete;
    GradeBitmap& operator=(const GradeBitmap&) = delete;

    // 1 when a mask was loaded; 0 on a refused layer (with its message), a failure or a cancel.
    int Build(const std::vector<kestrix::GeoEntity*>& items);
    // Ramp, repair and the 24-bit file at path. 1 when the file was written; 0 when cancelled or
    // the file could not be written (message 126). Frees the raster and the progress window.
    int MakeGrade(const std::filesystem::path& path);

    // G: the grade width in pixels; and b = trunc(G + 1).
    double GradePixels() const;
    std::int32_t Reach() const;
    // The mask after Build (1 = stays), the levels during MakeGrade; empty afterwards.
    const std::vector<std::uint8_t>& Raster() const { return raster_; }

    double gradeWidth = 1.0;
    // Pixels per drawing unit for outlines; -1 chooses 5000 / width + 1, within 8 .. 32.
    std::int32_t resolution = -1;
    double repairStart = 0.25;
    std::int32_t needRepair = 1;
    // Where Build writes the outlines' 1-bit picture.
    std::filesystem::path maskFile;

    std::int32_t width = 0;
    std::int32_t height = 0;
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;

private:
    int LoadOutlines(const std::vector<kestrix::GeoEntity*>& items);
    int LoadBitmap(const std::vector<kestrix::GeoEntity*>& items);
    int LoadMask(std::span<const std::uint8_t> file);
    // The accepted outlines in drawing units (discretised, closed).
    std::vector<kestrix::PointArray> AcceptedOutlines(const std::vector<kestrix::GeoEntity*>& items);
    bool DrawOutlines(const std::vector<gdi::POINT>& points, const std::vector<std::int32_t>& counts,
                      DibImage& picture) const;
    int WriteGrade24(const std::filesystem::path& path);
    bool Progress(std::int32_t counter);

    std::vector<std::uint8_t> raster_;
    std::unique_ptr<shell::CProcessingDlg> progress_;
    bool notClosedShown_ = false;
    bool outOfReachShown_ = false;  // an outline with a point beyond any drawing, once a build
};

}  // namespace technics
