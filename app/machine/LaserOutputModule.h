#pragma once
// The laser output module: streams the work's output data file (.G00) to the motion card through
// the machine's coordinate systems and hardware list.
//
// Run reads the file list by list, twice: a first pass checks its structure and every value the
// machine would run (OutputDataCheck.h) and refuses a damaged, foreign or unrunnable file with one
// message and 0 before anything is sent; the second pass sends each list of the selected split
// block whose layer is enabled in the work's settings twin, then frees it. Neither pass holds more
// than one list.
//
// A list goes by its output mode: tracking (contour paths, RunTrack) or scanning (raster lines,
// RunScan). Tracking queues the whole list on the card without waiting for motion: a command the
// card refuses is retried (RetryWait starts the card on the first refusal and holds it while the
// machine is paused) until it is taken. The machine state word is the only way Pause and Stop
// reach the module: once the state is idle (stopped) nothing that moves the machine leaves the
// module, the lifting axis included; backlash settings still go, since they move nothing.
//
// A result of 0 from a wait means the operator stopped the machine: Run then ends with 0 and no
// message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/machine/ApplicationModule.h"
#include "app/technics/OutputRecords.h"

namespace machine {

class TwoAxisCoordSystem;

inline constexpr std::string_view kLaserGroup = "TECHPATH_LASER";
inline constexpr std::string_view kCodeGroup = "TECH_CODE";
// A path speed that asks for the coordinate system's travel speed.
inline constexpr double kTravelSpeed = -10000.0;
// A lifting-axis target that asks for the working height.
inline constexpr double kWorkingHeight = -9999999.0;
// Process codes of 104 records.
inline constexpr std::int32_t kBacklashProcess = 11003;
inline constexpr std::int32_t kEngraveScanProcess = 12001;
inline constexpr std::int32_t kGradeEngraveScanProcess = 12002;
// Message texts of the module (caption 100).
inline constexpr int kFrameMismatchText = 121;
inline constexpr int kUnrunnableValueText = 61708;

enum class OutputMode { Track, Scan, Unknown };
// The list header's TECHPATH_OUTPUTMODE (tracking when missing), compared without case.
OutputMode OutputModeOf(const technics::OutputRecordList& list);

class LaserOutputModule : public ApplicationModule {
public:
    LaserOutputModule();

    // The base's Init, then NeedOutput530 of MachineControl.
    int Init(Machine* owner) override;
    int Run() override;
    int RunList(technics::OutputRecordList& list) override;

    int RunTrack(technics::OutputRecordList& list);
    int RunScan(technics::OutputRecordList& list);
    // Between two tries of a refused tracking command: starts the card on the first refusal,
    // holds it while the machine is paused, lets the window work once. Returns 1.
    int RetryWait();

    // 1 once the card was told to run what is queued during the current tracking list.
    std::int32_t started = 0;
    std::int32_t needOutput530 = 0;

private:
    enum class Checked { Runnable, Refused };
    // The first pass: structure and values, with the one message of a refusal.
    Checked CheckFile();
    // The second pass; 0 when a list failed or the operator stopped.
    int SendFile();
    // The layer's process type when the list is to be sent: its split block, a layer colour, the
    // layer enabled in the settings twin; none otherwise. Sets the list's pen offset on the
    // application.
    std::optional<std::string> SelectedMode(technics::OutputRecordList& list);
    // Puts the X axis that the layer's process wants in place on a machine with two; false when
    // the operator stopped while waiting for the machine.
    bool SelectXAxisFor(std::string_view technicsMode);
    // The list's coordinate system made current when it is a two-axis one; else message 121.
    TwoAxisCoordSystem* TwoAxisSystemOf(const technics::OutputRecordList& list);
    bool Stopped() const;
    // The machine's wait, with a stop that came while sending obeyed as the wait obeys one: 1
    // when the card executed everything, 0 when the operator stopped.
    int WaitForCard();
    // One card command, unless the machine is stopped; repeated while the card refuses it. False
    // when it was not sent.
    template <class Command>
    bool SendUnlessStopped(Command&& command);
    void SendLift(technics::OutputPointRecord& record);
    void SendPath(TwoAxisCoordSystem& system, technics::OutputPolylineRecord& record, bool travelToStart,
                  std::int16_t xAxis);
    void SendScanProcess(TwoAxisCoordSystem& system, technics::OutputIntRecord& record);
    // Each returns false when the operator stopped the machine.
    bool SendScanMove(TwoAxisCoordSystem& system, technics::OutputPolylineRecord& record, bool bigCard);
    bool SendScanLine(TwoAxisCoordSystem& system, const technics::OutputPointListRecord& record, bool bigCard);
    // Holds while the machine is paused; false when it was stopped.
    bool HoldWhilePaused();
    std::string SettingsTwin() const;
};

}  // namespace machine
