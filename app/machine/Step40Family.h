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
#include <string_view>
#include <vector>

#include "app/machine/MotionCard.h"
#include "app/technics/OutputRecords.h"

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
    std::vector<std::int32_t> words;  // always kScanWords
    int wordCount = 0;                // words to send
    std::vector<std::uint8_t> powers; // grade lines: kScanPixels bytes
    int pixelCount = 0;               // grade lines: power bytes to send
};

// Plain engraving: pairs of points switch the laser on between them. An empty line sends a blank
// block of every word; a line with no pixels between its run-in and run-out sends nothing.
EncodedScanLine EncodePlainLine(const ScanLineGeometry& line, const std::vector<technics::ScanPoint>& points);
// Grade engraving: each stretch between neighbours takes the grey of the point it ends at, as a
// power byte (grey / 17; 255 gives 15).
EncodedScanLine EncodeGradeLine(const ScanLineGeometry& line, const std::vector<technics::ScanPoint>& points,
                                GradeBitmap bitmap);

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
    // closed, sending stopped for good).
    int IsDone() override;
    int GetPosition(std::int16_t axis) override;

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
    virtual int IsDoneLocked() = 0;
    virtual int PositionLocked(std::int16_t axis) = 0;

    std::array<std::int32_t, 5> positions{};
    std::int32_t curveOpen = 0;
    std::int32_t moveMode = 1;
    std::mutex mutex_;

private:
    bool stopping_ = false;
};

}  // namespace machine
