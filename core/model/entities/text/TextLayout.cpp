#include "core/model/entities/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "core/interfaces/BezierInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/model/entities/text/ShxOutlineService.h"
#include "core/model/entities/text/TrueTypeOutline.h"
#include "platform/com/Runtime.h"
#include "platform/fonts/ShxFontName.h"

namespace ux::text {

namespace {

constexpr LONG kSpaceCode = 32;

using com::ThrowIfFailed;
using Curves = std::vector<com::ComPtr<IUxGeCurve2d>>;

struct Box {
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
};

// The glyph curves of one character in its own frame (origin at 0, scaled to the style's height)
// and the box the outline gives, already at the character's place.
struct CharacterOutline {
    Curves curves;
    std::optional<Box> box;
};

// What the layout reads of a character's style.
struct CharacterStyle {
    com::ComPtr<IUxTextStyle> style;
    double height = 0.0;  // 0 when the style's height is not a positive number
    double space = 0.0;
};

template <class I>
com::ComPtr<I> Create(REFCLSID clsid) {
    com::ComPtr<I> object;
    ThrowIfFailed(com::CreateInstance(clsid, &object));
    return object;
}

// The objects every character needs: points to scale and turn about, a box to make polylines
// from, and the style of characters that have none.
class LayoutTools {
public:
    LayoutTools() : origin_(MakePoint(0.0, 0.0)), bound_(Create<IUxGeBound2d>(CLSID_UxGeBound2d)) {}

    static com::ComPtr<IUxGePoint2d> MakePoint(double x, double y) {
        auto point = Create<IUxGePoint2d>(CLSID_UxGePoint2d);
        ThrowIfFailed(point->set(x, y));
        return point;
    }

    IUxGePoint2d* Origin() const { return origin_.Get(); }

    com::ComPtr<IUxGePolyline2d> MakeBox(const Box& box) const {
        ThrowIfFailed(bound_->set(box.xMin, box.xMax, box.yMin, box.yMax));
        com::ComPtr<IUxGePolyline2d> polyline;
        ThrowIfFailed(bound_->ConvertToPolyline(polyline.Put()));
        if (!polyline) ThrowIfFailed(E_OUTOFMEMORY);
        return polyline;
    }

    const com::ComPtr<IUxTextStyle>& DefaultStyle() {
        if (!defaultStyle_) defaultStyle_ = Create<IUxTextStyle>(CLSID_UxTrueTypeTextStyle);
        return defaultStyle_;
    }

private:
    com::ComPtr<IUxGePoint2d> origin_;
    com::ComPtr<IUxGeBound2d> bound_;
    com::ComPtr<IUxTextStyle> defaultStyle_;
};

CharacterStyle StyleOf(IUxCharItem* item, LayoutTools& tools) {
    CharacterStyle read;
    if (FAILED(item->get_TextStyle(read.style.Put())) || !read.style) read.style = tools.DefaultStyle();
    double height = 0.0, space = 0.0;
    if (FAILED(read.style->get_FontHeight(&height))) height = 0.0;
    if (FAILED(read.style->get_FontSpace(&space))) space = 0.0;
    read.height = std::isfinite(height) && height > 0.0 ? height : 0.0;
    read.space = std::isfinite(space) ? space : 0.0;
    return read;
}

LONG CodeOf(IUxCharItem* item) {
    LONG code = 0;
    return SUCCEEDED(item->get_CharItem(&code)) ? code : 0;
}

std::optional<Box> BoundOf(IUxGeEntity2d* geometry) {
    com::ComPtr<IUxGeBound2d> bound;
    if (FAILED(geometry->boundBlock(bound.Put())) || !bound) return std::nullopt;
    Box box;
    if (FAILED(bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax))) return std::nullopt;
    return box;
}

std::optional<Box> UnionOfBounds(const Curves& curves) {
    std::optional<Box> all;
    for (const auto& curve : curves) {
        const auto box = BoundOf(curve.Get());
        if (!box) continue;
        if (!all) {
            all = box;
            continue;
        }
        all->xMin = std::min(all->xMin, box->xMin);
        all->xMax = std::max(all->xMax, box->xMax);
        all->yMin = std::min(all->yMin, box->yMin);
        all->yMax = std::max(all->yMax, box->yMax);
    }
    return all;
}

// A uniform scaling about the origin. A circular arc keeps its shape only through Curvescale
// (its Scale does nothing); every other class scales through Scale.
void ScaleAboutOrigin(IUxGeCurve2d* curve, double factor, IUxGePoint2d* origin) {
    UXGEOTYPE type = UxPointEnt2dType;
    if (SUCCEEDED(curve->get_type(&type)) && type == UxCircArc2dType) {
        ThrowIfFailed(curve->Curvescale(factor, origin));
        return;
    }
    ThrowIfFailed(curve->Scale(origin, factor, factor));
}

// The service's curves for an SHX character, one unit high. Names that are not bare file names
// never reach the service, whichever object carries them.
Curves ShxCurves(LONG code, IUxShxTextStyle* style) {
    const auto service = CurrentShxOutlineService();
    if (!service) return {};
    com::Bstr mainName, subName;
    if (FAILED(style->GetMainFontName(mainName.Out())) || FAILED(style->GetSubFontName(subName.Out()))) return {};
    if (!fonts::IsBareShxFontName(mainName.View()) || !fonts::IsBareShxFontName(subName.View())) return {};
    com::ComPtr<ISet> set;
    if (service->CalShxOutline(code, style, set.Put()) != S_OK || !set) return {};
    LONG count = 0;
    if (FAILED(set->get_Count(&count))) return {};
    Curves curves;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUnknown> element;
        if (FAILED(set->GetAt(i, element.Put())) || !element) continue;
        if (auto curve = element.As<IUxGeCurve2d>()) curves.push_back(std::move(curve));
    }
    return curves;
}

com::ComPtr<IUxGeCurve2d> MakeBezier(const BezierChain& chain) {
    auto bezier = Create<IUxGeBezier>(CLSID_UxGeBezier);
    for (const ChainPoint& p : chain) ThrowIfFailed(bezier->Add(p.x, p.y));
    auto curve = bezier.As<IUxGeCurve2d>();
    if (!curve) ThrowIfFailed(E_NOINTERFACE);
    return curve;
}

std::optional<TrueTypeGlyph> TrueTypeGlyphOf(LONG code, IUxTrueTypeTextStyle* style) {
    com::Bstr face;
    if (FAILED(style->get_FontName(face.Out()))) return std::nullopt;
    return LoadTrueTypeGlyph(face.Utf8(), code);
}

// The outline of one character to be placed at (x, y): curves scaled by the height in the
// character's own frame, and the box the outline gives (the ink box of the SHX curves, the cell
// box of a TrueType glyph), or none when there are no curves.
CharacterOutline OutlineOf(LONG code, const CharacterStyle& style, double x, double y, LayoutTools& tools) {
    CharacterOutline outline;
    const double h = style.height;
    if (h <= 0.0) return outline;
    std::optional<Box> cellBox;
    if (const auto shx = style.style.As<IUxShxTextStyle>()) {
        outline.curves = ShxCurves(code, shx.Get());
    } else if (const auto trueType = style.style.As<IUxTrueTypeTextStyle>()) {
        const auto glyph = TrueTypeGlyphOf(code, trueType.Get());
        if (!glyph) return outline;
        for (const BezierChain& chain : glyph->contours) outline.curves.push_back(MakeBezier(chain));
        const double unit = h / kGlyphCellHeight;
        cellBox = Box{x + glyph->inkLeft * unit, x + glyph->inkRight * unit, y, y + h};
    }
    if (outline.curves.empty()) return outline;
    for (const auto& curve : outline.curves) ScaleAboutOrigin(curve.Get(), h, tools.Origin());
    if (cellBox) {
        outline.box = cellBox;
    } else if (auto ink = UnionOfBounds(outline.curves)) {
        outline.box = Box{ink->xMin + x, ink->xMax + x, ink->yMin + y, ink->yMax + y};
    }
    return outline;
}

void MoveCurves(const Curves& curves, double dx, double dy) {
    for (const auto& curve : curves) ThrowIfFailed(curve->Move(dx, dy));
}

void RotateCharacter(LaidOutCharacter& character, double angle, IUxGePoint2d* centre) {
    for (const auto& curve : character.outlines) ThrowIfFailed(curve->Rotate(angle, centre));
    const auto box = character.box.As<IUxGeEntity2d>();
    if (!box) ThrowIfFailed(E_NOINTERFACE);
    ThrowIfFailed(box->Rotate(angle, centre));
}

void MoveCharacter(LaidOutCharacter& character, double dx, double dy) {
    MoveCurves(character.outlines, dx, dy);
    const auto box = character.box.As<IUxGeEntity2d>();
    if (!box) ThrowIfFailed(E_NOINTERFACE);
    ThrowIfFailed(box->Move(dx, dy));
}

// Glyph origins advance by the right edge of each character's ink, not by a font advance width;
// FontSpace is a fixed gap in drawing units between consecutive characters.
std::vector<LaidOutCharacter> LayOutStraight(const TextLayoutInput& input, IUxGePoint2d* insertion,
                                             LayoutTools& tools) {
    double x = 0.0, y = 0.0;
    ThrowIfFailed(insertion->get(&x, &y));
    const auto centre = LayoutTools::MakePoint(x, y);
    const double turn = input.rotateAngle * std::numbers::pi / 180.0;
    std::vector<LaidOutCharacter> laidOut;
    for (std::size_t i = 0; i < input.characters.size(); ++i) {
        IUxCharItem* item = input.characters[i].Get();
        const CharacterStyle style = StyleOf(item, tools);
        if (i > 0) x += style.space;
        const LONG code = CodeOf(item);
        LaidOutCharacter character;
        Box box{x, x, y, y + style.height};
        if (code == kSpaceCode) {
            box.xMax = x + 0.5 * style.height;
            x = box.xMax;
        } else {
            CharacterOutline outline = OutlineOf(code, style, x, y, tools);
            MoveCurves(outline.curves, x, y);
            const auto ink = UnionOfBounds(outline.curves);
            if (outline.box) box = *outline.box;
            if (ink && ink->xMax > x) x = ink->xMax;
            character.outlines = std::move(outline.curves);
        }
        character.box = tools.MakeBox(box);
        if (turn != 0.0) RotateCharacter(character, turn, centre.Get());
        laidOut.push_back(std::move(character));
    }
    return laidOut;
}

// The point of the curve at the parameter. A curve that gives no point there (a parameter below
// its range) places the character at its start.
com::ComPtr<IUxGePoint2d> PointAt(IUxGeCurve2d* curve, double param) {
    com::ComPtr<IUxGePoint2d> point;
    ThrowIfFailed(curve->GetPointByParam(param, point.Put()));
    if (!point) ThrowIfFailed(curve->GetPointByParam(0.0, point.Put()));
    if (!point) ThrowIfFailed(E_FAIL);
    return point;
}

// Each character sits at its own parameter, turned to the curve's tangent there; characters do
// not push each other along.
std::vector<LaidOutCharacter> LayOutAlongCurve(const TextLayoutInput& input, IUxGeCurve2d* curve, LayoutTools& tools) {
    double total = 0.0;
    ThrowIfFailed(curve->GetTotalParam(&total));
    std::vector<LaidOutCharacter> laidOut;
    for (const auto& itemPtr : input.characters) {
        IUxCharItem* item = itemPtr.Get();
        const CharacterStyle style = StyleOf(item, tools);
        double param = 0.0;
        ThrowIfFailed(item->get_ParamOnCurve(&param));
        if (param > total) param = total;
        const auto point = PointAt(curve, param);
        double x = 0.0, y = 0.0, tangent = 0.0;
        ThrowIfFailed(point->get(&x, &y));
        if (FAILED(curve->GetTangentByParam(param, &tangent)) || !std::isfinite(tangent)) tangent = 0.0;
        const LONG code = CodeOf(item);
        LaidOutCharacter character;
        Box box{x, x + style.space, y, y + style.height};
        if (code == kSpaceCode) {
            box.xMax = x + 0.5 * style.height;
        } else {
            CharacterOutline outline = OutlineOf(code, style, x, y, tools);
            MoveCurves(outline.curves, x, y);
            if (outline.box) box = *outline.box;
            character.outlines = std::move(outline.curves);
        }
        character.box = tools.MakeBox(box);
        RotateCharacter(character, tangent, point.Get());
        if (input.normalShift != 0.0) {
            const double normal = tangent + std::numbers::pi / 2.0;
            MoveCharacter(character, input.normalShift * std::cos(normal), input.normalShift * std::sin(normal));
        }
        laidOut.push_back(std::move(character));
    }
    return laidOut;
}

}  // namespace

HRESULT LayOutText(const TextLayoutInput& input, std::vector<LaidOutCharacter>* result) {
    if (!result) return E_POINTER;
    result->clear();
    if (!input.alongTangent || !input.anchor) return S_OK;
    return com::GuardCall([&] {
        UXGEOTYPE type = UxPointEnt2dType;
        ThrowIfFailed(input.anchor->get_type(&type));
        LayoutTools tools;
        if (type == UxPointEnt2dType) {
            const auto insertion = input.anchor.As<IUxGePoint2d>();
            if (insertion) *result = LayOutStraight(input, insertion.Get(), tools);
        } else if (const auto curve = input.anchor.As<IUxGeCurve2d>()) {
            *result = LayOutAlongCurve(input, curve.Get(), tools);
        }
        return S_OK;
    });
}

}  // namespace ux::text
