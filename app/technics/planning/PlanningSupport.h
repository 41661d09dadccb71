#pragma once
// What the path generators of every process type share: the message boxes that refuse or report
// a layer, the processing window of one layer, the conversion of millimetre values into
// controller pulses, and the appending of the common records to a layer's block.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/records/OutputRecordList.h"
#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/model/ImportItems.h"

namespace shell {
class CProcessingDlg;
}

namespace technics {

// Texts and captions of the planning messages.
inline constexpr int kOutputCaptionText = 100;
inline constexpr int kMessageCaptionText = 174;
inline constexpr int kWrongCoordSystemText = 121;
inline constexpr int kCalculatingText = 128;
inline constexpr int kParameterErrorText = 61464;
inline constexpr int kItemsLeftOutText = 61950;

// The group of every parameter a path generator writes.
inline constexpr std::string_view kLaserGroup = "TECHPATH_LASER";
// A path's speed that asks for the coordinate system's travel speed (SpaceSpeed).
inline constexpr double kTravelSpeed = -10000.0;

// An error box (icon error) with the program's texts.
void ShowPlanningError(int text, int captionText);
// One box for the items of a layer that could not be planned: the text, then the count.
void ShowItemsLeftOut(int text, std::size_t count);

// The processing window of one layer, when the program's texts are there to show it.
class PlanningProgress {
public:
    // How often the window is brought up to date while the contours are planned: each update is
    // a repaint and a round trip to the display, which a layer of a million contours cannot
    // afford once a contour; ten a second still show the work moving and let Stop end it at once.
    static constexpr std::chrono::milliseconds kUpdateInterval{100};

    PlanningProgress();
    ~PlanningProgress();
    PlanningProgress(const PlanningProgress&) = delete;
    PlanningProgress& operator=(const PlanningProgress&) = delete;

    // "Calculating data" with the marks of counter, then the pending events.
    void Show(int counter);
    // Show, when kUpdateInterval has passed since the window was last brought up to date.
    void Tick(int counter);
    bool Cancelled() const;
    void Close();
    // The layer is refused: closes the window, then shows the error. 0.
    int Refuse(int text, int captionText);

private:
    std::unique_ptr<shell::CProcessingDlg> dialog_;
    // The program's "Calculating data", read once: the text lives in the language file.
    std::string text_;
    std::chrono::steady_clock::time_point nextUpdate_{};
};

// The system with the id when it is a two-axis one; none otherwise.
const CoordSystemView* FindTwoAxisSystem(std::int32_t id);

// The ordered items of kind 1 and 3 in turn, the progress shown before each (firstCounter plus
// its position) when its interval has passed; stops before the next item once the operator
// cancelled, and sets cancelled.
// plan(item, direction, position) answers false for an item it could not plan; returns how many
// did.
template <class Plan>
std::size_t PlanOrderedItems(const std::vector<kestrix::GeoEntity*>& ordered,
                             const std::vector<std::int16_t>& directions, PlanningProgress& progress, int firstCounter,
                             bool& cancelled, Plan plan) {
    std::size_t failed = 0;
    for (std::size_t i = 0; i < ordered.size() && !cancelled; ++i) {
        kestrix::GeoEntity& item = *ordered[i];
        if (item.itemKind != kestrix::kGeoCurveItem && item.itemKind != kestrix::kGeoVertexListItem) continue;
        progress.Tick(static_cast<int>(i) + firstCounter);
        if (progress.Cancelled()) {
            cancelled = true;
            break;
        }
        if (!plan(item, i < directions.size() ? directions[i] : std::int16_t{1}, i)) ++failed;
    }
    return failed;
}

// value / pulse length truncated toward zero, when that is a 32-bit number.
bool ToPulses(double value, double pulseLength, std::int32_t& pulses);
bool AllFinite(std::initializer_list<double> values);

// A new block for the tracking output of the coordinate system: its header starts with
// TECHPATH_OUTPUTMODE = OUTPUTMODE_XYTRACK.
std::unique_ptr<OutputRecordList> NewTrackingBlock(std::int16_t coordSystemId);

// The ordering settings every process type keeps.
struct OrderingSettings {
    std::int16_t mode = 0;
    std::int32_t innerToOuter = 0;
    std::int32_t downToUp = 0;
    double blockHeight = 0.0;
    std::int32_t autoDirection = 0;
};

// The items in machining order by the path ordering from the logic origin, with one direction
// code per ordered item. The ordering's result: 0 when the operator cancelled it.
int OrderFromLogicOrigin(kestrix::GeoEntityList& items, const OrderingSettings& settings,
                         std::vector<kestrix::GeoEntity*>& ordered, std::vector<std::int16_t>& directions);

// Appends records to one block.
class RecordWriter {
public:
    explicit RecordWriter(OutputRecordList& list) : list_(list) {}

    void Command(std::int16_t code, std::int32_t value);
    void Delay(double seconds);
    // A delay only when it is above 0.
    void DelayWhenSet(double seconds);
    // A path record; with vertexValues one 0.0 per point.
    void Path(double value, const kestrix::PointArray& points, bool vertexValues);
    // A parameter-set record with its parameters in the laser group.
    void Parameters(std::int32_t set, std::initializer_list<std::pair<std::string_view, std::string>> values);
    // A point record (x, y) with one parameter.
    void Point(double x, double y, std::string_view group, std::string_view key, std::string_view value);
    // The parameters of the record appended last.
    ParamList& LastParams() { return list_.records.back()->params; }
    // From here on commands, delays and paths go to the block's compact tail (OutputRecordStore.h),
    // for layers of millions of them; the bytes written are the same.
    void KeepCompact() { compact_ = true; }

protected:
    OutputRecordList& list_;
    bool compact_ = false;
};

}  // namespace technics
