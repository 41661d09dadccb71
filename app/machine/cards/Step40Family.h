#pragma once
// What the two cards of the Step40 family compute alike before they talk to their libraries: the
// process parameters of a record, the capped start speed, the scan step, the grade power table
// and the encoding of one engraving line into its on/off bitmap and power bytes.
//
// Every value that goes to a board is checked here: a value the board cannot take (a power
// outside 0..100 %, a speed that is not above 0, a target that is not finite, a pixel beyond the
// board's 65,536) refuses the whole command, so that nothing half-made is sent.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/machine/cards/BoardStillWatch.h"
#include "app/machine/cards/MotionCard.h"
#include "app/technics/records/OutputRecords.h"

namespace machine {

// The group every process parameter of the cards lives in.
inline constexpr const char* kLaserParamGroup = "TECHPATH_LASER";

// Process parameters read from a record's list without storing the defaults in it.
class ProcessParams {
public:
    explicit ProcessParams(const technics::ParamList& params) : params_(params) {}
    int Int(std::string_view key, std::string_view defaultValue);
    double Double(std::string_view key, std::string_view defaultValue);

private:
    technics::ParamList params_;
};

// A start speed at or above the maximum becomes half the maximum, truncated.
int CappedStartSpeed(int start, int maximum);
// Whether a profile can be sent: a maximum and an acceleration above 0, a start not below 0.
bool ProfileIsSendable(int start, int maximum, int acceleration);
// The range of a card of this family whose axes run up to that many pulses per second: the
// library plays a profile only above 1 pulse per second, and the card changes its speed once per
// 2 ms period, by whole pulses per second: an acceleration below 500 pulses/s² never changes it,
// and one that reaches the top speed within one period is the most it can follow.
technics::MotionRange FamilyPulseRange(double highestSpeed);
// Whether a power in percent can be sent.
bool PowerIsSendable(double percent);
// Hundredths of a percent, truncated.
int PowerHundredths(double percent);
// A relative move from the kept position, or none when it does not fit 32 bits.
std::optional<int> Distance(int target, int kept);

// Pulses per engraving pixel for the longest scan the layer allows: one more than the length
// over 65,536.
int ScanStepFor(int scanMaxLength);

// The 16 grade powers (hundredths) from the corner to 15/16 of the way to the work power, each
// through the lookup; none when one cannot be sent.
template <class Lookup>
std::optional<std::array<int, 16>> GradePowerEntries(double corner, double work, Lookup lookup) {
    std::array<int, 16> entries{};
    for (int i = 0; i < 16; ++i) {
        const double power = lookup(corner + i * (work - corner) * 0.0625);
        if (!PowerIsSendable(power)) return std::nullopt;
        entries[static_cast<std::size_t>(i)] = PowerHundredths(power);
    }
    return entries;
}

// Polls read() until it answers the level, pumping window messages between reads: 1 then, 0
// after the time-out (with a message: the job stops).
int WaitForInputLevel(const std::function<int()>& read, int level, double timeoutSeconds);

// The board's line limits.
inline constexpr int kScanWords = 2048;
inline constexpr int kScanPixels = kScanWords * 32;

// How grade lines mark their bitmap: Step40 starts with every bit set and clears the pixels of
// grey 0; Step40LX starts clear and sets the pixels of a grey other than 0.
enum class GradeBitmap { ClearWhereBlank, SetWhereGrey };

struct ScanLineGeometry {
    int start = 0;        // the scan axis before the line (pulses)
    int end = 0;          // where the line ends
    int startOffset = 0;  // run-in, pulses
    int step = 1;         // pulses per pixel
};

// One line as the board takes it.
struct EncodedScanLine {
    enum class Outcome { Send, Skip, Refuse };
    Outcome outcome = Outcome::Skip;
    std::vector<std::int32_t> words;   // always kScanWords
    int wordCount = 0;                 // words to send
    std::vector<std::uint8_t> powers;  // grade lines: kScanPixels bytes
    int pixelCount = 0;                // grade lines: power bytes to send
};

// The run-in of a line from start to end: the layer's, or less when the line's first or last
// point lies closer to the line's start or end than that (near the table's ends the head has no
// room for the whole run-in). A line whose points reach beyond its ends keeps the layer's.
int LineStartOffset(int start, int end, int layerOffset, const std::vector<technics::ScanPoint>& points);

// Plain engraving: pairs of points switch the laser on between them. An empty line sends a blank
// block of every word; a line with no pixels between its run-in and run-out sends nothing.
EncodedScanLine EncodePlainLine(const ScanLineGeometry& line, const std::vector<technics::ScanPoint>& points);
// Grade engraving: each stretch between neighbours takes the grey of the point it ends at in the
// order of travel, as a power byte (grey / 17; 255 gives 15).
EncodedScanLine EncodeGradeLine(const ScanLineGeometry& line, const std::vector<technics::ScanPoint>& points,
                                GradeBitmap bitmap);

// The ids both cards answer and the values they send alike.
namespace step40 {
inline constexpr std::int16_t kLaserModeOutput = 15;
inline constexpr std::int16_t kLaserPowerOutput = 18;
inline constexpr std::int16_t kExtendedOutput = 150;
inline constexpr int kOpenCardErrorText = 117;
// Homing: the counter starts far out, so the search never meets a software limit.
inline constexpr int kHomeSearchStart = -1000000;
// The library's settling pause after a power change, milliseconds.
inline constexpr int kPowerSettleMs = 20;
inline constexpr int kGradePowerTable = 3;
// Inputs are read three times and count only when all three agree.
inline constexpr int kInputReads = 3;
}  // namespace step40

// What both cards keep and how they guard it: the kept positions, the path and move-mode words,
// and the stop that keeps other threads' commands out of the library while it runs.
//
// The cards are driven from the window thread. A command that another thread sends while Stop is
// under way is refused (-1), and the one that was being sent when the stop began is in the
// library's queue before the stop empties it, so nothing of a stopped job waits there for the
// next command.
class Step40FamilyCard : public MotionCard {
public:
    // A decelerating stop, a bounded wait for the board that pumps no messages (a handler run
    // now could start a move on a card that is still stopping), and the kept positions read back.
    void Stop() override;
    // 1 everything sent was executed, 0 still running, -1 the library reports an error (board
    // closed, sending stopped for good) or the board has stood still too long with the batch
    // unfinished (BoardStillWatch).
    int IsDone() override;
    int GetPosition(std::int16_t axis) override;
    int Close() override;
    // The counter set far out, then the library's home search.
    int HomeAxis(std::int16_t axis, std::int16_t direction, int offset) override;
    int SetPosition(std::int16_t axis, int position) override;
    int SetBacklash(std::int16_t axis, int amount) override;
    int BeginProcess(const technics::OutputIntRecord& process) override;
    int Delay(double seconds) override;
    void SetToolDown(bool down) override;
    int ReadInput(std::int16_t input) override;
    int WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) override;
    // Both lines go the same way on these cards.
    int MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;
    int MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) override;

    // The kept position of an axis (0 for an axis the card does not drive).
    int KeptPosition(std::int16_t axis);

protected:
    using MotionCard::MotionCard;
    using Guard = std::unique_lock<std::mutex>;

    // Holds the card for one command; false (nothing held) while a stop is under way.
    bool TakeForCommand(Guard& guard);
    // The machine's wait with the card released: 1 done and the card held again, 0 the machine
    // stopped, -1 a stop began meanwhile.
    int WaitOutsideLock(Guard& guard);
    static bool DrivenAxis(int axis) { return axis >= 0 && axis < 5; }
    std::int32_t& Kept(int axis) { return positions[static_cast<std::size_t>(axis)]; }

    virtual void SendStop() = 0;
    // The library's calls that the family's operations make, each card through its own library.
    virtual void SendAbsolutePosition(std::int16_t axis, int position) = 0;
    virtual void SendHomeSearch(std::int16_t axis, std::int16_t direction) = 0;
    // The amount, with the compensation switched on for an amount other than 0 and off for 0.
    virtual void SendBacklash(std::int16_t axis, int amount) = 0;
    // The start speed the card sends for a profile's start and maximum.
    virtual int StartSpeed(int start, int maximum) const = 0;
    virtual void SendPwmFrequency(int frequency) = 0;
    // A continuous path's profile and its acceleration at corners.
    virtual void SendPathProfile(int start, int maximum, int acceleration, int cornerAcceleration) = 0;
    // The profile of the open path's stretches with the laser off alone.
    virtual void SendMoveProfile(int start, int maximum, int acceleration) = 0;
    // The layer's scan settings, kept and sent, with the laser mode; -1 when they cannot be sent.
    virtual int SendScanSettings(const technics::ParamList& params, int laserMode) = 0;
    // Grade engraving: the scan settings and the power table, gradeMode 1; -1 when refused.
    virtual int SendGradeEngraving(const technics::ParamList& params) = 0;
    // The run-in of the scan lines from now on, pulses.
    virtual void SendScanStartPos(int pulses) = 0;
    // A pause of the board's queue; a path open around it stays open.
    virtual void SendDelay(int milliseconds) = 0;
    // 0 when everything sent was executed, below 0 for an error.
    virtual int CheckBatchDone() = 0;
    // 0 when the board answered the position.
    virtual int ReadAbsolutePosition(std::int16_t axis, int* position) = 0;
    // With the card held.
    int IsDoneLocked();
    int PositionLocked(std::int16_t axis);
    virtual int ReadInputLocked(std::int16_t input) = 0;
    virtual int SendLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) = 0;
    virtual int WriteOutputLocked(std::int16_t output, std::int32_t value, const technics::ParamList& params) = 0;

    // Init's common part: the settings both cards read from their section, which it answers.
    std::string ReadFamilySettings(std::int16_t index);
    // Init's last step, with the card held: closed, no path, the scan and move modes of a new
    // card, every position 0.
    void ResetLocked(std::int16_t index);
    // WaitInput on an opened card: 0 with a message for an input the card does not know or a
    // time-out that is not a number.
    int WaitForInput(std::int16_t input, bool known, int level, double timeoutSeconds);
    // The layer's scan step and run-in, kept; false (nothing kept) when the board cannot take them.
    bool KeepScanSettings(const technics::ParamList& params);
    // The profile kept for the moves that leave a path; false (nothing kept) when it cannot be sent.
    bool KeepProfile(int start, int maximum, int acceleration);
    // The stretches with the laser off of the path whose profile was just given: with the tool
    // down they draw at the path's own maximum (with the layer's move acceleration once a
    // speed-change set gave one); else they are moves, on the travel profile of the layer's
    // speed-change set, which a path drawn before may have to give back.
    void SendLaserOffProfile(int start, int maximum, int acceleration);
    // The grade power table of a layer through the card's power lookup; none when one power
    // cannot be sent.
    std::optional<std::array<int, 16>> GradePowers(const technics::ParamList& params);

    // A two-axis line from the kept positions: send(da, db) gets the distances when the card is
    // open and one of them is not 0; the kept positions follow the targets.
    template <class Send>
    int SendLineWith(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB, Send&& send) {
        Guard guard;
        if (!TakeForCommand(guard)) return -1;
        if (!DrivenAxis(axisA) || !DrivenAxis(axisB)) return -1;
        if (opened) {
            const auto da = Distance(positionA, Kept(axisA));
            const auto db = Distance(positionB, Kept(axisB));
            if (!da || !db) return -1;
            if (*da == 0 && *db == 0) return 1;
            send(*da, *db);
        }
        Kept(axisA) = positionA;
        Kept(axisB) = positionB;
        return 1;
    }

    // A single-axis move from the kept position: send(guard, d) gets a distance other than 0 when
    // the card is open and answers nothing once the move is sent, or what to answer at once when a
    // wait for the board ended otherwise (the kept position then stays).
    template <class Send>
    int MoveAxisWith(std::int16_t axis, int position, Send&& send) {
        Guard guard;
        if (!TakeForCommand(guard)) return -1;
        if (!DrivenAxis(axis)) return -1;
        if (opened) {
            const auto d = Distance(position, Kept(axis));
            if (!d) return -1;
            if (*d == 0) return 1;
            if (const std::optional<int> answer = send(guard, *d)) return *answer;
        }
        Kept(axis) = position;
        return 1;
    }

    // One engraving line from the kept position of the axis that scans it (the axis the
    // machine's table binds its X to): sendWords(count, words) and sendPowers(count, powers) get
    // what the board takes (grade type 4 drives the power alone, without an on/off bitmap).
    template <class SendWords, class SendPowers>
    int WriteScanLineWith(std::int16_t axis, int endPosition, const std::vector<technics::ScanPoint>& pairs,
                          GradeBitmap bitmap, SendWords&& sendWords, SendPowers&& sendPowers) {
        Guard guard;
        if (!TakeForCommand(guard)) return -1;
        if (!DrivenAxis(axis)) return -1;
        if (!opened) return 1;
        const int startOffset = LineStartOffset(Kept(axis), endPosition, scanStartPos, pairs);
        const ScanLineGeometry line{Kept(axis), endPosition, startOffset, scanStep};
        const bool grade = gradeMode == 1;
        const auto encoded = grade ? EncodeGradeLine(line, pairs, bitmap) : EncodePlainLine(line, pairs);
        switch (encoded.outcome) {
        case EncodedScanLine::Outcome::Refuse:
            return -1;
        case EncodedScanLine::Outcome::Skip:
            return 1;
        case EncodedScanLine::Outcome::Send:
            break;
        }
        // The board starts a line's pixels its run-in past the line's start: a shorter run-in goes
        // to the board before the line, and the layer's comes back with the next full one.
        if (startOffset != boardScanStartPos) {
            SendScanStartPos(startOffset);
            boardScanStartPos = startOffset;
        }
        if (!grade || gradeEngraveType != 4) sendWords(encoded.wordCount, encoded.words.data());
        if (grade) sendPowers(encoded.pixelCount, encoded.powers.data());
        return 1;
    }

    std::int16_t cardIndex = 0;
    std::int16_t validIOLevel = 0;
    std::int16_t validLimitLevel = 0;
    std::int16_t laserPowerMode = 1;
    std::int32_t laserDefaultPulse = 20000;
    std::int32_t laserLowerPulse = 0;
    std::int32_t laserLowerPower = 0;
    std::int16_t openCardTipMsg = 0;
    std::int16_t axisPulseOutputMode = 1;
    std::int16_t axisPulseOutputLogic = 0;
    std::int16_t homeIOType = 0;
    std::int32_t scanStartPos = 200;
    // The run-in the board has: the layer's, or a shorter line's.
    std::int32_t boardScanStartPos = 200;
    std::int32_t scanStep = 2;
    std::int32_t gradeEngraveType = 3;
    std::int32_t gradeMode = 0;
    std::int16_t inputLatch = 0;
    std::int32_t profileStart = 0, profileMax = 0, profileAccel = 0;
    // The travel profile of the last speed-change set (none before one).
    struct TravelProfile {
        std::int32_t start = 0, maximum = 0, acceleration = 0;
    };
    std::optional<TravelProfile> travelProfile;
    // The tool is down; the library's move profile is a drawing path's, not the travel profile.
    bool toolDown = false;
    bool moveProfileIsPaths = false;
    std::array<std::int32_t, 5> positions{};
    std::int32_t curveOpen = 0;
    std::int32_t moveMode = 1;
    std::mutex mutex_;
    // The cards' Pause and Resume hold it and let it go.
    BoardStillWatch stillWatch_;

private:
    bool stopping_ = false;
};

}  // namespace machine
