// The G-code path entity: its items, copies, bound cache, moves, hit and rectangle tests and
// drawing.
#include "commands/machining/UxDbGCode.h"

#include <cmath>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/DisplayInterfaces.h"
#include "core/interfaces/LayerInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/TopoInterfaces.h"

namespace kestrix {

namespace {

// A polyline whose points all lie this close together in x and y is drawn as its first point.
constexpr double kPointLikeSize = 1e-10;

// Only x and y are passed on, so points that differ in z alone land on the same place. No points
// give an empty polyline, which the callers below filter out first.
com::ComPtr<IUxGePolyline2d> CorePolyline(const std::vector<ge::Point3d>& points) {
    auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    for (const ge::Point3d& p : points) Call(polyline, &IUxGePolyline2d::Add, p.x, p.y);
    return polyline;
}

// A segment becomes a polyline of two points, so that drawing and the rectangle test handle it
// through the same calls as a polyline.
com::ComPtr<IUxGePolyline2d> CoreSegment(const ge::LineSeg3d& segment) {
    return CorePolyline({segment.startPoint(), segment.endPoint()});
}

com::ComPtr<IUxGePoint2d> CorePoint(double x, double y) {
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, x, y);
    return point;
}

// The counter-clockwise core arc an arc item stands for.
com::ComPtr<IUxGeCircArc2d> CoreArc(const ge::CircArc3d& arc) {
    const auto center = CorePoint(arc.center().x, arc.center().y);
    auto core = CreateCoreObject<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    Call(core, &IUxGeCircArc2d::set, center.Get(), arc.radius(), arc.startAng(), arc.endAng(), nullptr, VARIANT_FALSE);
    return core;
}

// Members of a composite item: polylines, segments and arcs only (CopyPathCurve keeps no other).
const std::vector<ge::Curve3dPtr>& MembersOf(const ge::Curve3d& composite) {
    // The cast is unchecked: call this only after type() has answered kCompositeCrv3d, as both
    // switches below do.
    return static_cast<const ge::CompositeCurve3d&>(composite).curves();
}

// Needs at least one point. Both sides of the box must be under the limit: points (0, 0) and (0,
// 1e-11) give sides 0 and 1e-11 and count as a point, while (0, 0) and (1, 0) give a side of 1 and
// do not.
bool PointLike(const ge::Polyline3d& polyline) {
    if (polyline.numFitPoints() == 1) return true;
    PathBox box;
    AddCurveToBox(polyline, box);
    return box.xMax - box.xMin < kPointLikeSize && box.yMax - box.yMin < kPointLikeSize;
}

// Draws one curve; `singlePointRule` draws a point-like top-level polyline as its first point.
struct PathPainter {
    // Both pointers are borrowed and must outlive the painter; DrawWith keeps the symbol
    // referenced while it paints.
    IDisplay* display;
    IUxSymbol* symbol;
    double xOffset;
    double yOffset;

    void Curve(const ge::Curve3d& curve, bool singlePointRule) const {
        switch (curve.type()) {
        case ge::EntityId::kPolyline3d:
            return Polyline(static_cast<const ge::Polyline3d&>(curve), singlePointRule);
        case ge::EntityId::kLineSeg3d:
            Call(display, &IDisplay::DrawPolyline, CoreSegment(static_cast<const ge::LineSeg3d&>(curve)).Get(), symbol,
                 nullptr, xOffset, yOffset);
            return;
        case ge::EntityId::kCircArc3d:
            Call(display, &IDisplay::DrawCircle, CoreArc(static_cast<const ge::CircArc3d&>(curve)).Get(), symbol,
                 nullptr, xOffset, yOffset);
            return;
        case ge::EntityId::kCompositeCrv3d:
            // Members are painted with the rule off, so a tiny polyline inside a composite stays a
            // polyline and is not turned into a point.
            for (const auto& member : MembersOf(curve)) Curve(*member, false);
            return;
        default:
            return;
        }
    }

    // A polyline without points draws nothing.
    void Polyline(const ge::Polyline3d& polyline, bool singlePointRule) const {
        if (polyline.numFitPoints() == 0) return;
        if (singlePointRule && PointLike(polyline)) {
            const ge::Point3d first = polyline.fitPointAt(0);
            Call(display, &IDisplay::DrawPoint, CorePoint(first.x, first.y).Get(), symbol, nullptr, xOffset, yOffset);
            return;
        }
        Call(display, &IDisplay::DrawPolyline, CorePolyline(polyline.points()).Get(), symbol, nullptr, xOffset,
             yOffset);
    }
};

// Whether one curve meets the rectangle.
struct RectangleTest {
    // Borrowed from the caller of IsIntersectRect for the length of that call, whereas the ITopo
    // helper is owned and shared by the tests of all items.
    IUxGeBound2d* rectangle;
    com::ComPtr<ITopo> topo;

    bool Meets(IUxGeCurve2d* curve) const {
        VARIANT_BOOL meets = VARIANT_FALSE;
        Call(topo, &ITopo::GetIsIntersectBound, curve, rectangle, &meets);
        return meets != VARIANT_FALSE;
    }

    bool Curve(const ge::Curve3d& curve, bool singlePointRule) const {
        switch (curve.type()) {
        case ge::EntityId::kPolyline3d: {
            const auto& polyline = static_cast<const ge::Polyline3d&>(curve);
            if (polyline.numFitPoints() == 0) return false;
            // The count decides here, not the size as in PointLike: a single point is tested for
            // lying in the rectangle with tolerance 0, and two coincident points still go to ITopo
            // as a polyline.
            if (singlePointRule && polyline.numFitPoints() == 1) {
                const ge::Point3d p = polyline.fitPointAt(0);
                VARIANT_BOOL inside = VARIANT_FALSE;
                Call(rectangle, &IUxGeBound2d::IsIncludePoint, CorePoint(p.x, p.y).Get(), 0.0, &inside);
                return inside != VARIANT_FALSE;
            }
            return Meets(QueryCore<IUxGeCurve2d>(CorePolyline(polyline.points())).Get());
        }
        case ge::EntityId::kLineSeg3d:
            return Meets(QueryCore<IUxGeCurve2d>(CoreSegment(static_cast<const ge::LineSeg3d&>(curve))).Get());
        case ge::EntityId::kCircArc3d:
            return Meets(QueryCore<IUxGeCurve2d>(CoreArc(static_cast<const ge::CircArc3d&>(curve))).Get());
        case ge::EntityId::kCompositeCrv3d: {
            // The first member that meets the rectangle settles the answer; a composite without
            // members meets nothing.
            for (const auto& member : MembersOf(curve))
                if (Curve(*member, false)) return true;
            return false;
        }
        default:
            return false;
        }
    }
};

}  // namespace

HRESULT UxDbGCode::FinalConstruct() {
    return com::GuardCall([&] {
        // This point is not computed from the items and Move does not shift it; it is what
        // get_Geometry hands out.
        referencePoint_ = CreateCoreObject<IUxGeEntity2d>(CLSID_UxGePoint2d);
        return S_OK;
    });
}

// ---- items ----

HRESULT UxDbGCode::Add(const ge::Curve3d* pAcCurve3d, VARIANT_BOOL bIsClockWise) {
    // Set before the argument is checked, so a refused curve also makes the cache stale. That
    // costs one recomputation of the box and cannot leave an outdated one in use.
    hasModify_ = VARIANT_TRUE;
    if (!pAcCurve3d) return E_POINTER;
    return com::GuardCall([&] {
        // The entity keeps its own copy, so the caller may change or free its curve afterwards. A
        // kind that CopyPathCurve does not keep comes back null and is refused, which is why the
        // other methods can use item.curve without a null test.
        auto copy = CopyPathCurve(*pAcCurve3d);
        if (!copy) return E_INVALIDARG;
        items_.push_back({std::move(copy), bIsClockWise});
        return S_OK;
    });
}

// Drops the items but leaves speed and layer as they are. Read and Exit both rely on this.
HRESULT UxDbGCode::Clear() {
    hasModify_ = VARIANT_TRUE;
    items_.clear();
    return S_OK;
}

HRESULT UxDbGCode::GetCount(LONG* pVal) { return GetPlain(static_cast<LONG>(items_.size()), pVal); }

// An index out of range is no error: with three items, index 3 returns S_OK with *pVal FALSE, a
// null curve and the clockwise flag untouched. The curve handed out still belongs to the entity
// and is valid only until its item is removed, as by Clear or Read; Add does not invalidate it,
// because the list holds pointers to the curves.
HRESULT UxDbGCode::GetCurve(LONG nIndex, const ge::Curve3d** pCurve, VARIANT_BOOL* bIsClockWise, VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    if (pCurve) *pCurve = nullptr;
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= items_.size()) return S_OK;
    const GCodeItem& item = items_[static_cast<size_t>(nIndex)];
    if (pCurve) *pCurve = item.curve.get();
    if (bIsClockWise) *bIsClockWise = item.clockwise;
    *pVal = VARIANT_TRUE;
    return S_OK;
}

// The curves are copied one by one, so moving the clone leaves this path alone. The layer is
// shared: both entities refer to the same layer object.
HRESULT UxDbGCode::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        auto copy = com::MakeObject<UxDbGCode>();
        if (!copy) return E_OUTOFMEMORY;
        copy->speed_ = speed_;
        copy->layer_ = layer_;
        for (const GCodeItem& item : items_) copy->items_.push_back({CopyPathCurve(*item.curve), item.clockwise});
        copy->hasModify_ = hasModify_;
        // A stale box is not worth copying: the clone has taken over the raised flag too and
        // computes its own box at the first GetBound.
        if (!hasModify_) copy->bound_ = bound_;
        *pRes = static_cast<IClone*>(copy.Get());
        (*pRes)->AddRef();
        return S_OK;
    });
}

// ---- entity properties ----

HRESULT UxDbGCode::get_Layer(IUxLayer** pVal) {
    if (!pVal) return E_POINTER;
    return layer_.CopyTo(pVal);
}

HRESULT UxDbGCode::put_Layer(IUxLayer* newVal) {
    layer_ = com::ComPtr<IUxLayer>(newVal);
    return S_OK;
}

HRESULT UxDbGCode::get_Geometry(IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    return referencePoint_.CopyTo(pVal);
}

HRESULT UxDbGCode::get_UxAttribute(IExternAttrib** pVal) { return GetPlain<IExternAttrib*>(nullptr, pVal); }

// ---- bound, moves and tests ----

void UxDbGCode::RecomputeBound() {
    // Starts from a fresh box, not from bound_, so that the result can also shrink after items
    // were removed.
    PathBox box;
    for (const GCodeItem& item : items_) AddCurveToBox(*item.curve, box);
    bound_ = box;
    hasModify_ = VARIANT_FALSE;
}

// The box is computed on demand, so a series of Add calls costs one pass over the items at the
// next GetBound and not one pass per call.
HRESULT UxDbGCode::GetBound(IUxGeBound2d** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        if (hasModify_) RecomputeBound();
        auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
        // Both x limits come first, then both y limits.
        Call(bound, &IUxGeBound2d::set, bound_.xMin, bound_.xMax, bound_.yMin, bound_.yMax);
        return bound.CopyTo(pRes);
    });
}

HRESULT UxDbGCode::Move(double xOffset, double yOffset) {
    const ge::Vector3d offset(xOffset, yOffset, 0.0);
    for (GCodeItem& item : items_) item.curve->translateBy(offset);
    // A shift moves the box by the same amount as the curves: limits 0 to 10 moved by 5 become 5
    // to 15. A stale box is left alone, since the later recomputation reads the curves where they
    // are now.
    if (!hasModify_) {
        bound_.xMin += xOffset;
        bound_.xMax += xOffset;
        bound_.yMin += yOffset;
        bound_.yMax += yOffset;
    }
    return S_OK;
}

HRESULT UxDbGCode::HitTest(IUxGePoint2d* pHitPt, double tol, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    return com::GuardCall([&] {
        double x = 0.0;
        double y = 0.0;
        Call(pHitPt, &IUxGePoint2d::get_X, &x);
        Call(pHitPt, &IUxGePoint2d::get_Y, &y);
        // Quick rejection by the box widened by the tolerance: with xMax 10 and tol 0.5, x = 10.4
        // goes on to the curves and x = 10.6 is a miss. With a stale box the step is skipped and
        // every curve may be tested, because an old box could reject a real hit.
        if (!hasModify_ &&
            !(x + tol >= bound_.xMin && x <= bound_.xMax + tol && y + tol >= bound_.yMin && y <= bound_.yMax + tol))
            return S_OK;
        for (const GCodeItem& item : items_) {
            if (HitsCurve(*item.curve, x, y, tol)) {
                *pRes = VARIANT_TRUE;
                break;
            }
        }
        return S_OK;
    });
}

HRESULT UxDbGCode::IsIntersectRect(IUxGeBound2d* pBound, VARIANT_BOOL* pRes) {
    if (!pRes) return E_POINTER;
    *pRes = VARIANT_FALSE;
    // An empty path answers FALSE before the topology helper is created.
    if (items_.empty()) return S_OK;
    return com::GuardCall([&] {
        const RectangleTest test{pBound, CreateCoreObject<ITopo>(CLSID_Topo)};
        for (const GCodeItem& item : items_) {
            if (test.Curve(*item.curve, true)) {
                *pRes = VARIANT_TRUE;
                break;
            }
        }
        return S_OK;
    });
}

// ---- drawing ----

HRESULT UxDbGCode::Draw(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset) {
    return DrawWith(pDisplay, pSym, xOffset, yOffset, SymbolChoice::Normal);
}

HRESULT UxDbGCode::DrawSelected(IDisplay* pDisplay, IUxSymbol* pSymbol, double xOffset, double yOffset) {
    return DrawWith(pDisplay, pSymbol, xOffset, yOffset, SymbolChoice::Selected);
}

// The last three arguments have no effect; the result is the same as that of Draw.
HRESULT UxDbGCode::Draw2(IDisplay* pDisplay, IUxSymbol* pSym, double xOffset, double yOffset, double, double, double) {
    return DrawWith(pDisplay, pSym, xOffset, yOffset, SymbolChoice::Normal);
}

// A symbol given by the caller wins over the layer's, and `choice` matters only when none is
// given. Without a display, or without a symbol from either source, nothing is drawn and the call
// still succeeds.
HRESULT UxDbGCode::DrawWith(IDisplay* display, IUxSymbol* symbol, double xOffset, double yOffset, SymbolChoice choice) {
    if (!display) return S_OK;
    return com::GuardCall([&] {
        com::ComPtr<IUxSymbol> chosen(symbol);
        if (!chosen && layer_)
            Call(layer_, choice == SymbolChoice::Selected ? &IUxLayer::get_SelSymbol : &IUxLayer::get_Symbol,
                 chosen.Put());
        if (!chosen) return S_OK;
        const PathPainter painter{display, chosen.Get(), xOffset, yOffset};
        // Items are painted in list order. The point rule is on for them because they are the top
        // level.
        for (const GCodeItem& item : items_) painter.Curve(*item.curve, true);
        return S_OK;
    });
}

}  // namespace kestrix
