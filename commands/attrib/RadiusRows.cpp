// The size rows of a circular or elliptical arc: its radius, or its two radii, edited in the
// entity's own geometry as one undo step that keeps every other value of the arc.
#include <cmath>
#include <functional>
#include <optional>

#include "commands/attrib/EditMap.h"
#include "commands/base/CommandHelpers.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/OperationInterfaces.h"

namespace kestrix {

namespace {

// A radius below this (zero, negative, or text) is taken as 1.
constexpr double kSmallestRadius = 1e-10;
constexpr double kSameRadius = 1e-10;

com::ComPtr<IUxGeEntity2d> GeometryOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    return geometry;
}

// One radius of the arc: how to read and write it.
struct RadiusSlot {
    // Both functions hold their own copy of the arc's smart pointer, so a slot stays usable after
    // SlotOf has returned. They work on the geometry itself, not on a copy of it.
    std::function<double()> get;
    std::function<void(double)> put;
};

// Gives nothing when there is no geometry or when it is not the kind of arc the code asks for,
// such as "Radius" on an elliptical arc. Every code other than "Radius" and "majorRadius" is taken
// as the minor radius, so callers must pass only the three known codes.
std::optional<RadiusSlot> SlotOf(IUxGeEntity2d* geometry, std::string_view code) {
    if (!geometry) return std::nullopt;
    const com::ComPtr<IUxGeEntity2d> held(geometry);
    auto reader = [](auto arc, auto method) {
        return [arc, method] {
            double value = 0;
            Call(arc, method, &value);
            return value;
        };
    };
    auto writer = [](auto arc, auto method) { return [arc, method](double value) { Call(arc, method, value); }; };
    if (SameCode(code, "Radius")) {
        const auto arc = held.As<IUxGeCircArc2d>();
        if (!arc) return std::nullopt;
        return RadiusSlot{reader(arc, &IUxGeCircArc2d::get_radius), writer(arc, &IUxGeCircArc2d::put_radius)};
    }
    const auto ellipse = held.As<IUxGeEllipArc2d>();
    if (!ellipse) return std::nullopt;
    if (SameCode(code, "majorRadius"))
        return RadiusSlot{reader(ellipse, &IUxGeEllipArc2d::get_majorRadius),
                          writer(ellipse, &IUxGeEllipArc2d::put_majorRadius)};
    return RadiusSlot{reader(ellipse, &IUxGeEllipArc2d::get_minorRadius),
                      writer(ellipse, &IUxGeEllipArc2d::put_minorRadius)};
}

}  // namespace

// A radius the geometry cannot supply gets no row, and a page of kind kNone gets none at all.
void EditMap::AddRadiusRows(AttribBarWriter& rows, IUxDbEntity* entity, SizeRows size) {
    const auto geometry = GeometryOf(entity);
    auto add = [&](std::string_view code, int captionNumber) {
        if (const auto slot = SlotOf(geometry.Get(), code))
            rows.String(code, captions_.Text(captionNumber), DecimalText(slot->get()));
    };
    if (size == SizeRows::kRadius) {
        add("Radius", caption::kRadius);
    } else if (size == SizeRows::kEllipseRadii) {
        add("majorRadius", caption::kMajorRadius);
        add("minorRadius", caption::kMinorRadius);
    }
}

bool EditMap::ApplyRadiusEdit(IUxDbEntity* entity, std::string_view code, std::string_view value) {
    std::string_view row;
    // The row name is taken from the literals, so later calls use the row's own spelling and not
    // that of the incoming code.
    for (std::string_view known : {"Radius", "majorRadius", "minorRadius"})
        if (SameCode(code, known)) row = known;
    if (row.empty()) return false;
    const auto geometry = GeometryOf(entity);
    const auto slot = SlotOf(geometry.Get(), row);
    // The code is a radius code but this arc has no such radius, so the edit counts as handled and
    // nothing changes.
    if (!slot) return true;
    const double old = slot->get();
    AttribBarWriter rows = Rows(kCommonPage);
    // The row always ends up showing what the arc holds.
    if (IsOnLockedLayer(entity)) {
        rows.SetValue(row, DecimalText(old));
        return true;
    }
    double radius = ReadNumber(value);
    // Typing 0 or -5 gives a radius of 1.
    if (radius < kSmallestRadius) radius = 1.0;
    rows.SetValue(row, DecimalText(radius));
    // Tested after the row is rewritten: with 1 held and 0 typed, the row shows 1 and no undo step
    // is made.
    if (std::fabs(radius - old) < kSameRadius) return true;

    // The copy has to be taken before the put, which writes straight into the entity's geometry;
    // afterwards the old radius would be gone. The undo record then gets this copy as the state
    // before and the live geometry as the state after.
    com::ComPtr<IClone> before;
    Call(QueryCore<IClone>(geometry), &IClone::Clone, before.Put());
    slot->put(radius);
    const auto record = NewOperation<IModifyUxDbGraphicsOperation>(CLSID_ModifyUxDbGraphicsOperation, app_.Get());
    Call(record, &IModifyUxDbGraphicsOperation::SetRefObject,
         QueryCore<IUxDbGraphics>(com::ComPtr<IUxDbEntity>(entity)).Get());
    Call(record, &IModifyUxDbGraphicsOperation::ModifyGeometry, QueryCore<IUxGeEntity2d>(before).Get(), geometry.Get());
    PlaceOnUndoStack(record);
    // ITechnicsProp is optional: an entity that does not offer it skips this step. It runs after
    // the put, when the geometry already has the new radius.
    if (const auto technics = com::ComPtr<IUxDbEntity>(entity).As<ITechnicsProp>())
        Call(technics, &ITechnicsProp::InitTechnicsData);
    // Sent last, so listeners find the new radius in place and the undo step already on the stack.
    FireElementEvent(app_.Get(), IdListOf(entity).Get(), ChangeType_ModifyGeo);
    return true;
}

}  // namespace kestrix
