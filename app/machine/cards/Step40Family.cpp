/*
 * Turns the scan points, speeds, powers and waits of a job into values a motion board can take,
 * and guards the card while they are sent. The free functions check and convert without touching a
 * card; the card methods lock the mutex, test the stop and opened flags, and pass results to
 * virtual Send calls that a derived card supplies. Moves are relative, so the kept positions must
 * follow what was sent and are read back after a stop. Settings and profiles have to be kept
 * before the engraving lines and paths that use them.
 */
#include "app/machine/cards/Step40Family.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/machine/base/MachineMessages.h"
#include "app/machine/base/MachineSettings.h"
#include "platform/win/Clock.h"
#include "shell/settings/MessagePump.h"

namespace machine {

namespace {

// Grey levels run 0..255; the power table has 16 entries.
constexpr double kMaxGrey = 255.0;
// The product is truncated, so grey 16 gives 0, 17 gives 1 and 254 gives 14. Grey 255 is mapped to
// kFullGreyIndex separately, so its result does not hang on how this constant rounds.
constexpr double kGreyToPowerIndex = 0.058823529411764705;  // 1 / 17
constexpr std::uint8_t kFullGreyIndex = 15;

// Text to number as the C library reads it in the C locale: leading blanks, then as much of a
// number as there is; 0 for none.
double TextToDouble(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return 0.0;
    text.remove_prefix(first);
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are taken off first.
    // When no number follows, it leaves value at 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// atoi needs a terminated string, which a string_view does not promise, hence the copy.
int TextToInt(std::string_view text) { return std::atoi(std::string(text).c_str()); }

// The pixel a point falls on, counted from the end of the run-in in the line's direction; none
// when it is not a number or lies beyond the board's line.
std::optional<int> PixelIndex(const ScanLineGeometry& line, double x) {
    const bool forward = line.end > line.start;
    // With a run-in of 100 and a step of 2, x = 300 on a line from 0 to 1000 gives (300 - 0 - 100)
    // / 2 = pixel 100; on a line from 1000 to 0, x = 700 gives (1000 - 700 - 100) / 2 = 100 as
    // well.
    const double offset = forward ? x - line.start - line.startOffset : line.start - x - line.startOffset;
    const double index = std::trunc(std::fabs(offset) / line.step);
    // Checked before the cast, because converting a double that int cannot hold is undefined. An
    // index equal to kScanPixels passes: it can serve as the exclusive end of a range, and the
    // encoders' loops stop before it.
    if (!std::isfinite(index) || index > kScanPixels) return std::nullopt;
    return static_cast<int>(index);
}

// The pixels of the line between its run-in and its run-out; 0 or below for a line shorter than
// both together.
std::int64_t PixelCount(const ScanLineGeometry& line) {
    const std::int64_t length = std::llabs(static_cast<std::int64_t>(line.end) - line.start);
    // The run-in is taken off at both ends: 1000 pulses with a run-in of 100 and a step of 2 leave
    // 400 pixels. The arithmetic is 64-bit because the distance between two int positions can
    // exceed an int.
    return (length - 2 * static_cast<std::int64_t>(line.startOffset)) / line.step;
}

// Words that hold m pixels, as the board counts them (one more than whole words).
bool FitsBoardLine(std::int64_t pixels) { return pixels / 32 + 1 <= kScanWords; }

// Pixel 0 is the lowest bit of the first word; pixel 33 is bit 1 of the second. The word is
// handled as unsigned so that bit 31 can be shifted and set like the others. The pixel must lie in
// 0..kScanPixels - 1, as there is no range check here.
void SetBit(std::vector<std::int32_t>& words, int pixel, bool on) {
    auto& word = reinterpret_cast<std::uint32_t&>(words[static_cast<std::size_t>(pixel / 32)]);
    const std::uint32_t bit = 1u << (pixel % 32);
    word = on ? word | bit : word & ~bit;
}

EncodedScanLine Refused() {
    EncodedScanLine line;
    line.outcome = EncodedScanLine::Outcome::Refuse;
    return line;
}

// The pixel range between two points, lower end first.
struct PixelRange {
    int from = 0, to = 0;
};
// Sorting the two indices lets the encoders count upwards whichever way the line runs. The range
// is half-open, so neighbouring stretches that share a point do not both claim its pixel.
std::optional<PixelRange> RangeBetween(const ScanLineGeometry& line, double a, double b) {
    const auto first = PixelIndex(line, a);
    const auto second = PixelIndex(line, b);
    if (!first || !second) return std::nullopt;
    return PixelRange{std::min(*first, *second), std::max(*first, *second)};
}

}  // namespace

int ProcessParams::Int(std::string_view key, std::string_view defaultValue) {
    return TextToInt(params_.GetParam(kLaserParamGroup, key, defaultValue));
}

double ProcessParams::Double(std::string_view key, std::string_view defaultValue) {
    return TextToDouble(params_.GetParam(kLaserParamGroup, key, defaultValue));
}

// Maximum 61 with start 75 gives 30. A maximum of 1 gives 0, which ProfileIsSendable still
// accepts.
int CappedStartSpeed(int start, int maximum) { return start >= maximum ? static_cast<int>(maximum * 0.5) : start; }

bool ProfileIsSendable(int start, int maximum, int acceleration) {
    return start >= 0 && maximum > 0 && acceleration > 0;
}

// For a highest speed of 100,000 the accelerations run from 1 / 0.002 = 500 to 100,000 / 0.002 =
// 50,000,000.
technics::MotionRange FamilyPulseRange(double highestSpeed) {
    constexpr double kLowestProfiledSpeed = 2.0;
    constexpr double kSpeedChangePeriod = 0.002;
    constexpr double kSmallestSpeedStep = 1.0;
    return {kLowestProfiledSpeed, highestSpeed, kSmallestSpeedStep / kSpeedChangePeriod,
            highestSpeed / kSpeedChangePeriod};
}

bool PowerIsSendable(double percent) { return std::isfinite(percent) && percent >= 0.0 && percent <= 100.0; }

// Check with PowerIsSendable first: it bounds the product to 0..10,000, so the cast cannot leave
// int's range. 99.999 gives 9999.
int PowerHundredths(double percent) { return static_cast<int>(percent * 100); }

std::optional<int> Distance(int target, int kept) {
    // Widened before subtracting: from -2,000,000,000 to 2,000,000,000 is 4,000,000,000, which
    // would overflow an int.
    const std::int64_t d = static_cast<std::int64_t>(target) - kept;
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(d);
}

int WaitForInputLevel(const std::function<int()>& read, int level, double timeoutSeconds) {
    const std::uint32_t start = win::GetTickCount();
    for (;;) {
        // Read before the clock is looked at, so a time-out of 0 still gets one reading.
        if (read() == level) return 1;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms. The negated comparison also ends the loop for a time-out that is not a number.
        if (!(win::GetTickCount() - start <= timeoutSeconds * 1000.0)) break;
        // Handlers may run here and call the card, so the card's mutex must not be held during
        // this wait.
        shell::PumpWaitingMessages();
    }
    ShowMachineMessage(kInputTimeoutText);
    return 0;
}

// A length of 65,535 gives 1 and 100,000 gives 2, so 100,000 pulses become 50,000 pixels, within
// the board's line.
int ScanStepFor(int scanMaxLength) { return scanMaxLength / 65536 + 1; }

int LineStartOffset(int start, int end, int layerOffset, const std::vector<technics::ScanPoint>& points) {
    if (points.empty()) return layerOffset;
    double lowest = points.front().x, highest = points.front().x;
    for (const auto& point : points) {
        lowest = std::min(lowest, point.x);
        highest = std::max(highest, point.x);
    }
    const bool forward = end > start;
    const double runIn = forward ? lowest - start : start - highest;
    const double runOut = forward ? end - highest : lowest - end;
    // One run-in serves both ends, so the tighter end decides. On a line from 0 to 1000 with
    // points from 50 to 900, there are 50 pulses before and 100 after; a layer run-in of 200
    // shrinks to 50.
    const double room = std::min(runIn, runOut);
    // A point beyond the line's ends, or one that is no number, keeps the layer's: the encoding
    // passes over or refuses such a line.
    if (!(room >= 0.0 && room < layerOffset)) return layerOffset;
    // Truncating downwards keeps the run-in from reaching past the first point.
    return static_cast<int>(room);
}

EncodedScanLine EncodePlainLine(const ScanLineGeometry& line, const std::vector<technics::ScanPoint>& points) {
    EncodedScanLine encoded;
    encoded.words.assign(kScanWords, 0);
    if (points.empty()) {
        encoded.outcome = EncodedScanLine::Outcome::Send;
        encoded.wordCount = kScanWords;
        return encoded;
    }
    const std::int64_t pixels = PixelCount(line);
    if (pixels <= 0) return encoded;  // no pixel between run-in and run-out: nothing to burn
    if (!FitsBoardLine(pixels)) return Refused();
    // Backward lines pair their points from the last, so an odd one left over is the first.
    const std::size_t n = points.size();
    // With five points, a forward line pairs 0-1 and 2-3 and leaves out 4; a backward line pairs
    // 1-2 and 3-4 and leaves out 0.
    const std::size_t first = line.end > line.start ? 0 : n % 2;
    for (std::size_t k = first; k + 1 < n; k += 2) {
        const auto range = RangeBetween(line, points[k].x, points[k + 1].x);
        if (!range) return Refused();
        for (int pixel = range->from; pixel < range->to; ++pixel) SetBit(encoded.words, pixel, true);
    }
    encoded.outcome = EncodedScanLine::Outcome::Send;
    // 400 pixels give 13 words, and an exact 64 gives 3. The buffer stays at its full size; only
    // this many words are meant to be sent.
    encoded.wordCount = static_cast<int>(pixels / 32 + 1);
    return encoded;
}

EncodedScanLine EncodeGradeLine(const ScanLineGeometry& line, const std::vector<technics::ScanPoint>& points,
                                GradeBitmap bitmap) {
    EncodedScanLine encoded;
    encoded.powers.assign(kScanPixels, 0);
    if (points.empty()) {
        encoded.outcome = EncodedScanLine::Outcome::Send;
        encoded.words.assign(kScanWords, 0);
        encoded.wordCount = kScanWords;
        encoded.pixelCount = kScanPixels;
        return encoded;
    }
    const std::int64_t pixels = PixelCount(line);
    if (pixels <= 0) return encoded;
    if (!FitsBoardLine(pixels)) return Refused();
    const bool clearWhereBlank = bitmap == GradeBitmap::ClearWhereBlank;
    // -1 has all 32 bits set. Pixels that no stretch covers keep this starting bit, with power 0.
    encoded.words.assign(kScanWords, clearWhereBlank ? -1 : 0);
    // The points come in the order of travel, each with the grey of the stretch that ends there,
    // whichever way the line runs.
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const auto range = RangeBetween(line, points[k].x, points[k + 1].x);
        // The sign of a value is ignored. The test below is negated so that a grey that is not a
        // number is refused too; the first point's grey is never read.
        const double grey = std::fabs(points[k + 1].value);
        if (!range || !(grey <= kMaxGrey)) return Refused();
        const std::uint8_t power =
            grey == kMaxGrey ? kFullGreyIndex : static_cast<std::uint8_t>(grey * kGreyToPowerIndex);
        for (int pixel = range->from; pixel < range->to; ++pixel) {
            encoded.powers[static_cast<std::size_t>(pixel)] = power;
            // The bit follows the grey, not the power index: grey 10 truncates to index 0 yet its
            // pixel stays on.
            if (clearWhereBlank && grey == 0.0) SetBit(encoded.words, pixel, false);
            if (!clearWhereBlank && grey != 0.0) SetBit(encoded.words, pixel, true);
        }
    }
    encoded.outcome = EncodedScanLine::Outcome::Send;
    encoded.wordCount = static_cast<int>(pixels / 32 + 1);
    encoded.pixelCount = static_cast<int>(pixels);
    return encoded;
}

namespace {
// How long Stop waits for the board to report the stopped job done, and how often it asks.
constexpr std::uint32_t kStopWaitMs = 5000;
constexpr std::uint32_t kStopPollMs = 5;
}  // namespace

// The flag is tested under the same mutex that Stop sets it under, so a command is either sent
// before the stop or refused. On success the lock passes to the caller and lasts as long as its
// guard.
bool Step40FamilyCard::TakeForCommand(Guard& guard) {
    guard = Guard(mutex_);
    if (!stopping_) {
        stillWatch_.Sent(win::GetTickCount());
        return true;
    }
    guard.unlock();
    return false;
}

// The guard must be held on entry. It is released because IsDone locks the same non-recursive
// mutex, and a wait that polls it would block itself. After 0 or -1 nothing is held, so the caller
// must return without touching guarded state.
int Step40FamilyCard::WaitOutsideLock(Guard& guard) {
    guard.unlock();
    if (!WaitMotionDone()) return 0;
    return TakeForCommand(guard) ? 1 : -1;
}

void Step40FamilyCard::Stop() {
    {
        Guard guard(mutex_);
        if (!opened) return;
        stopping_ = true;
        SendStop();
    }
    // The lock is free during this wait: IsDone needs it, and commands from other threads get
    // their refusal at once instead of blocking. An error answer ends the wait as well as a
    // finished one.
    const std::uint32_t start = win::GetTickCount();
    while (IsDone() == 0 && win::GetTickCount() - start < kStopWaitMs) win::Sleep(kStopPollMs);
    Guard guard(mutex_);
    // Later moves are distances from the kept positions. If an axis bound for 5000 stopped at
    // 3000, a move to 6000 must send 3000, not 1000.
    for (int axis = 2; axis <= 4; ++axis) Kept(axis) = PositionLocked(static_cast<std::int16_t>(axis));
    // The library drops an open path with the stop.
    curveOpen = 0;
    // Cleared last and under the lock, so the next command admitted already sees the positions
    // read back and the closed path.
    stopping_ = false;
    stillWatch_ = BoardStillWatch();
}

int Step40FamilyCard::IsDone() {
    Guard guard(mutex_);
    return IsDoneLocked();
}

int Step40FamilyCard::GetPosition(std::int16_t axis) {
    Guard guard(mutex_);
    return PositionLocked(axis);
}

// Works during a stop too: IsDone answers 1 for a closed card, which ends Stop's wait.
int Step40FamilyCard::Close() {
    Guard guard(mutex_);
    opened = 0;
    return 1;
}

int Step40FamilyCard::HomeAxis(std::int16_t axis, std::int16_t direction, int) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    // Must come before the search, which then runs from the far-out count. The answer 1 means
    // sent, not that home was reached.
    SendAbsolutePosition(axis, step40::kHomeSearchStart);
    SendHomeSearch(axis, direction);
    return 1;
}

int Step40FamilyCard::SetPosition(std::int16_t axis, int position) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    // Kept indexes an array of five without a check, so the axis is tested first. A closed card
    // still stores the position, though nothing is sent.
    if (!DrivenAxis(axis)) return -1;
    if (opened) SendAbsolutePosition(axis, position);
    Kept(axis) = position;
    return 1;
}

int Step40FamilyCard::SetBacklash(std::int16_t axis, int amount) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    SendBacklash(axis, amount);
    return 1;
}

// The caller holds the mutex. An error from the library is passed on as -1 at once; only an
// unfinished batch is put to the still watch.
int Step40FamilyCard::IsDoneLocked() {
    if (!opened) return 1;
    if (moveMode < 0 || moveMode > 3) return 0;
    const int answer = CheckBatchDone();
    if (answer < 0) return -1;
    if (answer == 0) {
        stillWatch_.Done();
        return 1;
    }
    // Passed as a callable, so the board is asked for the three positions only if the watch calls
    // it.
    const auto positions = [this] {
        return BoardStillWatch::Positions{PositionLocked(2), PositionLocked(3), PositionLocked(4)};
    };
    return stillWatch_.StoodTooLong(win::GetTickCount(), positions) ? -1 : 0;
}

// A closed card and a failed read both answer 0, which looks the same as a real position 0.
int Step40FamilyCard::PositionLocked(std::int16_t axis) {
    if (!opened) return 0;
    int position = 0;
    if (ReadAbsolutePosition(axis, &position) != 0) return 0;
    return position;
}

// Takes the mutex directly instead of through TakeForCommand, so inputs can be read during a stop
// and a reading does not count as a command for the still watch.
int Step40FamilyCard::ReadInput(std::int16_t input) {
    Guard guard(mutex_);
    return ReadInputLocked(input);
}

int Step40FamilyCard::WriteOutput(std::int16_t output, const technics::OutputCommandRecord& command) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    return WriteOutputLocked(output, command.value, command.params);
}

int Step40FamilyCard::MoveLine2(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    return SendLine2(axisA, positionA, axisB, positionB);
}

int Step40FamilyCard::MoveLine2Alt(std::int16_t axisA, int positionA, std::int16_t axisB, int positionB) {
    return SendLine2(axisA, positionA, axisB, positionB);
}

std::string Step40FamilyCard::ReadFamilySettings(std::int16_t index) {
    // The qualified call runs the base class's Init itself; an unqualified one would dispatch to
    // the derived card's override.
    MotionCard::Init(index);
    const std::string section = NumberedSection(typeName, index);
    name = ReadTextSetting(section, "MotionCardName", "");
    validIOLevel = ReadShortSetting(section, "ValidIOLevel", "0");
    validLimitLevel = ReadShortSetting(section, "ValidLimitLevel", "0");
    laserPowerMode = ReadShortSetting(section, "LaserPowerMode", "1");
    laserDefaultPulse = ReadIntSetting(section, "LaserDefaultPulse", "20000");
    laserLowerPulse = ReadIntSetting(section, "LaserLowerPulse", "0");
    laserLowerPower = ReadIntSetting(section, "LaserLowerPower", "0");
    axisPulseOutputMode = ReadShortSetting(section, "AxisPulseOutputMode", "1");
    axisPulseOutputLogic = ReadShortSetting(section, "AxisPulseOutputLogic", "0");
    homeIOType = ReadShortSetting(section, "ChecHomeIOType", "0");
    openCardTipMsg = ReadShortSetting(section, "OpenCardTipMsg", "0");
    gradeEngraveType = ReadIntSetting(section, "GradeEngraveType", "3");
    return section;
}

void Step40FamilyCard::ResetLocked(std::int16_t index) {
    opened = 0;
    cardIndex = index;
    scanStartPos = 200;
    // Equal to scanStartPos, so WriteScanLineWith sends a run-in only for a line that needs a
    // different one.
    boardScanStartPos = 200;
    scanStep = 2;
    curveOpen = 0;
    gradeMode = 0;
    moveMode = 1;
    travelProfile.reset();
    toolDown = false;
    moveProfileIsPaths = false;
    positions.fill(0);
}

int Step40FamilyCard::WaitForInput(std::int16_t input, bool known, int level, double timeoutSeconds) {
    {
        Guard guard(mutex_);
        if (!opened) return 1;
    }
    if (!known || !std::isfinite(timeoutSeconds)) {
        ShowMachineMessage(kInputNotConfiguredText);
        return 0;
    }
    // The lock was let go above because ReadInput takes it anew for each reading and message
    // handlers run in between.
    return WaitForInputLevel([&] { return ReadInput(input); }, level, timeoutSeconds);
}

bool Step40FamilyCard::KeepScanSettings(const technics::ParamList& params) {
    ProcessParams values(params);
    // The default of 100000 gives step 2. A length of -65536 or less gives a step below 1 and is
    // refused; both values are checked before either is stored.
    const int step = ScanStepFor(values.Int("ENGRAVE_CFG_SCANMAXLENGTH", "100000"));
    const int startPos = values.Int("ENGRAVE_CFG_SCANBufferLen", "100");
    if (step < 1 || startPos < 0) return false;
    scanStep = step;
    scanStartPos = startPos;
    // Notes the layer's run-in as already on the board, so the caller has to send it as well;
    // otherwise WriteScanLineWith would see no difference and leave the old one in force.
    boardScanStartPos = startPos;
    return true;
}

bool Step40FamilyCard::KeepProfile(int start, int maximum, int acceleration) {
    if (!ProfileIsSendable(start, maximum, acceleration)) return false;
    profileStart = start;
    profileMax = maximum;
    profileAccel = acceleration;
    return true;
}

std::optional<std::array<int, 16>> Step40FamilyCard::GradePowers(const technics::ParamList& params) {
    ProcessParams values(params);
    // With the defaults 10 and 60, entry i asks the lookup for 10 + i * 3.125: entry 8 for 35 and
    // entry 15 for 56.875. The work power itself is not reached.
    return GradePowerEntries(values.Double("LASERPOWER_CONNERPOWER", "10"), values.Double("LASERPOWER_WORKPOWER", "60"),
                             [this](double p) { return LookupPower(p); });
}

int Step40FamilyCard::BeginProcess(const technics::OutputIntRecord& process) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    // A closed card accepts the record before its parameters are looked at, so bad values are not
    // reported then.
    if (!opened) return 1;
    ProcessParams values(process.params);
    switch (process.value) {
    case technics::kPwmFrequencySet: {
        const int frequency = values.Int("LASERPOWER_PWMFRQ", "25000");
        if (frequency <= 0) return -1;
        SendPwmFrequency(frequency);
        return 1;
    }
    case technics::kSpeedChangeSet: {
        // In other move modes the set is accepted without effect, and the travel profile stays as
        // it was.
        if (moveMode != 2) return 1;
        const int cornerAccel = values.Int("CHANGSPEED_CFG_GWACC", "200");
        const int maximum = values.Int("CHANGSPEED_CFG_MAXSPACESPEED", "60");
        const int accel = values.Int("CHANGSPEED_CFG_WORKACC", "1200");
        // The start speed is settled before the check, so what is tested is what gets sent and
        // kept.
        const int start = StartSpeed(values.Int("CHANGSPEED_CFG_STARTSPEED", "10"), maximum);
        if (!ProfileIsSendable(start, maximum, accel) || cornerAccel <= 0) return -1;
        travelProfile = TravelProfile{start, maximum, accel};
        moveProfileIsPaths = false;
        SendPathProfile(start, maximum, accel, cornerAccel);
        return 1;
    }
    case technics::kEngraveScanSet:
        // Grade mode is switched off only once the scan settings went through; a refusal leaves
        // the mode as it was.
        if (SendScanSettings(process.params, 2) < 0) return -1;
        gradeMode = 0;
        return 1;
    case technics::kGradeEngraveScanSet:
        return SendGradeEngraving(process.params);
    default:
        return 1;
    }
}

void Step40FamilyCard::SetToolDown(bool down) {
    // Nothing is sent here, so a stop does not refuse it. The flag takes effect at the next
    // SendLaserOffProfile.
    Guard guard(mutex_);
    toolDown = down;
}

// Say the layer's set gave 10/60/1200. A path of 5/30/800 with the tool down sends 5/30/1200; the
// next path with the tool up sends 10/60/1200 back, and one after that sends nothing. Without a
// travel profile, a raised tool sends nothing either.
void Step40FamilyCard::SendLaserOffProfile(int start, int maximum, int acceleration) {
    if (toolDown) {
        SendMoveProfile(start, maximum, travelProfile ? travelProfile->acceleration : acceleration);
        moveProfileIsPaths = true;
    } else if (moveProfileIsPaths && travelProfile) {
        SendMoveProfile(travelProfile->start, travelProfile->maximum, travelProfile->acceleration);
        moveProfileIsPaths = false;
    }
}

int Step40FamilyCard::Delay(double seconds) {
    Guard guard;
    if (!TakeForCommand(guard)) return -1;
    if (!opened) return 1;
    const double ms = std::trunc(seconds * 1000.0);
    // 0.0015 s truncates to 1 ms. Written as a negated range test so that a value that is not a
    // number is refused, and done before the casts, which need a value in range.
    if (!(ms >= 0.0 && ms <= std::numeric_limits<int>::max())) return -1;
    // Reported again with its length, because the axes are meant to stand still for that time.
    stillWatch_.Sent(win::GetTickCount(), static_cast<std::uint32_t>(ms));
    SendDelay(static_cast<int>(ms));
    return 1;
}

int Step40FamilyCard::KeptPosition(std::int16_t axis) {
    Guard guard(mutex_);
    return DrivenAxis(axis) ? Kept(axis) : 0;
}

}  // namespace machine
