#pragma once
// The message boxes of machine control: string-table texts under the caption "Laser output".
#include <string>

namespace machine {

// A card reported an error while the machine waited for it.
inline constexpr int kCardErrorText = 61700;
// The card did not report done within the stop's time limit.
inline constexpr int kStopTimeoutText = 61701;
// A wait for an input that the settings do not configure.
inline constexpr int kInputNotConfiguredText = 61702;
// An input did not reach its level within the wait's time.
inline constexpr int kInputTimeoutText = 61705;
// The card cannot take a scan line: the job stops before the line.
inline constexpr int kScanLineRefusedText = 61706;
// A setting that cannot be used; its default holds.
inline constexpr int kBadSettingText = 61703;
// "Machine is Datumming, please wait ...": the home search's window.
inline constexpr int kHomingText = 61452;
// Names of a one-axis mechanism.
inline constexpr int kKnifeText = 61517;
inline constexpr int kFeedingText = 180;
// The name of the two-axis system.
inline constexpr int kWorktableText = 181;
// A work program was asked for before the machine side can write one.
inline constexpr int kNoWorkProgramText = 61704;

// A limit switch stopped a move: the work stopped and the machine needs a datum.
inline constexpr int kLimitStopText = 61731;

// A pen layer's tool reaches no card output: the job does not start (%1 the layer).
inline constexpr int kPenToolUnwiredText = 61707;

void ShowMachineMessage(int text);
// The text with its %1 replaced by the argument.
void ShowMachineMessage(int text, const std::string& argument);

}  // namespace machine
