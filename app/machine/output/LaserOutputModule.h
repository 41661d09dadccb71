#pragma once
// The laser output module: streams the work's output data file (.G00) to the motion card through
// the machine's coordinate systems and hardware list.
//
// Run reads the file list by list, twice: a first pass checks its structure and every value the
// machine would run (OutputDataCheck.h), and that every pen layer's tool reaches a card output,
// and refuses a damaged, foreign or unrunnable file with one message and 0 before anything is
// sent (within a job, at its first cell only, and the job then ends as a stopped one); the
// second pass sends each list of the selected split block whose layer is enabled in the work's
// settings twin, then frees it. Neither pass holds more than one list.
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
//
// Convert writes the same file as the command text of a stand-alone controller instead
// (LaserOutputText.cpp): consecutive lists of one layer colour form one subroutine, lengths become
// pulses of the list's two-axis system, powers pass through the current card's power table.
// Writing text touches no hardware and no machine state. Convert gives the number of subroutines
// written, 0 when the file cannot be read (a damaged or foreign one with message 122), and
// kConvertRefused, after one message, when the machine lacks what the text needs (a card, the
// coordinate system a list names), a list to be written holds a value the machine cannot run (as
// Run's check finds it, OutputDataCheck.h) or a scan line is longer than the board's line; the
// caller then drops the whole program. Write errors of the text file are thrown (std::system_error).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/machine/output/ApplicationModule.h"
#include "app/machine/output/ScanDataEncoders.h"
#include "app/technics/records/OutputRecords.h"

namespace machine {

class TwoAxisCoordSystem;

inline constexpr std::string_view kLaserGroup = "TECHPATH_LASER";
inline constexpr std::string_view kCodeGroup = "TECH_CODE";
// A path speed that asks for the coordinate system's travel speed.
inline constexpr double kTravelSpeed = -10000.0;
// A lifting-axis target that asks for the working height.
inline constexpr double kWorkingHeight = -9999999.0;
// TECHPATH_OUTPUTMODE_EX of a list of single shots.
inline constexpr std::string_view kTrackPointMode = "OUTPUTMODE_XYTRACKPOINT";
// Message texts of the module (caption 100).
inline constexpr int kFrameMismatchText = 121;
inline constexpr int kUnrunnableValueText = 61708;

// Convert's answer when the program cannot be written.
inline constexpr int kConvertRefused = -1;
// A machine without a card refuses the program with this text.
inline constexpr int kNoCardText = 61720;

// A record's or header's parameter as a number (0 for a text that is none).
double NumberParam(technics::ParamList& params, std::string_view group, std::string_view key,
                   std::string_view defaultValue);
std::int32_t IntParam(technics::ParamList& params, std::string_view group, std::string_view key,
                      std::string_view defaultValue);

// The shots of a list of single shots (its laser-on commands); 0 for any other list.
std::int32_t ShotsOf(const technics::OutputRecordList& list);

enum class OutputMode { Track, Scan, Unknown };
// The list header's TECHPATH_OUTPUTMODE (tracking when missing), compared without case.
OutputMode OutputModeOf(const technics::OutputRecordList& list);

class LaserOutputModule : public ApplicationModule {
public:
    LaserOutputModule();

    // The base's Init, then NeedOutput530 of MachineControl.
    int Init(Machine* owner) override;
    int Run() override;
    // A job runs the same file once per cell: between BeginJob and EndJob only the first Run
    // checks it (and a refused first cell ends the job). Outside a job every Run checks.
    void BeginJob();
    void EndJob();
    int RunList(technics::OutputRecordList& list) override;

    int RunTrack(technics::OutputRecordList& list);
    int RunScan(technics::OutputRecordList& list);

    // The first point the lists to be output would send the head to outside the table, each
    // placed by every one of `offsets` (the job's copies in order: those after the first enter
    // their lists from the head, see travelFromHead), or none. Only X is looked at when the
    // table's Y range is not given. A file it cannot read gives none: Run's check refuses it.
    std::optional<std::array<double, 2>> FirstPointOffTable(const std::vector<std::array<double, 2>>& offsets,
                                                            const std::array<double, 2>& xRange,
                                                            const std::optional<std::array<double, 2>>& yRange);
    // Between two tries of a refused tracking command: starts the card on the first refusal,
    // holds it while the machine is paused, lets the window work once. Returns 1.
    int RetryWait();

    // ---- command text ----
    int Convert(shell::TextFile& file) override;
    // 1, or 0 when the list cannot be written (the message is shown).
    int ConvertList(technics::OutputRecordList& list, shell::TextFile& file);
    int WriteTrackText(technics::OutputRecordList& list, shell::TextFile& file);
    int WriteScanText(technics::OutputRecordList& list, shell::TextFile& file);
    // The packed CMD406 line when its runs are no more than its words, else the plain one.
    void WriteScanBits(shell::TextFile& file, std::int32_t bitCount, const std::uint32_t* words);

    // 1 once the card was told to run what is queued during the current tracking list.
    std::int32_t started = 0;
    // A copy of the job after the first: each tracking list's first travel goes from where the
    // head stands. The point it starts from is the logic origin, a place on the table that does
    // not move with the copy; moved with it, it could lie anywhere, off the table too.
    bool travelFromHead = false;
    std::int32_t needOutput530 = 0;
    // Run-in and run-out of a scan line, X pulses.
    std::int32_t bufferPulses = 51200;
    // Pulses per scan bit.
    std::int32_t pulseDivisor = 1;
    std::int32_t lastWasScan = 0;
    std::int32_t gradeScan = 0;
    // The layer colour of each subroutine opened.
    std::vector<std::int32_t> subroutineColours;

private:
    class HoleCountWatch;
    struct TextTarget;
    struct TrackTextState;
    // The list's two-axis system, the card and its line form, or none after the one message.
    std::optional<TextTarget> TextTargetOf(const technics::OutputRecordList& list);
    void WriteTrackMode(technics::OutputRecordList& list, const TextTarget& target, shell::TextFile& file,
                        bool& constantSpeed);
    void WriteTrackPowers(technics::OutputCommandRecord& record, const TextTarget& target, shell::TextFile& file);
    void WriteTrackProcess(technics::OutputIntRecord& record, shell::TextFile& file);
    void WriteLiftText(technics::OutputPointRecord& record, TrackTextState& state, shell::TextFile& file);
    void WritePathText(technics::OutputPolylineRecord& record, const TextTarget& target, bool constantSpeed,
                       std::int32_t laserOn, shell::TextFile& file);
    void WriteScanProcessText(technics::OutputIntRecord& record, const TextTarget& target, shell::TextFile& file);
    // A line whose first or last pixel lies closer to its ends than the layer's run-in (near a
    // table's end) gets that shorter run-in, as the card gives it: a CMD405 before the line, and
    // the layer's again before the next full one.
    void WriteLineRunIn(const technics::OutputPointListRecord& record, const TextTarget& target, double endX,
                        shell::TextFile& file);
    // False when the line cannot go to the board (the message is shown).
    bool WriteScanLineText(const technics::OutputPointListRecord& record, const TextTarget& target,
                           shell::TextFile& file);
    void CloseSubroutine(shell::TextFile& file);
    // The one message of a refused program; answers 0.
    int RefuseText(int text);
    // The layer's process type when its layer is to be output: a layer colour, the layer enabled in
    // the settings twin; none otherwise.
    std::optional<std::string> OutputLayerMode(technics::OutputRecordList& list);

    // MachineControl CutUpMove, read when a conversion starts.
    std::int32_t cutUpMove_ = 0;
    // The run-in the controller was last given (CMD405), X pulses.
    std::int32_t textRunInPulses_ = 51200;
    // Pulse lengths of the last list's system, for the move that closes its subroutine.
    double textXPulse_ = 0.0;
    double textYPulse_ = 0.0;
    // One scan line's bits and levels, with room for the board's whole line.
    std::vector<std::uint32_t> scanWords_;
    std::vector<std::uint8_t> scanLevels_;
    ScanBitmapEncoder bitEncoder_;
    ScanPowerEncoder powerEncoder_;

    enum class Checked { Runnable, Refused };
    enum class JobCheck { EachRun, Pending, Passed };
    JobCheck jobCheck_ = JobCheck::EachRun;
    // The first pass: structure and values, with the one message of a refusal.
    Checked CheckFile();
    // The layer of a pen list to be output whose tool goes down through an output the card does
    // not drive (unwired, or an output the card variant lacks); none otherwise. Such a layer would
    // run with the tool up from end to end.
    std::optional<std::int32_t> PenLayerWithoutTool(technics::OutputRecordList& list);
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
    // Whether a tracking list's path goes from the head rather than from its first point: its first
    // path, a travel, in a copy after the first (travelFromHead).
    bool FromHead(const technics::OutputPolylineRecord& record, bool firstPath) const;
    // From the record's point `first` on.
    void SendPath(TwoAxisCoordSystem& system, technics::OutputPolylineRecord& record, bool travelToStart,
                  std::int16_t xAxis, int first);
    void SendScanProcess(TwoAxisCoordSystem& system, technics::OutputIntRecord& record);
    // Each returns false when the operator stopped the machine.
    bool SendScanMove(TwoAxisCoordSystem& system, technics::OutputPolylineRecord& record, bool bigCard);
    bool SendScanLine(TwoAxisCoordSystem& system, const technics::OutputPointListRecord& record, bool bigCard);
    // Holds while the machine is paused; false when it was stopped.
    bool HoldWhilePaused();
    std::string SettingsTwin() const;
};

}  // namespace machine
