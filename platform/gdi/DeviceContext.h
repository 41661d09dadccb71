#pragma once
// A device context over a 32-bit QImage back buffer: the drawing calls of the Windows drawing
// interface, with their names, codes and pixel rules, so that drawing code reads as it was
// designed and draws the same pixels. Drawing is aliased; the binary raster operations are applied
// pixel by pixel, and every primitive touches each pixel it covers once, so drawing a figure
// twice with R2_NOTXORPEN or R2_XORPEN restores the picture exactly.
//
// The context draws into the image it was made on and does not own it. Coordinates are device
// pixels; values beyond ±2^27 are clamped. The image must be QImage::Format_RGB32,
// Format_ARGB32 or Format_ARGB32_Premultiplied and opaque; drawing writes opaque pixels.
// Text needs a QGuiApplication (for its fonts); without one the text calls draw nothing and fail.
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/CosmeticLines.h"
#include "platform/gdi/Curves.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Geometry.h"
#include "platform/gdi/PolygonFill.h"
#include "platform/gdi/RasterOps.h"
#include "platform/gdi/Spans.h"
#include "platform/gdi/Types.h"
#include "platform/gdi/WideLines.h"

class QImage;
class QFont;

namespace gdi {

struct TEXTMETRIC {
    std::int32_t tmHeight = 0;  // ascent + descent
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
    std::int32_t tmWeight = 0;
};

class DibReader;

class DeviceContext {
public:
    // Throws std::invalid_argument for a null image or one of another format.
    explicit DeviceContext(QImage& image);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // The image with everything drawn so far on it.
    QImage& Image() {
        FlushLines();
        return image_;
    }

    // Between these, solid one-pixel lines whose raster operation does not mind a pixel drawn twice
    // are kept and drawn together, which is much faster for many small figures: at the latest when
    // the batch ends, before anything else is drawn or read, and when the context goes. Code that
    // reaches the image other than through the context must end the batch first.
    void BeginLineBatch();
    void EndLineBatch() {
        FlushLines();
        batching_ = false;
    }

    // --- Objects and state. Each setter returns the previous value; an invalid argument
    // changes nothing and returns no object, 0, or (SetTextAlign) GDI_ERROR. ---
    // Inline: a redraw binds and puts back a pen, a brush and a raster operation for each figure.
    Pen SelectObject(const Pen& pen) { return pen ? std::exchange(state_.pen, pen) : Pen{}; }
    Brush SelectObject(const Brush& brush) { return brush ? std::exchange(state_.brush, brush) : Brush{}; }
    Font SelectObject(const Font& font);
    const Pen& GetCurrentPen() const { return state_.pen; }
    const Brush& GetCurrentBrush() const { return state_.brush; }
    const Font& GetCurrentFont() const { return state_.font; }

    int SetROP2(int rop2) { return IsValidRop2(rop2) ? std::exchange(state_.rop2, rop2) : 0; }
    int GetROP2() const { return state_.rop2; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return state_.textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return state_.bkColor; }
    // OPAQUE (the default) also paints the gaps of dashed lines and the box behind text with
    // the background colour, through the raster operation for lines.
    int SetBkMode(int mode);
    int GetBkMode() const { return state_.bkMode; }
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const { return state_.textAlign; }
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return state_.polyFillMode; }
    int SetArcDirection(int direction);
    int GetArcDirection() const { return state_.arcDirection; }
    // Stored and reported; pictures are always stretched pixel by pixel (nearest pixel).
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const { return state_.stretchMode; }

    // Keeps the whole state (objects, modes, colours, position); returns its level (1, 2, ...).
    int SaveDC();
    // A level from SaveDC, or a negative count back from the latest; false when there is none.
    bool RestoreDC(int level);

    // --- Clipping. The clip is one rectangle, kept with the rest of the state; no call draws
    // outside it, and GetPixel reads nothing there. Each call returns NULLREGION when no pixel of
    // the image is left to draw on, else SIMPLEREGION. ---
    // The clip becomes its intersection with left..right-1, top..bottom-1 (corners in any order).
    int IntersectClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // The clip becomes the rectangle; null takes the clip away (the whole image again).
    int SelectClipRgn(const RECT* rect);
    // The pixels drawing can reach: the clip on the image. RGN_ERROR for a null rect.
    int GetClipBox(RECT* rect) const;

    // HORZRES/VERTRES: the image size; LOGPIXELSX/Y: the pixels per inch (96 unless set);
    // HORZSIZE/VERTSIZE in millimetres; BITSPIXEL 32, PLANES 1, NUMCOLORS -1, SIZEPALETTE 0,
    // RASTERCAPS without RC_PALETTE; any other index 0.
    int GetDeviceCaps(int index) const;
    // The resolution the context reports, e.g. a printer page's; values below 1 are refused.
    bool SetPixelsPerInch(int x, int y);

    // --- Lines and figures. Each returns false (drawing nothing) for arguments Windows refuses. ---
    // Returns the previous position.
    POINT MoveTo(std::int32_t x, std::int32_t y);
    POINT GetCurrentPosition() const { return state_.position; }
    // From the current position up to (not including) the point, which becomes current.
    bool LineTo(std::int32_t x, std::int32_t y);
    // At least 2 points; each segment stops before its last point, so the final point is not
    // drawn. The current position is not used.
    bool Polyline(std::span<const POINT> points);
    // 3n + 1 points (n >= 1): start point, then two control points and an end point per segment.
    bool PolyBezier(std::span<const POINT> points);
    // Closed figures, outlined with the pen and filled with the brush under the fill mode.
    bool Polygon(std::span<const POINT> points);
    bool PolyPolygon(std::span<const POINT> points, std::span<const std::int32_t> counts);
    // Outline on left..right-1, top..bottom-1; with the null pen the filled area is one pixel
    // smaller in width and height, as on Windows.
    bool Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // The ellipse inside the same box as Rectangle.
    bool Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // The part of the box's ellipse between the rays through the start and end points, in the
    // arc direction; equal rays give the whole ellipse.
    bool Arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t xStart,
             std::int32_t yStart, std::int32_t xEnd, std::int32_t yEnd);
    // A line from the current position to the arc's start, then the arc (degrees,
    // counter-clockwise from the x axis; sweeps beyond ±360 draw the full circle once); the arc's
    // end becomes the current position.
    bool AngleArc(std::int32_t x, std::int32_t y, std::uint32_t radius, float startAngle, float sweepAngle);

    // Fills left..right-1, top..bottom-1 with the brush, ignoring the raster operation.
    bool FillRect(const RECT& rect, const Brush& brush);
    // Both ignore the raster operation; outside the image or the clip they give CLR_INVALID.
    COLORREF SetPixel(std::int32_t x, std::int32_t y, COLORREF color);
    COLORREF GetPixel(std::int32_t x, std::int32_t y) const;

    // --- Text (UTF-8), in the selected font and text colour, aligned by the text alignment to
    // the point; not affected by the raster operation. ---
    bool TextOut(std::int32_t x, std::int32_t y, std::string_view text);
    bool GetTextExtentPoint32(std::string_view text, SIZE* size) const;
    bool GetTextMetrics(TEXTMETRIC* metrics) const;

    // --- Pictures. The destination and source rectangles may have negative sizes (mirroring);
    // the source y counts from the picture's origin, its bottom row for a bottom-up bitmap. The
    // ternary raster operation combines brush, picture and screen. Returns the number of source
    // rows, or 0 when the bitmap is refused (unknown or damaged header, too few bytes,
    // DIB_PAL_COLORS: this device has no palette) or a size is 0. ---
    int StretchDIBits(std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth, std::int32_t destHeight,
                      std::int32_t xSrc, std::int32_t ySrc, std::int32_t srcWidth, std::int32_t srcHeight,
                      std::span<const std::uint8_t> bits, std::span<const std::uint8_t> bitmapInfo, unsigned usage,
                      DWORD rop);
    // The same for a packed bitmap (header, colour table and pixels in one block).
    int StretchPackedDIB(std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth, std::int32_t destHeight,
                         std::int32_t xSrc, std::int32_t ySrc, std::int32_t srcWidth, std::int32_t srcHeight,
                         std::span<const std::uint8_t> packedDib, DWORD rop);
    // Copies without stretching; bits holds scanLines rows from startScan on (counted in storage
    // order). Returns the number of rows held, or 0 when refused.
    int SetDIBitsToDevice(std::int32_t xDest, std::int32_t yDest, std::uint32_t width, std::uint32_t height,
                          std::int32_t xSrc, std::int32_t ySrc, std::uint32_t startScan, std::uint32_t scanLines,
                          std::span<const std::uint8_t> bits, std::span<const std::uint8_t> bitmapInfo, unsigned usage);

private:
    struct State {
        Pen pen = GetStockPen(BLACK_PEN);
        Brush brush = GetStockBrush(WHITE_BRUSH);
        Font font;
        int rop2 = R2_COPYPEN;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        unsigned textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
        int polyFillMode = ALTERNATE;
        int arcDirection = AD_COUNTERCLOCKWISE;
        int stretchMode = BLACKONWHITE;
        POINT position;
        bool clipped = false;
        RECT clip;  // when clipped
    };
    struct Path {
        std::span<const PointF> points;
        bool closed = false;
    };

    // Draws the lines kept in the batch; every call that draws or reads the image does so first.
    void FlushLines() const;
    // Starts drawing the full batch on the drawing thread and keeps the next in an empty one.
    void DrawFullBatch();
    // Waits for the full batch's drawing to end.
    void FinishFullBatch() const;
    bool SurfaceOf(Surface& surface) const;
    bool AcquireSurface(Surface& surface);
    ClipBox Clip() const;  // the clip on the image: where drawing may go
    bool InClip(std::int32_t x, std::int32_t y) const;
    bool PenDraws() const;
    VisibleBox CurveBox() const;
    bool BrushFills(std::span<const Ring> fillRings) const;
    bool OpaqueGaps() const;
    void DrawPolylinePoints(std::span<const POINT> points);
    void DrawThinEllipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void FlattenEllipseBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, double start,
                           double sweep, std::vector<PointF>& out) const;
    // Outlines the paths with the pen and fills the rings with the brush, every pixel once.
    void Render(std::span<const Path> outlines, std::span<const Ring> fillRings);
    // Draw the pen, then the dash gaps and then the fill where nothing was drawn before, taking
    // the outline from thinLines_ or wideLines_.
    void ComposeThin(std::span<const Ring> fillRings);
    void ComposeThin(const Surface& surface, std::span<const Ring> fillRings);
    ClipBox ThinBounds(std::span<const Ring> fillRings) const;
    void ComposeWide(std::span<const Ring> fillRings);
    void FillOnce(const Surface& surface, std::span<const Ring> fillRings, TouchedPixels* touched);
    QFont MakeQFont() const;
    int PaintDib(const DibReader& dib, std::int32_t xDest, std::int32_t yDest, std::int32_t destWidth,
                 std::int32_t destHeight, std::int32_t xSrc, std::int32_t ySrc, std::int32_t srcWidth,
                 std::int32_t srcHeight, DWORD rop);

    QImage& image_;
    State state_;
    std::vector<State> saved_;
    int pixelsPerInchX_ = 96;
    int pixelsPerInchY_ = 96;
    // Reused from figure to figure, so that drawing allocates little.
    TouchedPixels touched_;
    CosmeticLines thinLines_;
    WideLines wideLines_;
    PolygonFill polygonFill_;
    std::vector<Span> spanScratch_;
    std::vector<POINT> pointScratch_;
    std::vector<PointF> pathScratch_;  // the points of the figure being drawn
    std::vector<PointF> curveScratch_;
    std::vector<Path> outlineScratch_;
    std::vector<Ring> ringScratch_;
    bool batching_ = false;
    // The batch being filled and the one being drawn lie on cache lines of their own: the band
    // threads read the drawn batch's fields all the time, and had they shared a line with the
    // filled one's, every polyline added would have waited for the line to come back.
    static constexpr std::size_t kCacheLine = 64;
    alignas(kCacheLine) mutable SolidLineBatch lineBatch_;
    // A full batch being drawn on the drawing thread while the caller gathers the next: a redraw's
    // walk of its entities runs beside the drawing of their lines.
    alignas(kCacheLine) mutable SolidLineBatch fullBatch_;
    Surface fullBatchSurface_;
    mutable std::uint64_t fullBatchTicket_ = 0;  // of the drawing thread's job; 0: none
};

// Device contexts travel as pointers where the drawing code passes "a device context".
using HDC = DeviceContext*;

}  // namespace gdi
