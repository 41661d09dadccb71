#pragma once
// The automatic lead-line calculation: for every contour item it finds how the contours nest,
// chooses the cutting direction and the side of the lead lines, applies the kerf offset, searches a
// start point (a sharp corner, or the middle of the longest straight stretch), checks candidate lead
// lines against the neighbouring contours, optionally shortens them until they stay on the right
// side, and writes the lead-line attributes and the start point to the drawing entity (a plain
// geometry entity becomes a machine-engrave entity). The paths themselves are rebuilt afterwards
// from those attributes by LeadLineBuilder.
//
// Every write of a run goes into one LeadEditRecord (one undo step). Contours that end up without
// a lead line (an empty kerf offset, a lead that still crosses a neighbour after the last
// shortening) are counted and reported once after the run; items that are no contour (an image)
// are passed over and reported once after SetContours.
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/model/ImportItems.h"
#include "commands/machining/LeadParameters.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

class LeadEditRecord;
class ContourGrid;
class ProgressWindow;

// Nesting roles (written as Lead_nInOutType).
inline constexpr int16_t kOuterContour = 0;       // inside no other contour
inline constexpr int16_t kEvenNestedContour = 1;  // at an even depth greater than 0
inline constexpr int16_t kOddNestedContour = 2;   // at an odd depth

// One contour of the calculation.
struct LeadContour {
    int32_t objectId = 1;
    ge::Point2d start;
    ge::Point2d end;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    // Minus the item's area: positive for a contour that runs counter-clockwise.
    double area = 0.0;
    int32_t closed = 0;
    int16_t itemDirection = 1;  // 0: cut against the curve's own direction
    std::unique_ptr<ge::Polyline2d> polyline;
    std::vector<int32_t> children;  // indexes in the sorted record array
    int32_t parent = -1;
    int16_t role = kOuterContour;
    int16_t sideFlag = 0;
    int16_t startDirection = 1;
    // The kerf offset gave nothing: the contour gets no lead lines in this run.
    bool offsetFailed = false;
};

// One start point to try, with the lead values it would be written with.
struct LeadCandidate {
    int32_t vertexIndex = 0;
    ge::Point2d point;
    double turningAngle = 0.0;  // degrees, left turns positive
    double segmentLength = 0.0;
    int16_t inKind = 0;
    double inArcSize = 0.0;
    double inLineLength = 0.0;
    double inAngle = 0.0;
    int16_t outKind = 0;
    double outArcSize = 0.0;
    double outLineLength = 0.0;
    double outAngle = 0.0;
};

class AutoLeadCalculator {
public:
    // Reads the parameters (section AutoCalLeadInAndOutTrack).
    AutoLeadCalculator();
    // Writes the parameters back; never throws.
    ~AutoLeadCalculator();
    AutoLeadCalculator(const AutoLeadCalculator&) = delete;
    AutoLeadCalculator& operator=(const AutoLeadCalculator&) = delete;

    // One record per curve or vertex-list item, in order; other items are passed over, with one
    // message 459 at the end when there were any.
    void SetContours(GeoEntityList& items);
    // The whole calculation, writing into `record` (the caller records it), with the progress
    // window; reports once how many contours got no lead lines.
    void Run(LeadEditRecord& record);

    // Sorts the records by size and finds each one's smallest container; sets roles and
    // directions. 1.
    int32_t FindNesting();
    // The side flag and start direction by area, role and ReserveBlockType; 0 for no record.
    int32_t ChooseDirection(LeadContour* contour) const;
    // Replaces the closed contours by their kerf-compensated outline when a knife gap is set; a
    // contour whose offset gives nothing is marked. Returns the number of marked contours.
    int32_t OffsetContours();
    // The start points to try on the contour (none for an open one). 1.
    int32_t MakeCandidates(LeadContour& contour, std::vector<LeadCandidate>& candidates) const;
    // The check curves of the candidate: empty for a lead whose size is not positive. The
    // contour's start and end point become the candidate's contour point.
    void MakeCandidateLeadCurves(LeadContour& contour, const LeadCandidate& candidate, PointArray& leadIn,
                                 PointArray& leadOut) const;
    // True when neither check curve comes within MinInterDistance of another contour's polyline.
    bool CandidatePasses(const LeadContour& contour, const PointArray& leadIn, const PointArray& leadOut) const;
    // Halves the candidate's failing leads pass by pass (AutoCheckTimes), then tests once more:
    // a lead that still fails gets size 0. Copies the builder's start direction into the
    // contour. 1 when both leads pass in the end, else 0.
    int32_t VerifyLeadLines(LeadContour& contour, LeadCandidate& candidate);
    // Writes the contour's start point and lead attributes to its entity, replacing a plain
    // geometry entity by a machine-engrave entity; 0 when the entity is not in the drawing.
    int32_t WriteContour(LeadContour& contour, LeadCandidate& candidate);

    // A new candidate with the lead values of the settings.
    LeadCandidate FreshCandidate() const;

    AutoLeadParameters settings;
    com::ComPtr<IZvApplication> application;
    std::vector<std::unique_ptr<LeadContour>> contours;
    // Contours of the last run that got no lead line, or only one of the two.
    int32_t withoutLeadLines = 0;

private:
    struct LeadTest {
        bool inFails = false;
        bool outFails = false;
    };
    // Which leads of the contour leave their side (false for both when the role has no rule).
    LeadTest TestLeadPoints(const LeadContour& contour, const PointArray& leadIn, const PointArray& leadOut,
                            bool& ruled) const;
    void ChooseStart(LeadContour& contour, std::vector<LeadCandidate>& candidates, ProgressWindow& progress);
    void ReportContoursWithoutLeads() const;

    LeadEditRecord* record_ = nullptr;
    ProgressWindow* progress_ = nullptr;  // while Run works
    std::unique_ptr<ContourGrid> grid_;
    std::unordered_set<LONG> drawing_;  // the ids of the drawing order, looked up once per run
};

// A new machine-engrave entity on the source's layer with a copy of its geometry, its output
// direction and start parameter, every plain property (output, array, fill) and a copy of its
// attribute list, so that imported machine data survives the replacement.
com::ComPtr<IUxDbEntity> MakeMachineEngraveEntity(IUxDbEntity* source);

// The entity's attribute list; a list is made for an entity that has none (one read from a record
// without it), so that the lead data always has a place.
com::ComPtr<IExternAttrib> LeadAttributeList(IUxDbEntity* entity);

}  // namespace kestrix
