// Regenerate of UxDbMarkText: the text cut into lines and characters, each character's outline
// from the font manager, measured, placed in rows, columns or along an arc, adjusted, rotated,
// sheared, and moved where the recorded transformations put the entity.
#include <cmath>
#include <numbers>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ViewInterfaces.h"
#include "extensions/marktext/MarkTextFonts.h"
#include "extensions/marktext/TextLayout.h"
#include "extensions/marktext/UxDbMarkText.h"
#include "platform/base/Angles.h"
#include "platform/win/TextCodec.h"

namespace marrowby {

using kestrix::Call;
using kestrix::CreateCoreObject;

namespace {

constexpr double kLayoutRadiansPerDegree = platform::kRadiansPerDegree;
// Radii below this lay nothing out on an ellipse: the arc has no length to share.
constexpr double kSmallestRadius = 0.001;
// Italic amounts below this are rounding, not a slant.
constexpr double kSmallestItalic = 0.0001;
// An ink box thinner than this has no height (or width) to divide by: fitting or shearing it
// would only make coordinates of NaN.
constexpr double kSmallestExtent = 1e-9;

}  // namespace

// Rebuilds the outlines from the settings and puts them where the entity stands. The layout starts
// from the origin each time, so the recorded transformations must be replayed last, on characters
// already placed and slanted; replayed sooner, they would act on characters not yet in their rows
// or on their arc.
void UxDbMarkText::Regenerate(bool saveDefaults) {
    ReleaseOutlines();
    // The variable text writes its settings as defaults while it takes the text, unless kept.
    const std::int32_t keepDefaults = variableText_.KeepDefaults;
    if (!saveDefaults) variableText_.KeepDefaults = 1;
    SplitTextLines();
    variableText_.KeepDefaults = keepDefaults;
    // A text in contour mode doesn't write its settings as defaults, even when the caller asks for
    // saving.
    if (contourMode_ == 0 && saveDefaults) settings_.SaveDefaults();
    BuildGlyphOutlines();
    if (settings_.bEllipse != 0)
        LayoutEllipse();
    else
        LayoutRectangle();
    ApplyCharAdjustments();
    ReplayTransforms();
    noOutlines_ = AllOutlinesEmpty();
    RefreshView();
}

// Must run before BuildGlyphOutlines, which appends to charOutlines_ without clearing it. Outlines
// left over would shift the indices that tie an outline to its placement.
void UxDbMarkText::ReleaseOutlines() {
    charOutlines_.clear();
    drawCache_.Forget();
}

// Cuts the text at carriage returns, stepping over two characters for the CR and LF pair.
// "AB\r\nC" has its CR at 2, so the first line is "AB" and the next starts at 4. An empty line
// inside the text is kept, so later lines keep their row; a break at the very end adds no line.
void UxDbMarkText::SplitTextLines() {
    textLines_.clear();
    std::string text, number;
    variableText_.GetText(text, number);
    std::size_t from = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', from)) {
        textLines_.push_back(text.substr(from, cr - from));
        from = cr + 2;
    }
    if (from < text.size()) textLines_.push_back(text.substr(from));
}

// Fills charOutlines_ and charPlacements_ side by side: entry k of both is the same character, and
// later steps index one by the other. A character without an outline therefore still gets an
// entry, with a null set.
void UxDbMarkText::BuildGlyphOutlines() {
    CFontManager& fonts = SharedFontManager();
    fonts.SetFont(settings_.FontType, settings_.DefaultName, settings_.SecondName);
    formatTemplate_ = MakeTemplate();
    charPlacements_.clear();
    bool missing = false;
    for (std::size_t i = 0; i < textLines_.size(); ++i) {
        std::string line = textLines_[i];
        if (contourMode_ != 0) {
            line = ApplyInlineFont(line);
            // The font is set again for this line once ApplyInlineFont has had it, because
            // GetCharOutline is given only the character's bytes and draws with the font last set.
            fonts.SetFont(settings_.FontType, settings_.DefaultName, settings_.SecondName);
        }
        // The engines take characters in the code page's bytes: a lead byte takes its trail byte.
        const std::string bytes = win::Utf8ToCp936(line);
        for (std::size_t at = 0; at < bytes.size();) {
            // "A中" is three bytes, 41 D6 D0, and gives two characters, of length 1 and 2. A lead
            // byte at the very end is passed alone, since substr stops at the end of the string.
            const std::size_t length = static_cast<unsigned char>(bytes[at]) >= 0x80 ? 2 : 1;
            com::ComPtr<ISet> set;
            if (!fonts.GetCharOutline(std::string_view(bytes).substr(at, length), set.Put()))
                NoteMissingFont(settings_.DefaultName);
            at += length;
            if (set)
                ScaleGlyph(set.Get(), charOutlines_.size());
            else
                missing = true;
            CharPlacement placement = formatTemplate_;
            placement.lineIndex = static_cast<std::int32_t>(i);
            charPlacements_.push_back(placement);
            charOutlines_.push_back(std::move(set));
        }
    }
    // Fitting comes before measuring, since MeasureGlyphs stores boxes that must be those of the
    // fitted outlines. The filling of missing characters comes last, as it is given the measured
    // placements.
    if (contourMode_ != 0) FitLinesToHeight();
    std::vector<bool> hasSet;
    MeasureGlyphs(hasSet);
    if (missing) FillMissingGlyphs(charPlacements_, hasSet, settings_.Height, settings_.Width);
}

// The height and width serve directly as scale factors, enlarged by the character's own
// increments: a Width of 10 with a widthIncrement of 0.2 scales by 12. The caller passes the index
// the outline is about to take. Characters past the end of the adjustments get the plain size.
void UxDbMarkText::ScaleGlyph(ISet* set, std::size_t characterNumber) const {
    double xFactor = settings_.Width, yFactor = settings_.Height;
    if (characterNumber < charAdjustments_.size()) {
        xFactor *= 1.0 + charAdjustments_[characterNumber].widthIncrement;
        yFactor *= 1.0 + charAdjustments_[characterNumber].heightIncrement;
    }
    ScaleSet(set, xFactor, yFactor);
}

// Scales each line so that its ink is as high as Height. Ink 8 high with a Height of 10 gives
// 1.25, used on both axes so that the shapes keep their proportions. A line is a run of equal
// lineIndex, which works because the placements are added line by line.
void UxDbMarkText::FitLinesToHeight() {
    std::size_t first = 0;
    while (first < charPlacements_.size()) {
        std::size_t last = first;
        while (last < charPlacements_.size() && charPlacements_[last].lineIndex == charPlacements_[first].lineIndex)
            ++last;
        const std::optional<Box> ink = UnionOfOutlines(first, last);
        // A line without ink counts as already fitting, which makes its factor 1.
        const double inkHeight = ink ? ink->Height() : settings_.Height;
        if (inkHeight > kSmallestExtent) {
            const double factor = settings_.Height / inkHeight;
            for (std::size_t k = first; k < last; ++k) ScaleSet(charOutlines_[k].Get(), factor, factor);
        }
        first = last;
    }
}

// Records the ink box of the characters. hasSet tells a character with no outline from one whose
// outline has no ink, such as a blank may have; both keep the template's measures.
void UxDbMarkText::MeasureGlyphs(std::vector<bool>& hasSet) {
    hasSet.assign(charPlacements_.size(), false);
    for (std::size_t k = 0; k < charPlacements_.size(); ++k) {
        hasSet[k] = charOutlines_[k] != nullptr;
        const std::optional<Box> ink = BoundOfSet(charOutlines_[k].Get());
        if (!ink) continue;
        CharPlacement& placement = charPlacements_[k];
        // Here x and y hold the ink's lower left corner. The layout replaces them with the
        // distance to move, which is what MoveGlyph expects.
        placement.x = ink->xMin;
        placement.y = ink->yMin;
        placement.height = ink->Height();
        placement.width = ink->Width();
    }
}

// The frame hangs from the origin to the right and downwards, and repeats its first corner to
// close. An ExtendX of 100 and an ExtendY of 40 put its centre at (50, -20).
void UxDbMarkText::BuildRectFrame() {
    Call(rectFrame_, &IUxGePolyline2d::Clear);
    const double x = settings_.ExtendX, y = -settings_.ExtendY;
    for (const ge::Point2d corner : {ge::Point2d{0, 0}, {x, 0}, {x, y}, {0, y}, {0, 0}})
        Call(rectFrame_, &IUxGePolyline2d::Add, corner.x, corner.y);
    const Box box = BoundOf(rectFrame_.As<IUxGeEntity2d>().Get());
    Call(frameCenter_, &IUxGePoint2d::set, (box.xMin + box.xMax) / 2.0, (box.yMin + box.yMax) / 2.0);
}

void UxDbMarkText::LayoutRectangle() {
    BuildRectFrame();
    const RectangleLayout layout{settings_.ExtendX,  settings_.ExtendY,   settings_.ColSpace,
                                 settings_.RowSpace, settings_.Directory, settings_.AlignType};
    LayoutLines(charPlacements_, static_cast<std::int32_t>(textLines_.size()), layout);
}

// The frame is set even when the radii are too small to place characters on it, because
// ApplyItalics takes its box into account whenever the layout is an ellipse.
void UxDbMarkText::LayoutEllipse() {
    const auto centre = kestrix::NewPoint({0.0, 0.0});
    Call(ellipseFrame_, &IUxGeEllipArc2d::setCenterAndAxis, centre.Get(), 0.0, settings_.RadioX, settings_.RadioY,
         settings_.UpEllipse == 0 ? VARIANT_TRUE : VARIANT_FALSE);
    if (std::fabs(settings_.RadioX) >= kSmallestRadius && std::fabs(settings_.RadioY) >= kSmallestRadius)
        PlaceOnEllipse();
}

// Spreads the characters evenly by arc length, the first at the start and the last at the end.
// Five characters on a length of 100 stand at 0, 25, 50, 75 and 100; a single one stands at the
// start.
void UxDbMarkText::PlaceOnEllipse() {
    if (charPlacements_.empty()) return;
    // UpEllipse decides both the sign of the sweep and the last flag given to the arc, so the two
    // must change together. From a start of 180 with an EllipseAngle of 90 the arc ends at 90 when
    // UpEllipse is 0, otherwise at 270.
    const double sweep = settings_.UpEllipse != 0 ? settings_.EllipseAngle : -settings_.EllipseAngle;
    auto arc = CreateCoreObject<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    Call(arc, &IUxGeEllipArc2d::setCenterAxisAngle, kestrix::NewPoint({0.0, 0.0}).Get(), 0.0, settings_.RadioX,
         settings_.RadioY, settings_.StartAngle * kLayoutRadiansPerDegree,
         (settings_.StartAngle + sweep) * kLayoutRadiansPerDegree,
         settings_.UpEllipse == 0 ? VARIANT_TRUE : VARIANT_FALSE);
    const auto curve = kestrix::QueryCore<IUxGeCurve2d>(arc);
    double length = 0.0;
    Call(curve, &IUxGeCurve2d::get_length, &length);
    const std::size_t n = charPlacements_.size();
    const double step = n > 1 ? length / static_cast<double>(n - 1) : length;
    for (std::size_t k = 0; k < n; ++k) {
        double param = 0.0, tangent = 0.0;
        Call(curve, &IUxGeCurve2d::GetParamByLength, static_cast<double>(k) * step, &param);
        Call(curve, &IUxGeCurve2d::GetTangentByParam, param, &tangent);
        com::ComPtr<IUxGePoint2d> at;
        Call(curve, &IUxGeCurve2d::GetPointByParam, param, at.Put());
        const ge::Point2d p = kestrix::Coordinates(at.Get());
        CharPlacement& c = charPlacements_[k];
        // Turns the measured corner into a move that centres the ink over the point and rests its
        // bottom on it. With the point at 50, a width of 10 and the ink starting at 2, the move is
        // 43 and the ink spans 45 to 55.
        c.x = p.x - c.width / 2.0 - c.x;
        c.y = p.y - c.y;
        // The tangent comes in radians. A character stands upright where the tangent is 180
        // degrees, and turns about its point on the arc.
        c.angle = tangent / kLayoutRadiansPerDegree - 180.0;
        c.centreX = p.x;
        c.centreY = p.y;
    }
}

void UxDbMarkText::MoveGlyph(const CharPlacement& placement, ISet* set) const {
    MoveSet(set, placement.x + placement.extraX, placement.y + placement.extraY);
}

// The centre is a point of the finished layout, so the outline must have been moved there first.
// The extra offsets don't shift the centre.
void UxDbMarkText::RotateGlyph(const CharPlacement& placement, ISet* set) const {
    const double radians = (placement.angle + placement.extraAngle) * kLayoutRadiansPerDegree;
    if (radians != 0.0) RotateSet(set, radians, {placement.centreX, placement.centreY});
}

void UxDbMarkText::ApplyCharAdjustments() {
    // Offsets and angles are used only when there is exactly one adjustment per character; with
    // another count none of them is applied. ScaleGlyph is less strict and uses those there are.
    const bool adjust = charAdjustments_.size() == charPlacements_.size();
    for (std::size_t k = 0; k < charPlacements_.size(); ++k) {
        ISet* set = charOutlines_[k].Get();
        if (!set) continue;
        CharPlacement& placement = charPlacements_[k];
        if (contourMode_ != 0) {
            MoveGlyph(placement, set);
            continue;
        }
        if (adjust) {
            placement.extraAngle = charAdjustments_[k].extraAngle;
            placement.extraX = charAdjustments_[k].xOffset;
            placement.extraY = charAdjustments_[k].yOffset;
        }
        MoveGlyph(placement, set);
        RotateGlyph(placement, set);
    }
    // Both steps below work from the box around the whole text, so they must wait until every
    // outline has been moved.
    if (contourMode_ != 0) AlignContour();
    ApplyItalics();
}

void UxDbMarkText::AlignContour() {
    const std::optional<Box> bound = UnionOfOutlines(0, charOutlines_.size());
    if (!bound) return;
    const ge::Point2d shift = AlignmentShift(contourAlign_, *bound);
    if (shift.x == 0.0 && shift.y == 0.0) return;
    for (const auto& set : charOutlines_)
        if (set) MoveSet(set.Get(), shift.x, shift.y);
}

// Slants the text as one body: all characters share one base and one extent, those of the box
// around them, joined by the ellipse frame if there is one. The box is taken once, before either
// shear, so the second shear doesn't measure what the first one widened.
void UxDbMarkText::ApplyItalics() {
    const bool horizontal = std::fabs(formatTemplate_.hItalic) >= kSmallestItalic;
    const bool vertical = std::fabs(formatTemplate_.vItalic) >= kSmallestItalic;
    if (!horizontal && !vertical) return;
    std::optional<Box> bound = UnionOfOutlines(0, charOutlines_.size());
    if (!bound) return;
    if (settings_.bEllipse != 0) Unite(bound, BoundOf(ellipseFrame_.As<IUxGeEntity2d>().Get()));
    CharPlacement shear = formatTemplate_;
    shear.shearBaseY = bound->yMin;
    shear.shearBaseX = bound->xMin;
    shear.shearHeight = bound->Height();
    shear.shearWidth = bound->Width();
    const Shear shears[] = {{true, shear.shearBaseY, shear.shearHeight, shear.hItalic},
                            {false, shear.shearBaseX, shear.shearWidth, shear.vItalic}};
    for (const Shear& s : shears) {
        if (std::fabs(s.amount) < kSmallestItalic || s.extent < kSmallestExtent) continue;
        for (const auto& set : charOutlines_)
            if (set) ShearSet(set.Get(), s);
    }
}

// Applies the records in the order they were made, since a move followed by a turn ends elsewhere
// than a turn followed by a move. The layout frame goes along, so that it stays with the text.
void UxDbMarkText::ReplayTransforms() {
    const com::ComPtr<IUxGeEntity2d> frame = CurrentFrame();
    for (const MarkTransform& record : transformHistory_) {
        const auto apply = [&](IUxGeEntity2d* entity) {
            switch (record.kind) {
            case MarkTransform::kScale:
                Call(entity, &IUxGeEntity2d::Scale, record.point.Get(), record.first, record.second);
                break;
            case MarkTransform::kMove:
                Call(entity, &IUxGeEntity2d::Move, record.first, record.second);
                break;
            case MarkTransform::kRotate:
                Call(entity, &IUxGeEntity2d::Rotate, record.first, record.point.Get());
                break;
            case MarkTransform::kMirror:
                Call(entity, &IUxGeEntity2d::mirror, record.line.Get());
                break;
            default:
                break;
            }
        };
        // A mirrored frame would turn the text's box inside out; the frame keeps its sense.
        if (frame && record.kind != MarkTransform::kMirror) apply(frame.Get());
        for (const auto& set : charOutlines_) {
            const LONG count = CurveCount(set.Get());
            for (LONG i = 0; i < count; ++i)
                if (const auto curve = CurveAt(set.Get(), i)) apply(curve.Get());
        }
    }
}

// Redraws the area of the new outlines and array together with the areas stored before the change.
// Without the stored ones, parts of the old picture outside the new box would stay on the screen.
void UxDbMarkText::RefreshView() {
    if (!application_) return;
    std::optional<Box> area = GetOutlineBound(true);
    Unite(area, ComputeArrayBound());
    for (const auto& last : {lastBound_, lastArrayBound_}) {
        if (!last) continue;
        Box box;
        Call(last, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
        Unite(area, box);
    }
    if (!area) return;
    com::ComPtr<IUxView> view;
    Call(application_, &IZvApplication::GetActiveView, view.Put());
    Call(view, &IUxView::PartRefresh, area->xMin, area->xMax, area->yMin, area->yMax);
}

}  // namespace marrowby
