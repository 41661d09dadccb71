#pragma once
// The lead-line path builder: turns one machining entity and its lead-line attributes into the
// path the machine cuts, and stores it as the entity's technics geometry (one core polyline).
//
// The path is the contour as points from the start point in the cutting direction (cut to the
// kerf-compensated outline when a knife gap is set), extended by the overlap or cut short, with a
// lead-in in front and a lead-out behind. A lead arc's radius is its stored size × 4/π.
//
// Bad input never replaces a path: lead values that are not finite or beyond kMaxLeadSize, and a
// kerf offset that fails, leave the entity's previous path and return 0 with error info that names
// the entity.
#include <cstdint>

#include "commands/base/geometry/CurveOffset.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/machining/LeadAttributes.h"
#include "commands/machining/LeadParameters.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

// Lead sizes, lengths, overlaps and kerf widths beyond this many millimetres are refused.
inline constexpr double kMaxLeadSize = 1000.0;

class LeadLineBuilder {
public:
    // Reads the discretisation and connect-line settings, the operator's lead defaults and the
    // offset engine's settings, in one read of the settings file: a builder is made for each
    // contour, right before its Apply.
    LeadLineBuilder();
    virtual ~LeadLineBuilder() = default;

    // 1 when the entity's technics geometry was rebuilt; 0 when nothing changed (a group, no
    // technics properties, Lead_Valid 0, refused lead values, a failed kerf offset).
    int32_t Apply();
    // 0 when the entity offers no ITechnicsProp; else loads the operator's defaults (as read when
    // the builder was made), the direction, the start point and every lead attribute, and returns 1.
    int32_t LoadLeadData();
    // The entity's contour as points (nothing for an entity that is not a machining entity);
    // 0 when a requested kerf offset fails.
    int32_t DiscretizeEntity(PointArray& points);
    // The curve as points, kerf-offset when asked, restarted at the start point when closed; 0
    // when a requested kerf offset fails. The curve may be reversed in place.
    int32_t DiscretizeContour(ge::Curve2d& curve, PointArray& points);
    // Adds overlap (closed contours), lead-in and lead-out to the points.
    void AddLeadLines(PointArray& points) const;
    // Orients the contour, applies overlap when `closed`, and puts the lead lines' test points into
    // their own lists instead of the contour; 1.
    int32_t AddLeadLinesApart(PointArray& contour, PointArray& leadIn, PointArray& leadOut, bool closed);
    // Runs a closed path on past its start by `overlap` (> 0) or cuts its end short (< 0).
    static void ApplyOverlap(PointArray& points, double overlap);

    com::ComPtr<IUxDbEntity> entity;
    LONG entityId = -1;    // for the messages; -1 when the caller does not know it
    bool refused = false;  // the last Apply refused the entity's data (error info is set)

    LeadValues lead;
    DisperseSettings disperse;
    LineConnectSettings connect;
    ge::Point2d importPoint{100.0, 100.0};
    bool closed = false;
    int16_t directionFlag = -1;  // -1: along the curve (OutPrintDir TRUE); 0: against it

private:
    LeadValues defaults_;  // the operator's lead defaults
    CurveOffsetSettings offsetSettings_;

    bool LeadValuesUsable() const;
    void Refuse(const char* why);
    double TurnFactorIn() const;
    ge::Point2d StartPoint() const;
    PointArray LeadInPoints(const PointArray& points, bool& withConnect, ge::Point2d& connectPoint) const;
    PointArray LeadOutPoints(const PointArray& points, bool& withConnect, ge::Point2d& connectPoint) const;
};

}  // namespace kestrix
