// The machine-engrave entity: construction, copies, plain properties, transforms and technics.
#include "commands/machining/UxDbMachineEngrave.h"

#include <cmath>

#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/machining/StoredGeometry.h"
#include "core/interfaces/LayerInterfaces.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr char kSection[] = "IMPORTFILE";

// An independent copy of a core object, as interface I; null for null.
template <class I>
com::ComPtr<I> CloneOf(const com::ComPtr<I>& object) {
    // Absence carries over: a missing lead point in the source stays missing in the copy, so
    // callers need no test of their own.
    if (!object) return nullptr;
    com::ComPtr<IClone> copy;
    Call(QueryCore<IClone>(object), &IClone::Clone, copy.Put());
    return QueryCore<I>(copy);
}

// Compared with VARIANT_FALSE, so every nonzero answer counts as closed, not only VARIANT_TRUE
// (-1).
bool IsClosed(IUxGeCurve2d* curve) {
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    return closed != VARIANT_FALSE;
}

double TotalParam(IUxGeCurve2d* curve) {
    double total = 0.0;
    Call(curve, &IUxGeCurve2d::GetTotalParam, &total);
    return total;
}

com::ComPtr<IUxGePoint2d> PointAt(IUxGeCurve2d* curve, double param) {
    com::ComPtr<IUxGePoint2d> point;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, point.Put());
    return point;
}

// Keeps an accumulated rotation in [-180, 180]: whole turns go first (truncated, as the stored
// angle always was), then one more turn when it lies beyond a half turn.
double NormalizedRotation(double degrees) {
    // Only whole degrees take part in the fmod, so the fraction is kept as it was: for 725.5,
    // whole is 725, its remainder 5, and 720 is taken off, leaving 5.5.
    if (degrees > 360.0) {
        const double whole = std::trunc(degrees);
        degrees -= whole - std::fmod(whole, 360.0);
    } else if (degrees < -360.0) {
        const double whole = std::trunc(std::fabs(degrees));
        degrees += whole - std::fmod(whole, 360.0);
    }
    // The limits themselves stay, so 180 and -180 are both possible results. For -570 the step
    // above leaves -210, and this one makes it 150.
    if (degrees > 180.0)
        degrees -= 360.0;
    else if (degrees < -180.0)
        degrees += 360.0;
    return degrees;
}

}  // namespace

EngraveColors ReadEngraveColors() {
    const auto& settings = LibrarySettings();
    EngraveColors colors;
    // Read as a number and truncated; a value beyond the integers (a damaged file) counts as 1.
    const double useDifferent = shell::ParseDouble(settings.ReadProfileString(kSection, "UseDifferentColor", "1"));
    // The range test has to precede the cast, since converting a double beyond int32_t is
    // undefined. A NaN fails the comparison as well and yields 1; a parsed 0.9 becomes 0.
    colors.useDifferentColor = std::fabs(useDifferent) < 2147483647.0 ? static_cast<int32_t>(useDifferent) : 1;
    // The fallback texts here and below equal the defaults in EngraveColors; change both together.
    colors.innerColor =
        static_cast<OLE_COLOR>(shell::ParseInt(settings.ReadProfileString(kSection, "InnerColor", "8388863")));
    colors.outColor =
        static_cast<OLE_COLOR>(shell::ParseInt(settings.ReadProfileString(kSection, "OutColor", "4227072")));
    return colors;
}

// A clone passes through here too, so it can differ in colour from its source when the settings
// changed in between.
UxDbMachineEngrave::UxDbMachineEngrave() : colors_(ReadEngraveColors()) {}

HRESULT UxDbMachineEngrave::FinalConstruct() {
    return com::GuardCall([&] {
        // A point stands in as the geometry until put_Geometry brings the contour, so a new entity
        // has something to transform and measure.
        geometry_ = CreateCoreObject<IUxGeEntity2d>(CLSID_UxGePoint2d);
        attributes_ = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
        technics_ = CreateCoreObject<ISet>(CLSID_Set);
        return S_OK;
    });
}

// Hands out the entity's own set, not a copy: what a caller adds or removes there changes the path
// that is drawn, transformed and cloned.
HRESULT UxDbMachineEngrave::GetTechnicGeometrySet(IDispatch** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!technics_) return E_POINTER;
    return technics_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(pVal));
}

// ---- copies ----

std::vector<com::ComPtr<IUxGeEntity2d>> UxDbMachineEngrave::PathItems() const {
    // A snapshot of pointers, not of shapes. The items are still the set's own objects, so
    // transforming them through this list changes the path, while emptying the set leaves the list
    // intact.
    std::vector<com::ComPtr<IUxGeEntity2d>> items;
    LONG count = 0;
    Call(technics_, &ISet::get_Count, &count);
    for (LONG index = 0; index < count; ++index) {
        com::ComPtr<IUnknown> item;
        Call(technics_, &ISet::GetAt, index, item.Put());
        items.push_back(QueryCore<IUxGeEntity2d>(item));
    }
    return items;
}

// The set is emptied and refilled rather than exchanged, so a pointer from GetTechnicGeometrySet
// goes on showing the current path. Without cloneThem the items are shared with whoever passed
// them.
void UxDbMachineEngrave::ReplacePathItems(const std::vector<com::ComPtr<IUxGeEntity2d>>& items, bool cloneThem) {
    Call(technics_, &ISet::RemoveAll);
    for (const auto& item : items) {
        const auto added = cloneThem ? CloneOf(item) : item;
        Call(technics_, &ISet::Add, added.Get());
    }
}

void UxDbMachineEngrave::CopyFrom(const UxDbMachineEngrave& source) {
    fields_ = source.fields_;
    // The layer is shared with the source, whereas the geometry, attributes, lead points and path
    // items below become independent clones.
    layer_ = source.layer_;
    // Without a source geometry the present one stays; the attributes and lead points, by
    // contrast, become null when the source has none.
    if (source.geometry_) geometry_ = CloneOf(source.geometry_);
    attributes_ = CloneOf(source.attributes_);
    importPoint_ = CloneOf(source.importPoint_);
    exportPoint_ = CloneOf(source.exportPoint_);
    ReplacePathItems(source.PathItems(), true);
}

HRESULT UxDbMachineEngrave::Clone(IClone** pRes) {
    if (!pRes) return E_POINTER;
    *pRes = nullptr;
    return com::GuardCall([&] {
        auto copy = com::MakeObject<UxDbMachineEngrave>();
        if (!copy) return E_OUTOFMEMORY;
        // pRes is filled only once CopyFrom has returned, so a failure leaves it null. The AddRef
        // below is the caller's reference; the one held by copy goes when the lambda ends.
        copy->CopyFrom(*this);
        *pRes = static_cast<IClone*>(copy.Get());
        (*pRes)->AddRef();
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::Clonefrom(IClone* pClone) {
    com::ComPtr<IMachineEngraveSelf> source;
    // Null and objects of other classes are passed over with S_OK, so the result does not tell a
    // caller whether anything was copied.
    if (!pClone || FAILED(pClone->QueryInterface(IMachineEngraveSelf::iid, source.PutVoid())) || !source) return S_OK;
    // Copying onto itself would only swap every part for a clone and cut the link to pointers
    // already handed out.
    if (source->Self() == this) return S_OK;
    return com::GuardCall([&] {
        CopyFrom(*source->Self());
        return S_OK;
    });
}

// ---- entity properties ----

HRESULT UxDbMachineEngrave::get_type(UXDBTYPE* pVal) { return GetPlain(UxDbCustomType, pVal); }

HRESULT UxDbMachineEngrave::get_Layer(IUxLayer** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!layer_) return S_OK;
    return layer_->QueryInterface(IUxLayer::iid, reinterpret_cast<void**>(pVal));
}

// Keeps a reference to the caller's layer; null takes the entity off its layer. Without a layer
// there are no markers, and drawing needs a symbol from the caller unless output is off.
HRESULT UxDbMachineEngrave::put_Layer(IUxLayer* newVal) {
    layer_ = com::ComPtr<IUxLayer>(newVal);
    return S_OK;
}

HRESULT UxDbMachineEngrave::get_Geometry(IUxGeEntity2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The answer is S_OK even without a geometry, so callers must test the pointer. It is the
    // entity's own object, not a clone.
    if (geometry_) geometry_->QueryInterface(IUxGeEntity2d::iid, reinterpret_cast<void**>(pVal));
    return S_OK;
}

// Null is ignored, so the contour cannot be removed here. Lead points, start parameter and path
// items keep their values: InitTechnicsData resets the first two, and the path changes only
// through its set.
HRESULT UxDbMachineEngrave::put_Geometry(IUxGeEntity2d* newVal) {
    if (newVal && newVal != geometry_.Get()) geometry_ = com::ComPtr<IUxGeEntity2d>(newVal);
    return S_OK;
}

HRESULT UxDbMachineEngrave::get_UxAttribute(IExternAttrib** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    if (!attributes_) return S_OK;
    return attributes_->QueryInterface(IExternAttrib::iid, reinterpret_cast<void**>(pVal));
}

HRESULT UxDbMachineEngrave::put_UxAttribute(IExternAttrib* newVal) {
    attributes_ = com::ComPtr<IExternAttrib>(newVal);
    return S_OK;
}

HRESULT UxDbMachineEngrave::get_FillMode(LONG* pVal) {
    if (!pVal) return E_POINTER;
    return com::GuardCall([&] {
        const auto curve = Curve();
        if (!curve) return E_POINTER;
        // The 0 is written back to the field, so a mode set on an open contour is gone after one
        // read, even if the contour is closed later.
        if (!IsClosed(curve.Get())) fields_.fillMode = 0;
        *pVal = fields_.fillMode;
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::Next(VARIANT, VARIANT_BOOL* pRes) { return GetPlain<VARIANT_BOOL>(VARIANT_FALSE, pRes); }

HRESULT UxDbMachineEngrave::GetClassID(CLSID* pClassID) { return GetPlain(CLSID_UxDbMachineEngrave, pClassID); }

// ---- transforms ----

// The contour, both lead points and, when asked, every path item, each as geometry.
template <class Apply>
void UxDbMachineEngrave::ForEachTransformed(bool withPath, Apply&& apply) {
    // Apply works in place on the entity's own objects, so nothing is stored back. An object must
    // therefore appear only once among contour, lead points and path: a set holding the contour
    // object itself would have it transformed twice.
    if (geometry_) apply(geometry_);
    if (importPoint_) apply(QueryCore<IUxGeEntity2d>(importPoint_));
    if (exportPoint_) apply(QueryCore<IUxGeEntity2d>(exportPoint_));
    if (!withPath) return;
    for (const auto& item : PathItems()) apply(item);
}

HRESULT UxDbMachineEngrave::Move(double xOffset, double yOffset) {
    return com::GuardCall([&] {
        ForEachTransformed(
            true, [&](const com::ComPtr<IUxGeEntity2d>& g) { Call(g, &IUxGeEntity2d::Move, xOffset, yOffset); });
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::Rotate(IUxGePoint2d* pPt, double radian) {
    const double degrees = radian;  // the entity contract passes degrees
    // A missing centre or a zero angle is no error, merely nothing to do.
    if (!pPt || degrees == 0.0) return S_OK;
    return com::GuardCall([&] {
        fields_.rotateAngle += degrees;
        // The geometry turns by radians while rotateAngle adds up degrees: 90 becomes about 1.5708
        // here.
        const double angle = degrees * 0.017453292519943295;
        ForEachTransformed(true,
                           [&](const com::ComPtr<IUxGeEntity2d>& g) { Call(g, &IUxGeEntity2d::Rotate, angle, pPt); });
        // From 170, a turn of 30 gives 200, which is stored as -160.
        fields_.rotateAngle = NormalizedRotation(fields_.rotateAngle);
        return S_OK;
    });
}

// The path items are scaled too: the output side cuts them, so they must stay on the contour.
HRESULT UxDbMachineEngrave::Scale(IUxGePoint2d* pPt, double xScale, double yScale) {
    if (!pPt) return S_OK;
    return com::GuardCall([&] {
        ForEachTransformed(
            true, [&](const com::ComPtr<IUxGeEntity2d>& g) { Call(g, &IUxGeEntity2d::Scale, pPt, xScale, yScale); });
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::mirror(IUxGeLineSeg2d* pMirrorLine) {
    return com::GuardCall([&] {
        // The stored rotateAngle is not touched by a mirror, nor are the array offsets.
        ForEachTransformed(true,
                           [&](const com::ComPtr<IUxGeEntity2d>& g) { Call(g, &IUxGeEntity2d::mirror, pMirrorLine); });
        return S_OK;
    });
}

// ---- technics ----

com::ComPtr<IUxGeCurve2d> UxDbMachineEngrave::Curve() const {
    // Null means either no geometry or one that is no curve; callers handle both with one test.
    return geometry_ ? geometry_.As<IUxGeCurve2d>() : nullptr;
}

void UxDbMachineEngrave::CopyCoordinates(IUxGePoint2d* from, com::ComPtr<IUxGePoint2d>& own) {
    double x = 0.0;
    double y = 0.0;
    // Only the coordinates are taken over, so the caller's point and the entity's stay separate
    // objects. InitTechnicsData relies on this when it sets both lead points from one start.
    Call(from, &IUxGePoint2d::get, &x, &y);
    if (!own) own = QueryCore<IUxGePoint2d>(NewGeometryOfType(0));
    Call(own, &IUxGePoint2d::set, x, y);
}

HRESULT UxDbMachineEngrave::InitTechnicsData() {
    return com::GuardCall([&] {
        // These resets come before the geometry test, so they hold even when the call ends in
        // E_POINTER.
        fields_.outPrintDir = VARIANT_TRUE;
        fields_.importPointParam = 0.0;
        fields_.showTechnics = VARIANT_TRUE;
        if (!geometry_) return E_POINTER;
        com::ComPtr<IUxGePoint2d> start;
        if (const auto curve = Curve()) {
            start = PointAt(curve.Get(), fields_.importPointParam);
        } else {
            // With no curve there is no parameter to start from, so the centre of the bounding box
            // serves as the start.
            com::ComPtr<IUxGeBound2d> bound;
            Call(geometry_, &IUxGeEntity2d::boundBlock, bound.Put());
            Call(bound, &IUxGeBound2d::GetCenter, start.Put());
        }
        if (!start) return S_OK;
        CopyCoordinates(start.Get(), importPoint_);
        CopyCoordinates(start.Get(), exportPoint_);
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::put_OutPrintDir(VARIANT_BOOL newVal) {
    fields_.outPrintDir = newVal;
    return com::GuardCall([&] {
        const auto curve = Curve();
        // An open contour can only be started at one of its ends: with a total of 4, going along
        // it starts at 0 and going against it at 4. A closed contour keeps its start parameter.
        if (curve && !IsClosed(curve.Get())) fields_.importPointParam = newVal ? 0.0 : TotalParam(curve.Get());
        return S_OK;
    });
}

// A clone of the own point, else the contour point at the start parameter (the start when the
// parameter lies off the curve); none for a geometry that is no closed curve.
com::ComPtr<IUxGePoint2d> UxDbMachineEngrave::LeadPointOrDefault(const com::ComPtr<IUxGePoint2d>& own) const {
    const auto curve = Curve();
    if (!curve || !IsClosed(curve.Get())) return nullptr;
    // Cloned, so a caller who moves the returned point does not move the entity's; put_ImportPoint
    // and put_ExportPoint are the way to do that.
    if (own) return CloneOf(own);
    const double param = fields_.importPointParam;
    // Both ends belong to the curve: with a total of 4, 2.5 and 4 are used as they are, while -1
    // and 5 fall back to 0.
    const bool onCurve = param >= 0.0 && param <= TotalParam(curve.Get());
    return PointAt(curve.Get(), onCurve ? param : 0.0);
}

HRESULT UxDbMachineEngrave::get_ImportPoint(IUxGePoint2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return com::GuardCall([&] { return LeadPointOrDefault(importPoint_).CopyTo(pVal); });
}

HRESULT UxDbMachineEngrave::get_ExportPoint(IUxGePoint2d** pVal) {
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    return com::GuardCall([&] { return LeadPointOrDefault(exportPoint_).CopyTo(pVal); });
}

HRESULT UxDbMachineEngrave::put_ImportPoint(IUxGePoint2d* newVal) {
    // Null leaves the present lead point in place rather than clearing it.
    if (!newVal) return S_OK;
    return com::GuardCall([&] {
        CopyCoordinates(newVal, importPoint_);
        return S_OK;
    });
}

HRESULT UxDbMachineEngrave::put_ExportPoint(IUxGePoint2d* newVal) {
    if (!newVal) return S_OK;
    return com::GuardCall([&] {
        CopyCoordinates(newVal, exportPoint_);
        return S_OK;
    });
}

}  // namespace kestrix
