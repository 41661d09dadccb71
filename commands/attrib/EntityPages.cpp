// Page "Common" of one selected entity: the shared rows (output, position, size, lock scale, angle,
// base point) and what an edit of each does, for every kind of entity the editor shows itself.
#include <cmath>
#include <optional>

#include "commands/attrib/EditMap.h"
#include "commands/base/CommandHelpers.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "core/interfaces/OperationInterfaces.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"

namespace kestrix {

namespace {

// Below these a typed value counts as no change (position, size, angle) or as no size at all.
constexpr double kSameValue = 1e-10;
constexpr double kSmallestSize = 1e-6;

std::optional<AttribBox> BoxOfBound(const com::ComPtr<IUxGeBound2d>& bound) {
    if (!bound) return std::nullopt;
    AttribBox box;
    Call(bound, &IUxGeBound2d::get, &box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

std::optional<AttribBox> EntityBox(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    return BoxOfBound(bound);
}

LONG AlignOf(IUxDbEntity* entity) {
    short code = 0;
    Call(entity, &IUxDbEntity::get_AlignPosition, &code);
    return code;
}

bool LockScaleOf(IUxDbEntity* entity) {
    VARIANT_BOOL on = VARIANT_FALSE;
    Call(entity, &IUxDbEntity::get_LockScale, &on);
    return on != VARIANT_FALSE;
}

double AngleOf(IUxDbEntity* entity) {
    double angle = 0;
    Call(entity, &IUxDbEntity::get_RotateAngle, &angle);
    return angle;
}

// The current item of the base-point list; an entity whose code lies outside 1 to 5 shows none.
std::string BasePointName(const EditMapCaptions& captions, LONG code) {
    const auto& names = captions.BasePointNames();
    return code >= 1 && code <= static_cast<LONG>(names.size()) ? names[static_cast<size_t>(code - 1)] : std::string();
}

}  // namespace

std::optional<AttribBox> SelectionBox(IZvApplication* app) {
    com::ComPtr<IUxGeBound2d> bound;
    Call(SelectionOf(app), &ISelection::GetBound, bound.Put());
    return BoxOfBound(bound);
}

// ---- The kinds ----------------------------------------------------------------------------------

EditMap::SizeRows EditMap::SizeRowsOf(IUxDbEntity* entity) const {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    UXGEOTYPE type = UxPointEnt2dType;
    if (!geometry) return SizeRows::kBox;
    Call(geometry, &IUxGeEntity2d::get_type, &type);
    switch (type) {
    case UxCircArc2dType:
        return SizeRows::kRadius;
    case UxEllipArc2dType:
        return SizeRows::kEllipseRadii;
    case UxPointEnt2dType:
        return SizeRows::kNone;
    default:
        return SizeRows::kBox;
    }
}

void EditMap::FillGraphicsPage(IUxDbEntity* entity, bool save) {
    if (!save) FillEntityPage(entity, {SizeRowsOf(entity)});
}

void EditMap::ApplyGraphicsChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value) {
    ApplyEntityChange(entity, {SizeRowsOf(entity)}, event, code, value);
}

void EditMap::FillMultiGraphicsPage(IUxDbEntity* entity, bool save) {
    if (!save) FillEntityPage(entity, {});
}

void EditMap::ApplyMultiGraphicsChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value) {
    ApplyEntityChange(entity, {}, event, code, value);
}

// A group shows no fill rows, and ignores fill edits.
const EditMap::EntityPage EditMap::kGroupEntityPage{SizeRows::kBox, FillRows::kNone};

void EditMap::FillGroupEntityPage(IUxDbEntity* entity, bool save) {
    if (!save) FillEntityPage(entity, kGroupEntityPage);
}

void EditMap::ApplyGroupEntityChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value) {
    ApplyEntityChange(entity, kGroupEntityPage, event, code, value);
}

// A text's size follows its fonts: its width and height are shown but not set, and it has no
// scale lock. Of the fill rows it shows only the mode, and it has a second page.
const EditMap::EntityPage EditMap::kTextPage{SizeRows::kBoxWithoutLock, FillRows::kModeOnly, Extra::kTextInfo};

void EditMap::FillTextPage(IUxDbEntity* entity, bool save) {
    if (!save) FillEntityPage(entity, kTextPage);
}

void EditMap::ApplyTextChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value) {
    ApplyEntityChange(entity, kTextPage, event, code, value);
}

// An image has its image-adjust rows where the others have fill rows.
const EditMap::EntityPage EditMap::kImagePage{SizeRows::kBox, FillRows::kNone, Extra::kImageAdjust};

void EditMap::FillImagePage(IUxDbEntity* entity, bool save) {
    if (!save) FillEntityPage(entity, kImagePage);
}

void EditMap::ApplyImageChange(IUxDbEntity* entity, LONG event, std::string_view code, std::string_view value) {
    ApplyEntityChange(entity, kImagePage, event, code, value);
}

// ---- Filling ------------------------------------------------------------------------------------

void EditMap::FillEntityPage(IUxDbEntity* entity, const EntityPage& page) {
    if (!bar_) return;
    const AttribBox box = EntityBox(entity).value_or(AttribBox{});
    const LONG align = AlignOf(entity);
    VARIANT_BOOL output = VARIANT_FALSE;
    Call(entity, &IUxDbEntity::get_Output, &output);

    AttribBarWriter rows = Rows(kCommonPage);
    rows.Page(captions_.Text(caption::kCommonPage));
    rows.Title(captions_.Text(caption::kMainTitle));
    rows.Check("output", captions_.Text(caption::kOutput), output != VARIANT_FALSE);
    rows.String("xPosition", captions_.Text(caption::kXPosition), DecimalText(BaseX(box, align)));
    rows.String("yPosition", captions_.Text(caption::kYPosition), DecimalText(BaseY(box, align)));
    if (page.size == SizeRows::kBox || page.size == SizeRows::kBoxWithoutLock) {
        rows.String("width", captions_.Text(caption::kWidth), DecimalText(box.Width()));
        rows.String("height", captions_.Text(caption::kHeight), DecimalText(box.Height()));
        if (page.size == SizeRows::kBox)
            rows.Check("lockscale", captions_.Text(caption::kLockScale), LockScaleOf(entity));
        rows.String("rotateAngle", captions_.Text(caption::kRotateAngle), DecimalText(AngleOf(entity)));
    } else {
        AddRadiusRows(rows, entity, page.size);
    }
    AddBasePointRows(rows, align);
    if (page.extra == Extra::kImageAdjust) AddImageRows(rows, entity);
    if (page.fill != FillRows::kNone) AddFillRows(rows, entity, page.fill);
    AddArrayRows(rows, entity);
    if (page.extra == Extra::kTextInfo) AddTextInfoPage(entity);
}

void EditMap::AddBasePointRows(AttribBarWriter& rows, LONG baseCode) {
    rows.Title(captions_.Text(caption::kBasePointTitle));
    rows.List("BasePointPosition", captions_.Text(caption::kBasePoint), captions_.BasePointNames(),
              BasePointName(captions_, baseCode));
}

void EditMap::RefillEntityPage(IUxDbEntity* entity, const EntityPage& page) {
    Rows(kCommonPage).DeleteAll();
    if (page.extra == Extra::kTextInfo) Rows(kTextInfoPage).DeleteAll();
    FillEntityPage(entity, page);
}

std::string_view EditMap::SizeCode(Axis axis) { return axis == Axis::kX ? "width" : "height"; }

// ---- Applying -----------------------------------------------------------------------------------

void EditMap::ApplyEntityChange(IUxDbEntity* entity, const EntityPage& page, LONG event, std::string_view code,
                                std::string_view value) {
    if (event == kPositionEvent) {
        if (const auto box = EntityBox(entity)) RewritePositions(*box, AlignOf(entity));
        return;
    }
    if (event != kEditEvent) {
        RefillEntityPage(entity, page);
        return;
    }
    if (page.size == SizeRows::kBoxWithoutLock &&
        (SameCode(code, "width") || SameCode(code, "height") || SameCode(code, "lockscale")))
        return;
    if (ApplyCommonEdit(entity, page, code, value)) return;
    if (page.fill != FillRows::kNone && ApplyFillEdit(entity, page, code, value)) return;
    if (page.extra == Extra::kImageAdjust && ApplyImageEdit(entity, page, code, value)) return;
    if (ApplyArrayEdit(entity, page, code, value)) return;
    if (page.size == SizeRows::kRadius || page.size == SizeRows::kEllipseRadii) ApplyRadiusEdit(entity, code, value);
}

void EditMap::RewritePositions(const AttribBox& box, LONG baseCode) {
    AttribBarWriter rows = Rows(kCommonPage);
    rows.SetValue("xPosition", DecimalText(BaseX(box, baseCode)));
    rows.SetValue("yPosition", DecimalText(BaseY(box, baseCode)));
}

bool EditMap::ApplyCommonEdit(IUxDbEntity* entity, const EntityPage& page, std::string_view code,
                              std::string_view value) {
    if (SameCode(code, "output")) {
        Call(entity, &IUxDbEntity::put_Output, ReadCheck(value) ? VARIANT_TRUE : VARIANT_FALSE);
        MarkMapModified();
        RefreshView();
    } else if (SameCode(code, "BasePointPosition")) {
        const int item = FindItem(captions_.BasePointNames(), value);
        Call(entity, &IUxDbEntity::put_AlignPosition, static_cast<short>(item < 0 ? 3 : item + 1));
        if (page.extra == Extra::kNone) Rows(kGroupPage).DeleteAll();
        RefillEntityPage(entity, page);
        // A refilled text shows its pages from the one that was open.
        if (page.extra == Extra::kTextInfo)
            Call(bar_, &IUxAttribEditManager::SetActivePage, com::Bstr::FromUtf8(currentPage_).Get());
    } else if (SameCode(code, "xPosition")) {
        ApplyPosition(Axis::kX, AlignOf(entity), value);
    } else if (SameCode(code, "yPosition")) {
        ApplyPosition(Axis::kY, AlignOf(entity), value);
    } else if (SameCode(code, "width")) {
        ApplyEntitySize(entity, Axis::kX, value);
    } else if (SameCode(code, "height")) {
        ApplyEntitySize(entity, Axis::kY, value);
    } else if (SameCode(code, "lockscale")) {
        Call(entity, &IUxDbEntity::put_LockScale, ReadCheck(value) ? VARIANT_TRUE : VARIANT_FALSE);
        RefreshView();
    } else if (SameCode(code, "rotateAngle")) {
        ApplyEntityAngle(entity, value);
    } else {
        return false;
    }
    return true;
}

// The whole selection moves so that the base point of its bound (for the code) lies at the value.
// Refused for a locked object: the row shows where the base point is.
void EditMap::ApplyPosition(Axis axis, LONG baseCode, std::string_view value) {
    const std::string_view code = axis == Axis::kX ? "xPosition" : "yPosition";
    const double target = ReadNumber(value);
    AttribBarWriter rows = Rows(kCommonPage);
    rows.SetValue(code, DecimalText(target));
    const auto box = SelectionBox(app_.Get());
    if (!box) return;
    const double current = axis == Axis::kX ? BaseX(*box, baseCode) : BaseY(*box, baseCode);
    const double delta = target - current;
    if (std::fabs(delta) <= kSameValue) return;
    const double dx = axis == Axis::kX ? delta : 0;
    const double dy = axis == Axis::kY ? delta : 0;
    if (MoveObjectsWithUndo(app_.Get(), SelectedIds(SelectionOf(app_.Get()).Get()), dx, dy, TRUE, 1) == 0) {
        rows.SetValue(code, DecimalText(current));
        return;
    }
    RefreshView();
}

// Scales the entity about its base point to the typed size, both ways while its scale is locked.
// Refused, showing the current size, for a width where the selection may not change shape freely
// (in words), on a locked layer, or where the old size is 0, which no factor can change.
void EditMap::ApplyEntitySize(IUxDbEntity* entity, Axis axis, std::string_view value) {
    const std::string_view code = SizeCode(axis);
    AttribBarWriter rows = Rows(kCommonPage);
    const auto box = EntityBox(entity);
    if (!box) return;
    const double old = axis == Axis::kX ? box->Width() : box->Height();
    CheckSizeAxis(axis, code, old);
    // The height takes no shape test, but an object on a locked layer is never resized.
    if (IsOnLockedLayer(entity) || std::fabs(old) < kSameValue) {
        rows.SetValue(code, DecimalText(old));
        return;
    }
    double size = ReadNumber(value);
    if (std::fabs(size) < kSmallestSize) size = 1;
    rows.SetValue(code, DecimalText(size));
    if (std::fabs(size - old) < kSameValue) return;
    const bool locked = LockScaleOf(entity);
    const LONG align = AlignOf(entity);
    const double bx = BaseX(*box, align), by = BaseY(*box, align);
    const auto base = NewPoint({bx, by});
    const auto scale = [&](double factor) {
        Call(entity, &IUxDbEntity::Scale, base.Get(), axis == Axis::kX || locked ? factor : 1,
             axis == Axis::kY || locked ? factor : 1);
    };
    // The typed size comes back as typed: trial scales, each undone, find the factor.
    const double factor = FactorForMeasuredSize(old, size, [&](double trial) {
        scale(trial);
        const auto scaled = EntityBox(entity);
        scale(1 / trial);
        return scaled ? (axis == Axis::kX ? scaled->Width() : scaled->Height()) : size;
    });
    const double sx = axis == Axis::kX || locked ? factor : 1;
    const double sy = axis == Axis::kY || locked ? factor : 1;
    scale(factor);
    RecordEntityTransform(entity, CLSID_ScaleObjectGroupOperation, bx, by, sx, sy);
}

void EditMap::CheckSizeAxis(Axis axis, std::string_view code, double old) {
    if (axis != Axis::kX || IsSelectionUnlocked(app_.Get()) != 0) return;
    Rows(kCommonPage).SetValue(code, DecimalText(old));
    throw com::ComError(E_INVALIDARG, IID_IUxAttribEdit, LibraryString(kWidthAloneRefusedText));
}

// Rotates the entity about its base point by the difference of the typed and the stored angle
// (degrees, as RotateAngle keeps them). Refused on a locked layer, showing the stored angle.
void EditMap::ApplyEntityAngle(IUxDbEntity* entity, std::string_view value) {
    constexpr std::string_view code = "rotateAngle";
    const double angle = ReadNumber(value);
    const double old = AngleOf(entity);
    if (std::fabs(angle - old) < kSameValue) return;
    const auto box = EntityBox(entity);
    if (!box) return;
    AttribBarWriter rows = Rows(kCommonPage);
    if (IsOnLockedLayer(entity)) {
        rows.SetValue(code, DecimalText(old));
        return;
    }
    rows.SetValue(code, DecimalText(angle));
    const LONG align = AlignOf(entity);
    const double bx = BaseX(*box, align), by = BaseY(*box, align);
    Call(entity, &IUxDbEntity::Rotate, NewPoint({bx, by}).Get(), angle - old);
    RecordEntityTransform(entity, CLSID_RotationObjectOperation, bx, by, angle - old, 0);
}

com::ComPtr<IArrayLong> EditMap::IdListOf(IUxDbEntity* entity) const {
    LONG id = -1;
    Call(ShapeTableOf(app_.Get()), &IUxDbObjectTable::FindId, entity, &id);
    return NewIdList({id});
}

// One undo step for the change just made to the entity, then the modified event and a redraw.
// Scale records take the factors (a, b); rotation records the angle a.
void EditMap::RecordEntityTransform(IUxDbEntity* entity, REFCLSID operation, double bx, double by, double a, double b) {
    const auto ids = IdListOf(entity);
    if (operation == CLSID_RotationObjectOperation) {
        const auto record = NewOperation<IRotationObjectOperation>(operation, app_.Get());
        Call(record, &IRotationObjectOperation::SetRotateInfo, bx, by, a);
        Call(record, &IRotationObjectOperation::SetRefObjects, ids.Get());
        PlaceOnUndoStack(record);
    } else {
        const auto record = NewOperation<IScaleObjectGroupOperation>(operation, app_.Get());
        Call(record, &IScaleObjectGroupOperation::SetScaleInformation, bx, by, a, b);
        Call(record, &IScaleObjectGroupOperation::SetRefObjects, ids.Get());
        PlaceOnUndoStack(record);
    }
    FireElementEvent(app_.Get(), ids.Get(), ChangeType_ModifyGeo);
    RefreshView();
}

}  // namespace kestrix
