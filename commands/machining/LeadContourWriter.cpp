// The last steps of the automatic lead-line calculation for one contour: the check that its lead
// lines stay on their side of the neighbouring contours, and the writing of the start point and
// the lead attributes to the drawing entity.
#include <algorithm>
#include <cmath>

#include "commands/base/geometry/ContourQueries.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/machining/AutoLeadCalculator.h"
#include "commands/machining/ContourGrid.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadEditRecord.h"
#include "commands/machining/LeadLineBuilder.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/PointInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace {

// The start point is looked for on the entity's curve within this distance.
constexpr double kStartParamTolerance = 0.5;

// Whether any point of the list answers `failing` against the polyline.
bool AnyPointAnswers(const PointArray& points, const ge::Polyline2d* polyline, int32_t failing) {
    // A contour without a polyline cannot make a lead fail: null counts as no point answering.
    if (!polyline) return false;
    return std::any_of(points.begin(), points.end(),
                       [&](const ge::Point2d& p) { return PointInPolygonTest(*polyline, p.x, p.y) == failing; });
}

// At least one of the two lists must hold a point. The box starts from a real point because limits
// starting at zero would stretch it to the origin.
ContourBox BoxOfLeadPoints(const PointArray& a, const PointArray& b) {
    const ge::Point2d& first = a.empty() ? b.front() : a.front();
    ContourBox box{first.x, first.y, first.x, first.y};
    for (const PointArray* list : {&a, &b})
        for (const ge::Point2d& p : *list) {
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
    return box;
}

void HalveLead(double& arcSize, double& lineLength) {
    arcSize /= 2;
    lineLength /= 2;
}

com::ComPtr<IUxGePoint2d> NewCorePoint(const ge::Point2d& p) {
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, p.x, p.y);
    return point;
}

// The entity's technics start at the point of its curve nearest the start point, when the point
// lies on the curve.
void PutTechnicsStart(IUxDbEntity* entity, IUxGeCurve2d* curve, const ge::Point2d& start) {
    const auto technics = com::ComPtr<IUxDbEntity>(entity).As<ITechnicsProp>();
    if (!curve || !technics) return;
    // Starts negative so that a lookup that leaves it untouched reads as no point found, in which
    // case the technics are left as they were.
    double param = -1.0;
    Call(curve, &IUxGeCurve2d::GetParam, NewCorePoint(start).Get(), kStartParamTolerance, &param);
    if (param < 0.0) return;
    Call(technics, &ITechnicsProp::put_ImportPointParam, param);
    com::ComPtr<IUxGePoint2d> point;
    // The start point may lie a little off the curve, so the import and export points are taken
    // from the curve at the parameter found rather than from `start`.
    Call(curve, &IUxGeCurve2d::GetPointByParam, param, point.Put());
    if (point) {
        Call(technics, &ITechnicsProp::put_ImportPoint, point.Get());
        Call(technics, &ITechnicsProp::put_ExportPoint, point.Get());
    }
    Call(technics, &ITechnicsProp::put_bShowTechnics, VARIANT_TRUE);
}

}  // namespace

// An entity without a list gets a new one, attached while still empty. Callers fill it afterwards,
// so this relies on the entity holding the list itself and not a copy of it.
com::ComPtr<IExternAttrib> LeadAttributeList(IUxDbEntity* entity) {
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    if (attributes) return attributes;
    attributes = CreateCoreObject<IExternAttrib>(CLSID_ExternAttrib);
    Call(entity, &IUxDbEntity::put_UxAttribute, attributes.Get());
    return attributes;
}

namespace {

// Copies one property of a core entity through its getter and setter.
template <class Value, class Setter>
void CopyEntityProperty(IUxDbEntity* from, IUxDbEntity* to, HRESULT (IUxDbEntity::*get)(Value*), Setter set) {
    // Value-initialised, so that a getter that writes nothing passes on zero rather than an
    // indeterminate value.
    Value value{};
    Call(from, get, &value);
    Call(to, set, value);
}

// Every plain property of the entity: output, alignment, array and fill settings.
void CopyEntitySettings(IUxDbEntity* from, IUxDbEntity* to) {
    // The list is kept by hand: a property not named here falls back to the new entity's initial
    // value when a graphic is replaced.
    CopyEntityProperty(from, to, &IUxDbEntity::get_AlignPosition, &IUxDbEntity::put_AlignPosition);
    CopyEntityProperty(from, to, &IUxDbEntity::get_LockScale, &IUxDbEntity::put_LockScale);
    CopyEntityProperty(from, to, &IUxDbEntity::get_Output, &IUxDbEntity::put_Output);
    CopyEntityProperty(from, to, &IUxDbEntity::get_RotateAngle, &IUxDbEntity::put_RotateAngle);
    CopyEntityProperty(from, to, &IUxDbEntity::get_IsArray, &IUxDbEntity::put_IsArray);
    CopyEntityProperty(from, to, &IUxDbEntity::get_Row, &IUxDbEntity::put_Row);
    CopyEntityProperty(from, to, &IUxDbEntity::get_Column, &IUxDbEntity::put_Column);
    CopyEntityProperty(from, to, &IUxDbEntity::get_RowOffset, &IUxDbEntity::put_RowOffset);
    CopyEntityProperty(from, to, &IUxDbEntity::get_ColumnOffset, &IUxDbEntity::put_ColumnOffset);
    CopyEntityProperty(from, to, &IUxDbEntity::get_bFill, &IUxDbEntity::put_bFill);
    CopyEntityProperty(from, to, &IUxDbEntity::get_FillMode, &IUxDbEntity::put_FillMode);
    CopyEntityProperty(from, to, &IUxDbEntity::get_FillAngle, &IUxDbEntity::put_FillAngle);
    CopyEntityProperty(from, to, &IUxDbEntity::get_FillGap, &IUxDbEntity::put_FillGap);
    CopyEntityProperty(from, to, &IUxDbEntity::get_OutEdge, &IUxDbEntity::put_OutEdge);
    CopyEntityProperty(from, to, &IUxDbEntity::get_OffsetCWRow, &IUxDbEntity::put_OffsetCWRow);
    CopyEntityProperty(from, to, &IUxDbEntity::get_OffsetCWCol, &IUxDbEntity::put_OffsetCWCol);
}

// A list of its own with the source's entries in their order.
void CopyAttributeList(IUxDbEntity* from, IUxDbEntity* to) {
    com::ComPtr<IExternAttrib> source;
    Call(from, &IUxDbEntity::get_UxAttribute, source.Put());
    // Returns before LeadAttributeList is called on the target, because that call would create a
    // list there even with nothing to copy.
    if (!source) return;
    const auto copy = LeadAttributeList(to);
    LONG count = 0;
    Call(source, &IExternAttrib::get_Count, &count);
    for (LONG index = 0; index < count; ++index) {
        com::Bstr name, value;
        Call(source, &IExternAttrib::GetAttrib, index, name.Out(), value.Out());
        // Entries are copied one by one instead of handing over the source's list, so that the two
        // entities do not share one list and later writes stay with their own entity.
        Call(copy, &IExternAttrib::SetAttrib, name.Get(), value.Get());
    }
}

}  // namespace

// Builds an engrave entity that can take the place of `source`: same layer, cloned geometry, then
// technics, settings and attributes. The source is only read. Removing it and adding the new
// entity to a table are left to the caller, as WriteContour does.
com::ComPtr<IUxDbEntity> MakeMachineEngraveEntity(IUxDbEntity* source) {
    const auto made = CreateCoreObject<IUxDbMachineEngrave>(CLSID_UxDbMachineEngrave);
    const auto entity = QueryCore<IUxDbEntity>(made);
    com::ComPtr<IUxLayer> layer;
    Call(source, &IUxDbEntity::get_Layer, layer.Put());
    Call(entity, &IUxDbEntity::put_Layer, layer.Get());
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(source, &IUxDbEntity::get_Geometry, geometry.Put());
    if (geometry) {
        com::ComPtr<IClone> copy;
        // A clone rather than the source's pointer, so that the two entities do not share one
        // geometry object.
        Call(QueryCore<IClone>(geometry), &IClone::Clone, copy.Put());
        Call(entity, &IUxDbEntity::put_Geometry, QueryCore<IUxGeEntity2d>(copy).Get());
    }
    const auto from = com::ComPtr<IUxDbEntity>(source).As<ITechnicsProp>();
    const auto to = QueryCore<ITechnicsProp>(made);
    // A source without ITechnicsProp leaves the new entity's direction and start parameter as they
    // were created.
    if (from) {
        VARIANT_BOOL along = VARIANT_TRUE;
        double param = 0.0;
        Call(from, &ITechnicsProp::get_OutPrintDir, &along);
        Call(from, &ITechnicsProp::get_ImportPointParam, &param);
        Call(to, &ITechnicsProp::put_OutPrintDir, along);
        Call(to, &ITechnicsProp::put_ImportPointParam, param);
    }
    CopyEntitySettings(source, entity.Get());
    CopyAttributeList(source, entity.Get());
    return entity;
}

// Tests the lead points against their own contour first and then against the neighbours its
// nesting role calls for. `ruled` comes back false for a role without a rule; the result is then
// the untouched one, and VerifyLeadLines takes the leads as passed.
AutoLeadCalculator::LeadTest AutoLeadCalculator::TestLeadPoints(const LeadContour& contour, const PointArray& leadIn,
                                                                const PointArray& leadOut, bool& ruled) const {
    LeadTest test;
    const bool reserve = settings.reserveBlockType != 0;
    const int16_t role = contour.role;
    ruled = role == kOuterContour || role == kEvenNestedContour || role == kOddNestedContour;
    if (!ruled) return test;
    const bool againstOthers = role == kOuterContour && reserve;
    // Leads that lie outside their contour: (1, RB) and (2, no RB) against the parent, (0, RB)
    // against every other outer contour; the other three lie inside, against the last child.
    const bool outside =
        againstOthers || (role == kEvenNestedContour && reserve) || (role == kOddNestedContour && !reserve);
    // The answer that makes a lead fail is the opposite of where it belongs: a lead meant to lie
    // outside its contour fails on a point inside, and the other way round.
    const int32_t ownFailing = outside ? kPointInside : kPointOutside;
    const auto fails = [&](const ge::Polyline2d* polyline, int32_t failing) {
        // Results are joined by `||`, so a later test that passes cannot clear an earlier failure.
        test.inFails = test.inFails || AnyPointAnswers(leadIn, polyline, failing);
        test.outFails = test.outFails || AnyPointAnswers(leadOut, polyline, failing);
    };
    fails(contour.polyline.get(), ownFailing);
    if (againstOthers) {
        // Two empty lists leave nothing to test, and BoxOfLeadPoints could not take them.
        if (leadIn.empty() && leadOut.empty()) return test;
        std::vector<int32_t> hits;
        // Growing the box by the gap widens the choice of neighbours, and fabs keeps a negative
        // gap from shrinking it: 10..12 with a gap of -0.5 becomes 9.5..12.5. Without a grid
        // `hits` stays empty and no neighbour is tested.
        if (grid_) grid_->Near(BoxOfLeadPoints(leadIn, leadOut).Grown(std::fabs(settings.knifeGapOffset)), hits);
        bool outFailsHere = false;
        for (int32_t k : hits) {
            // Hits are used as indexes into `contours`, so the grid has to be built from that list
            // in the same order and rebuilt when it changes.
            const LeadContour& other = *contours[static_cast<size_t>(k)];
            // Contours with a parent are not neighbours at this level. The contour itself may well
            // be among the hits, as its leads lie close to it, but its own test has already run
            // above.
            if (other.parent >= 0 || other.objectId == contour.objectId) continue;
            test.inFails = test.inFails || AnyPointAnswers(leadIn, other.polyline.get(), kPointInside);
            outFailsHere = AnyPointAnswers(leadOut, other.polyline.get(), kPointInside);
            test.outFails = test.outFails || outFailsHere;
            if (outFailsHere) break;
        }
        return test;
    }
    const LeadContour* reference = nullptr;
    if (outside && contour.parent >= 0) reference = contours[static_cast<size_t>(contour.parent)].get();
    if (!outside && !contour.children.empty()) reference = contours[static_cast<size_t>(contour.children.back())].get();
    // A lead outside its contour must still stay within the parent, so a point outside the parent
    // fails. A lead inside must keep out of the child, so a point inside the child fails. Without
    // such a relative the contour's own test decides alone.
    if (reference) fails(reference->polyline.get(), outside ? kPointOutside : kPointInside);
    return test;
}

// Shrinks the leads until they pass or drops those that do not, and hands the outcome back through
// `candidate`. Returns 1 when the last test passed or no test failed, and 0 when a lead had to be
// dropped.
int32_t AutoLeadCalculator::VerifyLeadLines(LeadContour& contour, LeadCandidate& candidate) {
    LeadLineBuilder builder;
    PointArray path = contour.polyline ? contour.polyline->points() : PointArray{};
    // When the start has been moved by an adjustment, the polyline's first point need not be the
    // contour's start. Restarting the path there tests the leads at the point WriteContour will
    // store. `start` is a copy, so contour.start stays as it is whatever the call does to its
    // argument.
    if (settings.autoAdjustStartPos != 0 || settings.autoAdjustStartPosToMidLine != 0) {
        ge::Point2d start = contour.start;
        RestartClosedPointArrayAt(path, start);
    }
    LeadValues& lead = builder.lead;
    lead.inType = candidate.inKind;
    lead.inArcSize = candidate.inArcSize;
    lead.inLineLength = candidate.inLineLength;
    lead.inAngle = candidate.inAngle;
    lead.outType = candidate.outKind;
    lead.outArcSize = candidate.outArcSize;
    lead.outLineLength = candidate.outLineLength;
    lead.outAngle = candidate.outAngle;
    lead.overlap = settings.overLapLength;
    lead.startDir = contour.startDirection;
    const auto test = [&](bool& ruled) {
        // Each trial works on a fresh copy of the path, so that one trial cannot affect the next.
        // The builder is captured by reference and therefore sees the sizes halved in between.
        PointArray copy = path, leadIn, leadOut;
        builder.AddLeadLinesApart(copy, leadIn, leadOut, contour.closed != 0);
        return TestLeadPoints(contour, leadIn, leadOut, ruled);
    };
    // A count of zero or less skips the loop; `failing` then stays false, the sizes are kept and
    // the result is 1.
    const int32_t passes = std::min(settings.autoCheckTimes, kMostAutoCheckTimes);
    bool ruled = true, failing = false;
    LeadTest result;
    // Each failed pass halves only the lead that failed. With two passes and a lead-in line of 4
    // that keeps failing, lengths 4 and 2 are tested here and 1 is left for the test after the
    // loop.
    for (int32_t pass = 0; pass < passes; ++pass) {
        result = test(ruled);
        failing = ruled && (result.inFails || result.outFails);
        if (!failing) break;
        if (result.inFails) HalveLead(lead.inArcSize, lead.inLineLength);
        if (result.outFails) HalveLead(lead.outArcSize, lead.outLineLength);
    }
    if (failing) {
        // The last halving is tested too; a lead that still crosses is left out rather than
        // cutting into the part.
        result = test(ruled);
        // The leads are dropped separately, so a failing lead-in can go while the lead-out keeps
        // its size.
        if (result.inFails) lead.inArcSize = lead.inLineLength = 0.0;
        if (result.outFails) lead.outArcSize = lead.outLineLength = 0.0;
        // Set anew because the last halving may have cured the failure, in which case the result
        // is 1 although the loop ended on a failed pass.
        failing = result.inFails || result.outFails;
    }
    // WriteContour fills the attributes from `candidate`, so the reduced sizes must be put back
    // there to reach the drawing.
    candidate.inKind = lead.inType;
    candidate.inArcSize = lead.inArcSize;
    candidate.inLineLength = lead.inLineLength;
    candidate.inAngle = lead.inAngle;
    candidate.outKind = lead.outType;
    candidate.outArcSize = lead.outArcSize;
    candidate.outLineLength = lead.outLineLength;
    candidate.outAngle = lead.outAngle;
    contour.startDirection = lead.startDir;
    return failing ? 0 : 1;
}

int32_t AutoLeadCalculator::WriteContour(LeadContour& contour, LeadCandidate& candidate) {
    // A failed check only raises the count; writing goes on with the failing lead at size zero.
    if (settings.autoCheckIntersect != 0 && !VerifyLeadLines(contour, candidate)) ++withoutLeadLines;
    if (!application || drawing_.count(contour.objectId) == 0) return 0;
    auto entity = FindEntity(ShapeTableOf(application.Get()).Get(), contour.objectId);
    if (!entity) return 0;
    // Taken before a possible swap, so the start parameter is looked up on the original entity's
    // curve even when the replacement receives it.
    const auto curve = CurveOf(entity.Get());
    const bool engrave = static_cast<bool>(entity.As<IUxDbMachineEngrave>());
    // The engrave test keeps an entity that answers to both interfaces from being replaced again
    // on a later run.
    if (entity.As<IUxDbGraphics>() && !engrave) {
        const auto replacement = MakeMachineEngraveEntity(entity.Get());
        // With a record, removal and addition go through it instead of straight to the tables. On
        // both ways the contour takes over the new id.
        if (record_) {
            record_->Remove(contour.objectId);
            contour.objectId = record_->Add(replacement.Get());
        } else {
            Call(SystemTableOf(application.Get()), &ISysObjectTable::Remove, contour.objectId);
            Call(ShapeTableOf(application.Get()), &IUxDbObjectTable::Add, replacement.Get(), &contour.objectId);
        }
        // The new id has to join the set, or the next call for this contour would return at the
        // membership test above.
        drawing_.insert(contour.objectId);
        entity = replacement;
    } else if (record_) {
        // Must come before PutTechnicsStart and WriteLeadAttributes, which are the first calls to
        // alter the entity.
        record_->BeforeChange(contour.objectId, entity.Get());
    }
    PutTechnicsStart(entity.Get(), curve.Get(), contour.start);
    LeadAttributeSet set;
    set.startX = contour.start.x;
    set.startY = contour.start.y;
    set.startDir = contour.startDirection;
    set.overlap = settings.overLapLength;
    // Read after the check, so these are the reduced sizes. Dropping a lead does not clear its
    // kind or angle here; its zero arc and line sizes are what mark it as left out.
    set.inType = candidate.inKind;
    set.inArcSize = candidate.inArcSize;
    set.inLineLength = candidate.inLineLength;
    set.inAngle = candidate.inAngle;
    set.outType = candidate.outKind;
    set.outArcSize = candidate.outArcSize;
    set.outLineLength = candidate.outLineLength;
    set.outAngle = candidate.outAngle;
    set.knifeGap = settings.knifeGapOffset;
    set.offsetType = settings.offsetType;
    set.inOutType = contour.role;
    WriteLeadAttributes(LeadAttributeList(entity.Get()).Get(), set);
    return 1;
}

}  // namespace kestrix
