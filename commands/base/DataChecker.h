#pragma once
// The data check: finds the drawing faults that spoil a cut before it starts. Curves that are not
// closed, that run back over themselves or cross themselves, that lie along other curves or touch
// them, and points that coincide.
//
// One checker serves one run of the check-data command: construct it, set the application (and
// the layer and the progress window when wanted), choose the checks, add the curves and points
// grouped by layer code, Run, read the reported ids and the marker segments. A curve is reported by
// the first check that finds it; the later checks pass over it. Curves that cannot be densified
// into a polyline count as faulty. A failed core call raises the wrapper's error (CoreCalls.h).
#include <string>
#include <string_view>
#include <vector>

#include "commands/base/DrawingAccess.h"
#include "core/interfaces/GeometryInterfaces.h"
#include "platform/ge/Polyline2d.h"

namespace shell {
class CProcessingDlg;
}

namespace kestrix {

// The bits of the check flags.
inline constexpr LONG kCheckSelfOverlap = 1;
inline constexpr LONG kCheckSelfCrossing = 2;
inline constexpr LONG kCheckCoincidentPoints = 4;
// Curves lying along other curves; also runs the point check.
inline constexpr LONG kCheckCurvesAlong = 8;
inline constexpr LONG kCheckNotClosed = 16;
inline constexpr LONG kCheckTouchingCurves = 32;

// Section "DataCheck" of the library's settings file, which the checker and the data check command
// share, with the default of every key: one table, so that both start from the same values.
inline constexpr char kDataCheckSection[] = "DataCheck";
struct DataCheckSetting {
    const char* key;
    const char* defaultValue;
};
inline constexpr DataCheckSetting kDataCheckDefaults[] = {
    {"overlap", "0"},            // self-overlap and self-crossing
    {"selfinter", "0"},          // curves along others and coincident points
    {"close", "0"},              // curves that are not closed
    {"intersection", "0"},       // curves touching others
    {"overlaptol", "0.000001"},  // tolerance of the lying-along check
    {"lineinterTol", "0"},       // tolerance of the touching check
    {"interwithleadline", "1"},  // machining paths are checked along their technics geometry
    {"CheckLayerCode", "-1"},    // the layer the check is confined to; none
};
// The default of the key; "" for a key the table does not hold.
constexpr const char* DataCheckDefault(std::string_view key) {
    for (const DataCheckSetting& setting : kDataCheckDefaults)
        if (key == setting.key) return setting.defaultValue;
    return "";
}
// The value of the key, written back with its default when missing.
std::string ReadDataCheckSetting(const char* key);

// The number of the progress text in the library's string table.
inline constexpr int kCheckingDataText = 149;

class DataChecker {
public:
    // Empty lists, the progress text, and the checks and tolerances of section "DataCheck" of the
    // library's settings file (keys "overlap", "selfinter", "close", "intersection", "overlaptol"
    // and "lineinterTol"; missing keys are written back with their defaults).
    DataChecker();
    virtual ~DataChecker();
    DataChecker(const DataChecker&) = delete;
    DataChecker& operator=(const DataChecker&) = delete;

    // Without an application Run reports nothing.
    void SetApplication(IZvApplication* app);
    // With a layer, Run checks only the groups of its layer code; null checks every group.
    void SetLayer(IUxLayer* layer);
    // The window that shows the progress text while the curve checks run; null for none.
    void SetProgressWindow(shell::CProcessingDlg* window);

    void SetCheckFlags(LONG flags);
    LONG CheckFlags() const { return flags_; }
    double OverlapTolerance() const { return overlapTolerance_; }
    double IntersectionTolerance() const { return intersectionTolerance_; }
    const std::string& ProgressText() const { return progressText_; }

    // Appends the curve (or the point) to the group of the layer code, made at the end when new.
    void AddEntity(LONG id, LONG layerCode, IUxGeCurve2d* curve);
    void AddGroupedItem(LONG id, LONG layerCode, double x, double y);
    // Empties the curve and point groups and drops the layer.
    void Clear();

    // Runs the checks chosen, in the order: not closed, curves along others (two curves or more),
    // self-overlap, self-crossing, touching curves, then coincident points. Returns the reported
    // ids in the order found; an id may appear more than once.
    IdList Run();

    // Line segments (UxGeLineSeg2d) that show where the last run found a curve overlapping or
    // crossing itself.
    const std::vector<com::ComPtr<IUxGeEntity2d>>& MarkerSegments() const { return markers_; }

private:
    struct CurveEntry {
        com::ComPtr<IUxGeCurve2d> curve;
        LONG id;
    };
    struct PointItem {
        double x, y;
        LONG id;
    };
    template <class Item>
    struct Group {
        LONG layerCode;
        std::vector<Item> items;
    };
    // A gathered curve with what the checks learn of it, each read once.
    struct Candidate;

    void ReadSettings();
    void CheckNotClosed(std::vector<Candidate>& curves);
    void CheckCurvesAlong(std::vector<Candidate>& curves);
    void CheckSelfOverlap(std::vector<Candidate>& curves);
    void CheckSelfCrossing(std::vector<Candidate>& curves);
    void CheckTouchingCurves(std::vector<Candidate>& curves);
    void CheckCoincidentPoints(std::vector<PointItem> points);
    // Runs the check on the cleaned polyline of every curve not reported yet, showing progress;
    // a curve without one is reported.
    template <class Check>
    void ForEachUnreportedPolyline(std::vector<Candidate>& curves, Check&& check);

    // The length along a cleaned polyline from its start to its end point.
    static double RunLength(const ge::Polyline2d& polyline);
    // Whether the cleaned polyline Q lies along P.
    bool LiesAlong(const ge::Polyline2d& q, const ge::Polyline2d& p) const;

    bool Reported(LONG id) const;
    void Report(LONG id) { results_.push_back(id); }
    void AddMarker(const ge::Point2d& from, const ge::Point2d& to);
    // Shows the progress text with the next count of marks, every tenth curve of a check.
    void ShowProgress(size_t index);

    std::string progressText_;
    com::ComPtr<IZvApplication> app_;
    LONG flags_ = 0;
    std::vector<Group<CurveEntry>> curveGroups_;
    std::vector<Group<PointItem>> pointGroups_;
    com::ComPtr<IUxLayer> layer_;
    IdList results_;
    shell::CProcessingDlg* progressWindow_ = nullptr;
    int16_t progressCounter_ = 0;
    double overlapTolerance_ = 1e-6;
    double intersectionTolerance_ = 0.0;
    std::vector<com::ComPtr<IUxGeEntity2d>> markers_;
};

}  // namespace kestrix
