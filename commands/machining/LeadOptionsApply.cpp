/*
 * Turns the dialog's lead values into attributes on each selected path and has a LeadLineBuilder
 * rebuild the path from them, or strips the paths when calculation is off. ApplyCalculated takes a
 * snapshot of the feature-layer contours first; then, for each selected id, WriteLeadPath writes
 * and builds, and LeaveOutCrossingLeads checks the result against that snapshot and rebuilds
 * without the leads that come too near. One RefreshRegion and one LeadEditRecord gather the redraw
 * area and the undo state over the whole run, so both must exist before the first change and be
 * finished after the last.
 */
#include "commands/machining/LeadOptionsApply.h"

#include <cmath>
#include <optional>
#include <vector>

#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/geometry/CurveDiscretization.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/machining/AutoLeadCalculator.h"
#include "commands/machining/LeadCrossing.h"
#include "commands/machining/LeadEditRecord.h"
#include "commands/machining/LeadLineBuilder.h"
#include "commands/machining/RefreshRegion.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "platform/com/Bstr.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The contours the leads are checked against are walked at this step; a lead that comes nearer
// than kCrossingDistance to one of them crosses it (or touches it, which cuts into it as well).
constexpr double kCrossingStep = 0.2;
constexpr int32_t kCrossingLeastPoints = 2;
constexpr double kCrossingDistance = 0.001;

// A contour of a feature layer as the crossing check sees it: its bound at once, its points only
// once a lead comes near, so that a large drawing is not walked whole at every Apply.
struct DrawnContour {
    LONG id = -1;
    // This reference keeps the contour readable even after WriteLeadPath has replaced it in the
    // drawing.
    com::ComPtr<IUxDbEntity> entity;
    ContourBox box;
    // Unset means not walked yet. Set but empty means the walk gave no usable points; that result
    // is kept too, and CrossesAnother then skips the contour.
    std::optional<PointArray> points;

    const PointArray& Points() {
        if (points) return *points;
        points.emplace();
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        const auto curve = geometry ? CoreCurveToAcGe(geometry) : nullptr;
        if (curve && !DiscretizeCurve(curve.get(), kCrossingStep, kCrossingLeastPoints, *points)) points->clear();
        return *points;
    }
};

// Every contour of the drawing's feature layers, in drawing order.
std::vector<DrawnContour> FeatureContours(IZvApplication* app) {
    std::vector<DrawnContour> contours;
    const auto shapes = ShapeTableOf(app);
    for (LONG id : DrawingOrder(SystemTableOf(app).Get())) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto layer = entity ? LayerOf(entity.Get()) : nullptr;
        if (!layer || FlagsOf(layer.Get()).type != UxFeatureLayer) continue;
        const auto bound = EntityBoundOf(entity.Get(), false);
        // Without a bound there is no box to hold against a lead, so the entity stays out of the
        // check.
        if (!bound) continue;
        DrawnContour contour;
        contour.id = id;
        contour.entity = entity;
        Call(bound, &IUxGeBound2d::get, &contour.box.minX, &contour.box.maxX, &contour.box.minY, &contour.box.maxY);
        contours.push_back(std::move(contour));
    }
    return contours;
}

// Compares boxes first and asks for a contour's points only when the boxes meet. The list is not
// const because Points() fills its cache on the way.
bool CrossesAnother(const PointArray& lead, std::vector<DrawnContour>& contours, LONG ownId) {
    if (lead.empty()) return false;
    // Grown by the same distance as the chain test uses: a contour 0.0005 beside the lead's box
    // counts as crossed and must not be dropped by the box test.
    const ContourBox reach = BoxOfPoints(lead).Grown(kCrossingDistance);
    for (DrawnContour& other : contours) {
        // A lead joins its own contour, which would otherwise count as a crossing.
        if (other.id == ownId || !other.box.Meets(reach)) continue;
        const PointArray& points = other.Points();
        if (!points.empty() && ChainsComeWithin(lead, points, kCrossingDistance)) return true;
    }
    return false;
}

com::ComPtr<ISet> TechnicsPaths(const com::ComPtr<IUxDbMachineEngrave>& engrave) {
    com::ComPtr<IDispatch> set;
    Call(engrave, &IUxDbMachineEngrave::GetTechnicGeometrySet, set.Put());
    return QueryCore<ISet>(set);
}

// Unites the box of every member of the entity's technics path into the region.
void UnitePaths(const com::ComPtr<IUxDbMachineEngrave>& engrave, RefreshRegion& region) {
    const auto paths = TechnicsPaths(engrave);
    if (!paths) return;
    LONG count = 0;
    Call(paths, &ISet::get_Count, &count);
    for (LONG index = 0; index < count; ++index) {
        com::ComPtr<IUnknown> item;
        Call(paths, &ISet::GetAt, index, item.Put());
        const auto geometry = item ? item.As<IUxGeEntity2d>() : nullptr;
        if (!geometry) continue;
        com::ComPtr<IUxGeBound2d> bound;
        Call(geometry, &IUxGeEntity2d::boundBlock, bound.Put());
        region.Unite(bound);
    }
}

// Text that does not read as a number counts as 0.
double TypedValue(const std::string& text) { return ReadTypedNumber(text).value_or(0.0); }

// The stored start direction: the side chosen (0 right, 1 left) seen along the output direction.
int StartDirection(int16_t side, VARIANT_BOOL alongCurve) {
    // Left along the curve gives 1 and right gives -1; against the curve the signs swap, so left
    // gives -1 and right gives 1.
    const bool left = side != 0;
    return (alongCurve != VARIANT_FALSE) == left ? 1 : -1;
}

// Both Bstr temporaries live until the end of the full expression, so the raw strings stay valid
// during the call.
void SetAttribute(IExternAttrib* attributes, const char* name, const std::string& value) {
    Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(name).Get(), com::Bstr::FromUtf8(value).Get());
}

// The start point goes to the curve point at the start parameter, with both lead points on it.
void PutStartPoint(IUxDbEntity* entity, ITechnicsProp* technics, IExternAttrib* attributes) {
    const auto curve = CurveOf(entity);
    // Without a curve, or without a point at the parameter below, the stored start point and its
    // attributes stay as they were.
    if (!curve) return;
    double param = 0.0;
    Call(technics, &ITechnicsProp::get_ImportPointParam, &param);
    com::ComPtr<IUxGePoint2d> start;
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, start.Put());
    if (!start) return;
    Call(technics, &ITechnicsProp::put_ImportPoint, start.Get());
    Call(technics, &ITechnicsProp::put_ExportPoint, start.Get());
    double x = 0.0, y = 0.0;
    Call(start, &IUxGePoint2d::get, &x, &y);
    SetAttribute(attributes, "Lead_nStartPoint_X", shell::FormatFixed(x, 4));
    SetAttribute(attributes, "Lead_nStartPoint_Y", shell::FormatFixed(y, 4));
}

// Lengths and angles are stored as text with two decimals, so a typed 2.456 reaches the builder as
// 2.46. One dialog length fills both the arc radius and the line length, whichever lead type is
// chosen.
void WriteOptionAttributes(IExternAttrib* attributes, const LeadOptionValues& v, VARIANT_BOOL alongCurve) {
    const auto fixed = [](const std::string& text) { return shell::FormatFixed(TypedValue(text), 2); };
    // The sign comes from the closing choice alone: a typed 3 or -3 is stored as 3.00 for an
    // overlap and as -3.00 for a gap, which makes ApplyOverlap cut the path's end short.
    const double overlap = std::fabs(TypedValue(v.overlap));
    SetAttribute(attributes, "Lead_Valid", std::to_string(v.calculate));
    SetAttribute(attributes, "Lead_nInType", std::to_string(v.inType));
    SetAttribute(attributes, "Lead_fInArcRadius", fixed(v.inLength));
    SetAttribute(attributes, "Lead_fInLength", fixed(v.inLength));
    SetAttribute(attributes, "Lead_fInAngle", fixed(v.inAngle));
    SetAttribute(attributes, "Lead_nOutType", std::to_string(v.outType));
    SetAttribute(attributes, "Lead_fOutArcRaius", fixed(v.outLength));
    SetAttribute(attributes, "Lead_fOutLength", fixed(v.outLength));
    SetAttribute(attributes, "Lead_fOutAngle", fixed(v.outAngle));
    SetAttribute(attributes, "Lead_nStartDir", std::to_string(StartDirection(v.direction, alongCurve)));
    SetAttribute(attributes, "Lead_fOverLapLength", shell::FormatFixed(v.closing == 1 ? -overlap : overlap, 2));
}

// The texts go in as typed, not in the rounded form the attributes get. The calculate choice is
// not stored.
void StoreDefaults(const LeadOptionValues& v) {
    const auto& settings = LibrarySettings();
    settings.WriteProfileInt(kLeadOptionsSection, "InType", v.inType);
    settings.WriteProfileString(kLeadOptionsSection, "InLineLength", v.inLength);
    settings.WriteProfileString(kLeadOptionsSection, "InAngle", v.inAngle);
    settings.WriteProfileInt(kLeadOptionsSection, "OutType", v.outType);
    settings.WriteProfileString(kLeadOptionsSection, "OutLineLength", v.outLength);
    settings.WriteProfileString(kLeadOptionsSection, "OutAngle", v.outAngle);
    settings.WriteProfileInt(kLeadOptionsSection, "StartDirType", v.direction);
    settings.WriteProfileInt(kLeadOptionsSection, "CloseType", v.closing);
    settings.WriteProfileString(kLeadOptionsSection, "OverLapLength", v.overlap);
}

// Writes the lead definition into one selected path (replacing a plain graphics contour first);
// answers the path's id, or -1 when the entity was passed over.
LONG WriteLeadPath(LONG id, com::ComPtr<IUxDbEntity> entity, const LeadOptionValues& v, LeadEditRecord& record,
                   RefreshRegion& region) {
    if (!entity || IsOnLockedLayer(entity.Get()) || !entity.As<ITechnicsProp>()) return -1;
    if (IsPlainGraphics(entity.Get())) {
        // The replacement has an id of its own. From here on both the entity and the id mean the
        // new one, and the caller needs that id for the selection and the change event.
        entity = MakeMachineEngraveEntity(entity.Get());
        record.Remove(id);
        id = record.Add(entity.Get());
    } else {
        // Must come before the first write below, or the undo step would hold the changed state as
        // the old one.
        record.BeforeChange(id, entity.Get());
    }
    const auto technics = entity.As<ITechnicsProp>();
    const auto attributes = LeadAttributeList(entity.Get());
    // The start point and the attributes must be in place before the builder runs, because it
    // loads them from the entity.
    PutStartPoint(entity.Get(), technics.Get(), attributes.Get());
    VARIANT_BOOL along = VARIANT_TRUE;
    Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
    WriteOptionAttributes(attributes.Get(), v, along);
    LeadLineBuilder builder;
    builder.entity = entity;
    builder.entityId = id;
    builder.Apply();
    // Taken after the rebuild so that the new outline and path are redrawn; the area from before
    // the change is already in the region from the selection's bound.
    region.Unite(EntityBoundOf(entity.Get(), false));
    if (const auto engrave = entity.As<IUxDbMachineEngrave>()) UnitePaths(engrave, region);
    return id;
}

// The automatic lead command's rule for leads set here too: a lead that runs across another
// contour of the drawing (`ownId` is the contour's id before Apply replaced it) is left out, and
// the path rebuilt without it. True when the path lost a lead.
bool LeaveOutCrossingLeads(LONG id, LONG ownId, const com::ComPtr<IUxDbEntity>& entity,
                           std::vector<DrawnContour>& contours) {
    // This builder only reads back what was just written and splits the leads from the contour, so
    // that each can be tested by itself. It stores nothing in the entity.
    LeadLineBuilder builder;
    builder.entity = entity;
    PointArray contour, leadIn, leadOut;
    if (!builder.LoadLeadData() || builder.lead.valid == 0 || !builder.DiscretizeEntity(contour)) return false;
    builder.AddLeadLinesApart(contour, leadIn, leadOut, builder.closed);
    const bool inCrosses = CrossesAnother(leadIn, contours, ownId);
    const bool outCrosses = CrossesAnother(leadOut, contours, ownId);
    if (!inCrosses && !outCrosses) return false;
    const auto attributes = LeadAttributeList(entity.Get());
    const std::string none = shell::FormatFixed(0.0, 2);
    // Only the sizes of the crossing lead go to zero. Lead_Valid, the overlap and the other lead
    // stay, so the path is still built.
    if (inCrosses) {
        for (const char* name : {"Lead_fInArcRadius", "Lead_fInLength"}) SetAttribute(attributes.Get(), name, none);
    }
    if (outCrosses) {
        for (const char* name : {"Lead_fOutArcRaius", "Lead_fOutLength"}) SetAttribute(attributes.Get(), name, none);
    }
    // A fresh builder, since the first one still holds the lead values from before the sizes were
    // zeroed.
    LeadLineBuilder rebuild;
    rebuild.entity = entity;
    rebuild.entityId = id;
    rebuild.Apply();
    return true;
}

void ApplyCalculated(IZvApplication* app, const LeadOptionValues& v) {
    const auto selection = SelectionOf(app);
    const auto shapes = ShapeTableOf(app);
    RefreshRegion region;
    region.Unite(SelectionBoundOf(selection.Get(), true));
    LeadEditRecord record(app);
    IdList changed;
    const IdList selected = SelectedIds(selection.Get());
    // Taken before the loop, while plain contours still have their old ids. That is why the
    // crossing check below gets the selected id as the contour's own and not the id WriteLeadPath
    // returns.
    std::vector<DrawnContour> contours = FeatureContours(app);
    int32_t withoutLeads = 0;
    for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry) {
        const LONG id = WriteLeadPath(*entry, FindEntity(shapes.Get(), *entry), v, record, region);
        if (id < 0) continue;
        changed.push_back(id);
        // Counts paths, not leads: a path that loses both its leads adds one.
        if (LeaveOutCrossingLeads(id, *entry, FindEntity(shapes.Get(), id), contours)) ++withoutLeads;
    }
    // Replaced contours have new ids, so the selection is set up again from the changed list.
    // Entities that were passed over drop out of it.
    Call(selection, &ISelection::Clear);
    for (LONG id : changed) Call(selection, &ISelection::Add, id);
    StoreDefaults(v);
    region.Redraw(app);
    record.Record();
    FireElementEvent(app, NewIdList(changed).Get(), ChangeType_ModifyGeo);
    ReportWithoutLeadLines(withoutLeads);
}

// Works on machine-engrave entities only; a plain contour has no technics path to remove and is
// passed over.
void RemoveLeads(IZvApplication* app) {
    const auto selection = SelectionOf(app);
    const auto shapes = ShapeTableOf(app);
    RefreshRegion region;
    region.Unite(SelectionBoundOf(selection.Get(), true));
    LeadEditRecord record(app);
    const IdList changed = SelectedIds(selection.Get());
    for (LONG id : changed) {
        const auto entity = FindEntity(shapes.Get(), id);
        const auto engrave = entity ? entity.As<IUxDbMachineEngrave>() : nullptr;
        if (!engrave || IsOnLockedLayer(entity.Get())) continue;
        record.BeforeChange(id, entity.Get());
        // The boxes must be gathered before RemoveAll empties the set, or the old path's area
        // would be missing from the redraw.
        UnitePaths(engrave, region);
        // Leads and contour are stored as one polyline, so the whole path goes, not just its lead
        // parts.
        if (const auto paths = TechnicsPaths(engrave)) Call(paths, &ISet::RemoveAll);
        // With Lead_Valid at 0 a later Apply of the builder changes nothing. The other lead
        // attributes keep their values.
        SetAttribute(LeadAttributeList(entity.Get()).Get(), "Lead_Valid", "0");
    }
    region.Redraw(app);
    record.Record();
    FireElementEvent(app, NewIdList(changed).Get(), ChangeType_ModifyGeo);
}

}  // namespace

// Null gives false. The second test matters because an entity can offer both interfaces, and one
// that is already a machine-engrave entity must not be replaced again.
bool IsPlainGraphics(IUxDbEntity* entity) {
    const com::ComPtr<IUxDbEntity> held(entity);
    return held && held.As<IUxDbGraphics>() && !held.As<IUxDbMachineEngrave>();
}

// Does nothing without an application. Any calculate value other than 0 writes leads.
void ApplyLeadOptions(IZvApplication* app, const LeadOptionValues& values) {
    if (!app) return;
    if (values.calculate != 0)
        ApplyCalculated(app, values);
    else
        RemoveLeads(app);
}

}  // namespace kestrix
