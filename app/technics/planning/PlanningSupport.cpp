/*
 * Gives path generators what they need around the actual planning: message boxes, a progress
 * window, pulse conversion, item ordering and the writing of output records. PlanningProgress owns
 * the window of one layer, and its methods do nothing to a window that was never made or is
 * already closed. OrderFromLogicOrigin turns a layer's items into a machining sequence, starting
 * from the work placement in force at the time of the call. NewTrackingBlock makes the block, and
 * a RecordWriter then appends to it in call order, either as separate record objects or through
 * the compact calls of the same list.
 */
#include "app/technics/planning/PlanningSupport.h"

#include <QApplication>
#include <QString>

#include <cmath>
#include <limits>

#include "app/shell/program/ProgramResources.h"
#include "app/technics/planning/PathOrdering.h"
#include "app/technics/planning/WorkPlacement.h"
#include "platform/ge/Polyline2d.h"
#include "platform/ui/ModalRunner.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"

namespace technics {

namespace {

void ShowErrorText(const std::string& text, int captionText) {
    MessageBox(QApplication::activeWindow(), QString::fromStdString(text),
               QString::fromStdString(orvane::ProgramText(captionText)), MB_OK | MB_ICONERROR);
}

}  // namespace

void ShowPlanningError(int text, int captionText) { ShowErrorText(orvane::ProgramText(text), captionText); }

// The count is not tested, so a caller that left nothing out has to skip the call itself; the
// count follows its label on the second line.
void ShowItemsLeftOut(int text, std::size_t count) {
    ShowErrorText(
        orvane::ProgramText(text) + "\n" + orvane::ProgramText(kItemsLeftOutText) + " " + std::to_string(count),
        kOutputCaptionText);
}

// Without the resource manager dialog_ stays null, which turns Show and Tick into no-ops and makes
// Cancelled answer false, so planning runs the same with no window.
PlanningProgress::PlanningProgress() {
    if (!::g_ResourceManager) return;
    dialog_ = std::make_unique<shell::CProcessingDlg>(*::g_ResourceManager, QApplication::activeWindow());
    if (dialog_->Create()) dialog_->show();
    text_ = orvane::ProgramText(kCalculatingText);
}

// Defined here and not in the header because unique_ptr needs the complete CProcessingDlg to
// delete it, and the header only declares that class.
PlanningProgress::~PlanningProgress() = default;

void PlanningProgress::Show(int counter) {
    if (!dialog_) return;
    dialog_->m_text = shell::MakeProgressText(text_, counter);
    dialog_->Pump();
    // The interval counts from the end of Pump, so a slow repaint still leaves 100 ms of planning
    // before Tick shows the next one.
    nextUpdate_ = std::chrono::steady_clock::now() + kUpdateInterval;
}

void PlanningProgress::Tick(int counter) {
    if (dialog_ && std::chrono::steady_clock::now() >= nextUpdate_) Show(counter);
}

// Answers false once the window is closed, so a cancellation has to be read before Close or
// Refuse.
bool PlanningProgress::Cancelled() const { return dialog_ && dialog_->m_cancel; }

void PlanningProgress::Close() { dialog_.reset(); }

// The window goes first so that it does not stand beside the modal error box. The constant 0 lets
// a generator refuse a layer and return in one statement.
int PlanningProgress::Refuse(int text, int captionText) {
    Close();
    ShowPlanningError(text, captionText);
    return 0;
}

// Null stands both for an unknown id and for a system of another type; callers cannot tell the two
// apart.
const CoordSystemView* FindTwoAxisSystem(std::int32_t id) {
    const CoordSystemView* system = GetMachineCoordSystems().FindById(id);
    return system && system->GetType() == kTwoAxisSystem ? system : nullptr;
}

bool ToPulses(double value, double pulseLength, std::int32_t& pulses) {
    const double quotient = std::trunc(value / pulseLength);
    // A pulse length of 0 gives infinity or NaN and is refused here; converting such a value, or
    // one outside 32 bits, to an integer would be undefined.
    if (!std::isfinite(quotient) || quotient < std::numeric_limits<std::int32_t>::min() ||
        quotient > std::numeric_limits<std::int32_t>::max())
        return false;
    pulses = static_cast<std::int32_t>(quotient);
    return true;
}

bool AllFinite(std::initializer_list<double> values) {
    for (const double value : values)
        if (!std::isfinite(value)) return false;
    return true;
}

std::unique_ptr<OutputRecordList> NewTrackingBlock(std::int16_t coordSystemId) {
    auto list = std::make_unique<OutputRecordList>();
    list->coordSystemId = coordSystemId;
    list->blockKind = OutputRecordList::kPathBlock;
    list->header.SetParam(kLaserGroup, "TECHPATH_OUTPUTMODE", "OUTPUTMODE_XYTRACK");
    return list;
}

// The settings must be in place before Build, and Build must run before Order. The result holds
// plain pointers, so items has to outlive ordered.
int OrderFromLogicOrigin(kestrix::GeoEntityList& items, const OrderingSettings& settings,
                         std::vector<kestrix::GeoEntity*>& ordered, std::vector<std::int16_t>& directions) {
    const WorkPlacement placement = GetWorkPlacement();
    PathOrdering ordering;
    ordering.mode = settings.mode;
    ordering.currentPos = {placement.logicOrgX, placement.logicOrgY};
    ordering.sortByArea = settings.innerToOuter;
    ordering.useBands = settings.downToUp;
    ordering.bandHeight = settings.blockHeight;
    ordering.allowStartChange = settings.autoDirection;
    ordering.Build(items);
    return ordering.Order(ordered, directions);
}

void RecordWriter::Command(std::int16_t code, std::int32_t value) {
    if (compact_) return list_.records.AppendCommand(code, value);
    auto record = std::make_unique<OutputCommandRecord>();
    record->code = code;
    record->value = value;
    list_.records.push_back(std::move(record));
}

void RecordWriter::Delay(double seconds) {
    if (compact_) return list_.records.AppendValue(seconds);
    auto record = std::make_unique<OutputValueRecord>();
    record->value = seconds;
    list_.records.push_back(std::move(record));
}

// NaN also fails the comparison and writes no delay.
void RecordWriter::DelayWhenSet(double seconds) {
    if (seconds > 0.0) Delay(seconds);
}

void RecordWriter::Path(double value, const kestrix::PointArray& points, bool vertexValues) {
    if (compact_) return list_.records.AppendPath(value, points, vertexValues);
    auto record = std::make_unique<OutputPolylineRecord>();
    record->value = value;
    record->polyline = std::make_unique<ge::Polyline2d>(points);
    // Has to follow the assignment of the polyline, since the values are made one per point.
    if (vertexValues) record->SyncVertexValues();
    list_.records.push_back(std::move(record));
}

// Has no compact branch: the record carries named parameters and is appended as an object of its
// own even after KeepCompact, as in Point.
void RecordWriter::Parameters(std::int32_t set,
                              std::initializer_list<std::pair<std::string_view, std::string>> values) {
    auto record = std::make_unique<OutputIntRecord>();
    record->value = set;
    for (const auto& [key, value] : values) record->params.SetParam(kLaserGroup, key, value);
    list_.records.push_back(std::move(record));
}

void RecordWriter::Point(double x, double y, std::string_view group, std::string_view key, std::string_view value) {
    auto record = std::make_unique<OutputPointRecord>();
    record->x = x;
    record->y = y;
    record->params.SetParam(group, key, value);
    list_.records.push_back(std::move(record));
}

}  // namespace technics
