#include "app/machine/Step40Family.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/machine/MachineMessages.h"
#include "app/shell/settings/MessagePump.h"
#include "platform/win/Clock.h"

namespace machine {

namespace {

// Grey levels run 0..255; the power table has 16 entries.
constexpr double kMaxGrey = 255.0;
constexpr double kGreyToPowerIndex = 0.058823529411764705;  // 1 / 17
constexpr std::uint8_t kFullGreyIndex = 15;

// Text to number as the C library reads it in the C locale: leading blanks, then as much of a
// number as there is; 0 for none.
double TextToDouble(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return 0.0;
    text.remove_prefix(first);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

int TextToInt(std::string_view text) { return std::atoi(std::string(text).c_str()); }

// The pixel a point falls on, counted from the end of the run-in in the line's direction; none
// when it is not a number or lies beyond the board's line.
std::optional<int> PixelIndex(const ScanLineGeometry& line, double x) {
    const bool forward = line.end > line.start;
    const double offset = forward ? x - line.start - line.startOffset : line.start - x - line.startOffset;
    const double index = std::trunc(std::fabs(offset) / line.step);
    if (!std::isfinite(index) || index > kScanPixels) return std::nullopt;
    return static_cast<int>(index);
}

// The pixels of the line between its run-in and its run-out; 0 or below for a line shorter than
// both together.
std::int64_t PixelCount(const ScanLineGeometry& line) {
    const std::int64_t length = std::llabs(static_cast<std::int64_t>(line.end) - line.start);
    return (length - 2 * static_cast<std::int64_t>(line.startOffset)) / line.step;
}

// Words that hold m pixels, as the board counts them (one more than whole words).
bool FitsBoardLine(std::int64_t pixels) { return pixels / 32 + 1 <= kScanWords; }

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

int CappedStartSpeed(int start, int maximum) {
    return start >= maximum ? static_cast<int>(maximum * 0.5) : start;
}

bool ProfileIsSendable(int start, int maximum, int acceleration) {
    return start >= 0 && maximum > 0 && acceleration > 0;
}

bool PowerIsSendable(double percent) { return std::isfinite(percent) && percent >= 0.0 && percent <= 100.0; }

int PowerHundredths(double percent) { return static_cast<int>(percent * 100); }

std::optional<int> Distance(int target, int kept) {
    const std::int64_t d = static_cast<std::int64_t>(target) - kept;
    if (d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(d);
}

int WaitForInputLevel(const std::function<int()>& read, int level, double timeoutSeconds) {
    const std::uint32_t start = win::GetTickCount();
    for (;;) {
        if (read() == level) return 1;
        if (!(win::GetTickCount() - start <= timeoutSeconds * 1000.0)) break;
        shell::PumpWaitingMessages();
    }
    ShowMachineMessage(kInputTimeoutText);
    return 0;
}

int ScanStepFor(int scanMaxLength) { return scanMaxLength / 65536 + 1; }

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
    const std::size_t first = line.end > line.start ? 0 : n % 2;
    for (std::size_t k = first; k + 1 < n; k += 2) {
        const auto range = RangeBetween(line, points[k].x, points[k + 1].x);
        if (!range) return Refused();
        for (int pixel = range->from; pixel < range->to; ++pixel) SetBit(encoded.words, pixel, true);
    }
    encoded.outcome = EncodedScanLine::Outcome::Send;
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
    encoded.words.assign(kScanWords, clearWhereBlank ? -1 : 0);
    // Each stretch takes the grey of the point the scan reaches last: backward lines walk the
    // points from the end.
    const bool forward = line.end > line.start;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const auto range = RangeBetween(line, points[k].x, points[k + 1].x);
        const double grey = std::fabs(points[forward ? k + 1 : k].value);
        if (!range || !(grey <= kMaxGrey)) return Refused();
        const std::uint8_t power =
            grey == kMaxGrey ? kFullGreyIndex : static_cast<std::uint8_t>(grey * kGreyToPowerIndex);
        for (int pixel = range->from; pixel < range->to; ++pixel) {
            encoded.powers[static_cast<std::size_t>(pixel)] = power;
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

bool Step40FamilyCard::TakeForCommand(Guard& guard) {
    guard = Guard(mutex_);
    if (!stopping_) return true;
    guard.unlock();
    return false;
}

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
    const std::uint32_t start = win::GetTickCount();
    while (IsDone() == 0 && win::GetTickCount() - start < kStopWaitMs) win::Sleep(kStopPollMs);
    Guard guard(mutex_);
    for (int axis = 2; axis <= 4; ++axis) Kept(axis) = PositionLocked(static_cast<std::int16_t>(axis));
    // The library drops an open path with the stop.
    curveOpen = 0;
    stopping_ = false;
}

int Step40FamilyCard::IsDone() {
    Guard guard(mutex_);
    return IsDoneLocked();
}

int Step40FamilyCard::GetPosition(std::int16_t axis) {
    Guard guard(mutex_);
    return PositionLocked(axis);
}

int Step40FamilyCard::KeptPosition(std::int16_t axis) {
    Guard guard(mutex_);
    return DrivenAxis(axis) ? Kept(axis) : 0;
}

}  // namespace machine
