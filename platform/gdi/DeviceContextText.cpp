// Text output of the device context, drawn with Qt's fonts without antialiasing.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/RasterOps.h"

namespace gdi {

namespace {

// Used when the font asks for height 0.
constexpr int kDefaultCellHeight = 16;
// Glyphs beyond this are drawn no larger: a stored text height can be anything.
constexpr int kMaxPixelSize = 1 << 14;

// The cast of a null instance is null too, so this is false both without an application object and
// with one that is not a GUI application. The public text methods ask this before they touch a
// QFont.
bool FontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The length is passed along because a string_view need not end in a zero byte.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

}  // namespace

// Builds the Qt font for the selected font. Measuring and drawing both go through it, so that
// extents match what TextOut paints. Callers check FontsAvailable() first.
QFont DeviceContext::MakeQFont() const {
    const Font& font = state_.font;
    QFont qfont = font.faceName.empty() ? QGuiApplication::font() : QFont(QString::fromStdString(font.faceName));
    qfont.setStyleStrategy(QFont::NoAntialias);
    // Qt takes weights from 1 to 1000, so anything else is brought into that range.
    qfont.setWeight(QFont::Weight(std::clamp(font.weight == FW_DONTCARE ? FW_NORMAL : font.weight, 1, 1000)));
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setStrikeOut(font.strikeOut);
    if (font.height < 0) {
        // A negative height is the character size itself. It is widened before the sign changes,
        // as the lowest 32-bit value cannot be negated.
        qfont.setPixelSize(std::clamp(-std::int64_t(font.height), std::int64_t(1), std::int64_t(kMaxPixelSize)));
    } else {
        // A positive height is the cell (ascent + descent); scale the character size to it.
        const int cell = std::min(font.height == 0 ? kDefaultCellHeight : font.height, kMaxPixelSize);
        // First try: set the size to the cell and measure what cell that produces.
        qfont.setPixelSize(cell);
        const QFontMetrics metrics(qfont);
        const int measured = metrics.ascent() + metrics.descent();
        if (measured > 0 && measured != cell) {
            // If a size of 16 measures 19, the new size is 16 * 16 / 19, rounded to 13. Rounding
            // can leave the final cell slightly off the request. The size must stay at least 1 for
            // Qt to accept it.
            qfont.setPixelSize(std::max(1, int(std::lround(double(cell) * cell / measured))));
        }
    }
    return qfont;
}

bool DeviceContext::GetTextExtentPoint32(std::string_view text, SIZE* size) const {
    if (size == nullptr || !FontsAvailable()) return false;
    const QFontMetrics metrics(MakeQFont());
    *size = SIZE{metrics.horizontalAdvance(ToQString(text)), metrics.ascent() + metrics.descent()};
    return true;
}

bool DeviceContext::GetTextMetrics(TEXTMETRIC* metrics) const {
    if (metrics == nullptr || !FontsAvailable()) return false;
    const QFont font = MakeQFont();
    const QFontMetrics m(font);
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    metrics->tmHeight = m.ascent() + m.descent();
    // The part of the cell beyond the character size, never reported below 0.
    metrics->tmInternalLeading = std::max(0, metrics->tmHeight - font.pixelSize());
    metrics->tmExternalLeading = std::max(0, m.leading());
    metrics->tmAveCharWidth = m.averageCharWidth();
    metrics->tmMaxCharWidth = m.maxWidth();
    // Reports the weight as requested, before the clamping done in MakeQFont.
    metrics->tmWeight = state_.font.weight == FW_DONTCARE ? FW_NORMAL : state_.font.weight;
    return true;
}

bool DeviceContext::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
    if (!FontsAvailable()) return false;
    Surface surface;
    if (!AcquireSurface(surface)) return false;
    const QString string = ToQString(text);
    const QFont font = MakeQFont();
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(string);
    const int ascent = metrics.ascent();
    const int descent = metrics.descent();

    const unsigned align = state_.textAlign;
    // With TA_UPDATECP the current position replaces x and y altogether.
    const POINT anchor = ClampPoint((align & TA_UPDATECP) ? state_.position : POINT{x, y});
    int left = anchor.x;
    // TA_CENTER contains the TA_RIGHT bit, so the masked value is compared as a whole; testing the
    // TA_RIGHT bit alone would also match centred text. TA_BASELINE and TA_BOTTOM overlap in the
    // same way.
    if ((align & TA_CENTER) == TA_CENTER) {
        left -= width / 2;
    } else if ((align & TA_CENTER) == TA_RIGHT) {
        left -= width;
    }
    // With anchor y 100, ascent 12 and descent 4, the baseline is 112 for top alignment, 100 for
    // baseline and 96 for bottom.
    int baseline = anchor.y + ascent;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        baseline = anchor.y;
    } else if ((align & TA_BASELINE) == TA_BOTTOM) {
        baseline = anchor.y - descent;
    }
    // Happens before the visibility test, so that a run of calls keeps advancing even while its
    // text is off the image. Centred text leaves the position alone.
    if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER) {
        state_.position.x = anchor.x + ((align & TA_CENTER) == TA_RIGHT ? -width : width);
    }

    // Text wholly off the image, turned any way about its anchor, is not drawn.
    const std::int64_t reach = std::int64_t(width) + ascent + descent + 2;
    // No corner of the text box lies farther from the anchor than width plus height, whatever the
    // angle, so reach covers every rotation. Skipping the drawing is still a success.
    if (anchor.x + reach < 0 || anchor.y + reach < 0 || anchor.x - reach > surface.width ||
        anchor.y - reach > surface.height) {
        return true;
    }

    QPainter painter(&image_);
    if (state_.clipped) {
        const ClipBox clip = Clip();
        // Set before the rotation, because QPainter reads the rectangle in the coordinates current
        // at the call; later it would turn with the text.
        painter.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    if (state_.font.escapement != 0) {
        // Moves the origin to the anchor and back, so the text turns about its anchor. Escapement
        // is in tenths of a degree counterclockwise and QPainter turns clockwise, hence the minus:
        // 900 makes text run upwards.
        painter.translate(anchor.x, anchor.y);
        painter.rotate(-state_.font.escapement / 10.0);
        painter.translate(-anchor.x, -anchor.y);
    }
    if (state_.bkMode == OPAQUE) {
        // Filled before the glyphs are drawn, and under the same rotation, so the box lies behind
        // the text at any angle.
        painter.fillRect(QRect(left, baseline - ascent, width, ascent + descent), ToQColor(state_.bkColor));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(state_.textColor));
    painter.drawText(QPoint(left, baseline), string);
    return true;
}

}  // namespace gdi
