#include "commands/machining/LeadOptionsApply.h"

#include <cmath>

#include "commands/base/CommandHelpers.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/base/library/TypedNumbers.h"
#include "commands/machining/AutoLeadCalculator.h"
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

double TypedValue(const std::string& text) { return ReadTypedNumber(text).value_or(0.0); }

// The stored start direction: the side chosen (0 right, 1 left) seen along the output direction.
int StartDirection(int16_t side, VARIANT_BOOL alongCurve) {
    const bool left = side != 0;
    return (alongCurve != VARIANT_FALSE) == left ? 1 : -1;
}

void SetAttribute(IExternAttrib* attributes, const char* name, const std::string& value) {
    Call(attributes, &IExternAttrib::SetAttrib, com::Bstr::FromUtf8(name).Get(), com::Bstr::FromUtf8(value).Get());
}

// The start point goes to the curve point at the start parameter, with both lead points on it.
void PutStartPoint(IUxDbEntity* entity, ITechnicsProp* technics, IExternAttrib* attributes) {
    const auto curve = CurveOf(entity);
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

void WriteOptionAttributes(IExternAttrib* attributes, const LeadOptionValues& v, VARIANT_BOOL alongCurve) {
    const auto fixed = [](const std::string& text) { return shell::FormatFixed(TypedValue(text), 2); };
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
        entity = MakeMachineEngraveEntity(entity.Get());
        record.Remove(id);
        id = record.Add(entity.Get());
    } else {
        record.BeforeChange(id, entity.Get());
    }
    const auto technics = entity.As<ITechnicsProp>();
    const auto attributes = LeadAttributeList(entity.Get());
    PutStartPoint(entity.Get(), technics.Get(), attributes.Get());
    VARIANT_BOOL along = VARIANT_TRUE;
    Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
    WriteOptionAttributes(attributes.Get(), v, along);
    LeadLineBuilder builder;
    builder.entity = entity;
    builder.entityId = id;
    builder.Apply();
    region.Unite(EntityBoundOf(entity.Get(), false));
    if (const auto engrave = entity.As<IUxDbMachineEngrave>()) UnitePaths(engrave, region);
    return id;
}

void ApplyCalculated(IZvApplication* app, const LeadOptionValues& v) {
    const auto selection = SelectionOf(app);
    const auto shapes = ShapeTableOf(app);
    RefreshRegion region;
    region.Unite(SelectionBoundOf(selection.Get(), true));
    LeadEditRecord record(app);
    IdList changed;
    const IdList selected = SelectedIds(selection.Get());
    for (auto entry = selected.rbegin(); entry != selected.rend(); ++entry) {
        const LONG id = WriteLeadPath(*entry, FindEntity(shapes.Get(), *entry), v, record, region);
        if (id >= 0) changed.push_back(id);
    }
    Call(selection, &ISelection::Clear);
    for (LONG id : changed) Call(selection, &ISelection::Add, id);
    StoreDefaults(v);
    region.Redraw(app);
    record.Record();
    FireElementEvent(app, NewIdList(changed).Get(), ChangeType_ModifyGeo);
}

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
        UnitePaths(engrave, region);
        if (const auto paths = TechnicsPaths(engrave)) Call(paths, &ISet::RemoveAll);
        SetAttribute(LeadAttributeList(entity.Get()).Get(), "Lead_Valid", "0");
    }
    region.Redraw(app);
    record.Record();
    FireElementEvent(app, NewIdList(changed).Get(), ChangeType_ModifyGeo);
}

}  // namespace

bool IsPlainGraphics(IUxDbEntity* entity) {
    const com::ComPtr<IUxDbEntity> held(entity);
    return held && held.As<IUxDbGraphics>() && !held.As<IUxDbMachineEngrave>();
}

void ApplyLeadOptions(IZvApplication* app, const LeadOptionValues& values) {
    if (!app) return;
    if (values.calculate != 0)
        ApplyCalculated(app, values);
    else
        RemoveLeads(app);
}

}  // namespace kestrix
