/*
 * Moves lead settings between the library's settings file and typed structures. The builder's
 * settings are described as a list of reads, fetched together and then parsed by position, while
 * AutoLeadParameters reads and writes its own section key by key. Load also brings the values it
 * has read within bounds, so code that uses them after a Load sees the bounded values and not the
 * raw text.
 */
#include "commands/machining/LeadParameters.h"

#include <algorithm>
#include <string>
#include <vector>

#include "commands/base/library/LibrarySettings.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// The same section that StoreDefaults writes the dialog's values to. The line-connect keys read
// here are not among those it writes, so an Apply leaves them alone.
constexpr char kLeadDefaults[] = "AddInOutLead";
constexpr char kAutoLead[] = "AutoCalLeadInAndOutTrack";

// The fallback is text as well, so a default goes through the same parser as a value from the
// file.
std::string Read(const char* section, const char* key, const char* text) {
    return LibrarySettings().ReadProfileString(section, key, text);
}
double Real(const char* section, const char* key, const char* text) {
    return shell::ParseDouble(Read(section, key, text));
}
int32_t Whole(const char* section, const char* key, const char* text) {
    return shell::ParseInt(Read(section, key, text));
}
// The cast keeps only the low 16 bits: 70000 in the file would come out as 4464.
int16_t Short(const char* section, const char* key, const char* text) {
    return static_cast<int16_t>(Whole(section, key, text));
}

}  // namespace

// The order of this list is a contract with BuilderSettingsFromText, which picks the texts by
// index. A new key belongs at the end, or the indices there must move with it.
std::span<const shell::IniRead> BuilderSettingReads() {
    // Static because the returned span only points at the array, which has to outlive the call.
    static const shell::IniRead reads[] = {{"TECHNICS_ORVANE", "OrvaneDisperseLength", "0.05"},
                                           {"OFFSETCFG", "MinPointNum", "6"},
                                           {kLeadDefaults, "UseLineConnect", "0"},
                                           {kLeadDefaults, "LineConnectLength", "0.0"},
                                           {kLeadDefaults, "LineConnectAngle", "0.0"}};
    return reads;
}

// Expects at least five texts in the order of BuilderSettingReads and does not check the count.
// With the defaults, the texts 0.05, 6, 0, 0.0 and 0.0 give a step of 0.05, at least 6 points and
// no connect line. Being apart from the reading, it also serves a caller that fetches these keys
// together with others in one read.
BuilderSettings BuilderSettingsFromText(std::span<const std::string> text) {
    BuilderSettings s;
    s.disperse.disperseLength = shell::ParseDouble(text[0]);
    s.disperse.minPointNum = static_cast<int16_t>(shell::ParseInt(text[1]));
    s.connect.use = shell::ParseInt(text[2]) != 0;
    s.connect.length = shell::ParseDouble(text[3]);
    s.connect.angle = shell::ParseDouble(text[4]);
    return s;
}

BuilderSettings ReadBuilderSettings() {
    return BuilderSettingsFromText(LibrarySettings().ReadProfileStrings(BuilderSettingReads()));
}

// Replaces every field it reads, using the default text given beside the key. The bounds are
// applied at the end, once both the lead lengths and their maximum are known.
void AutoLeadParameters::Load() {
    adjustStartPointToConner = Whole(kAutoLead, "AdjustStartPointToConner", "0");
    minInflectionAngle = Real(kAutoLead, "MinInflectionAngle", "45");
    minInflectionLength = Real(kAutoLead, "MinInflectionLength", "20.0");
    reserveBlockType = Short(kAutoLead, "ReserveBlockType", "1");
    overLapLength = Real(kAutoLead, "OverLapLength", "0.0");
    minInterDistance = Real(kAutoLead, "MinInterDistance", "1.0");
    inLeadLineType = Short(kAutoLead, "InLeadLineType", "0");
    inLeadLineLength = Real(kAutoLead, "InLeadLineLength", "2.5");
    inLeadLineAngle = Real(kAutoLead, "InLeadLineAngle", "45.0");
    outLeadLineType = Short(kAutoLead, "OutLeadLineType", "0");
    outLeadLineLength = Real(kAutoLead, "OutLeadLineLength", "2.5");
    outLeadLineAngle = Real(kAutoLead, "OutLeadLineAngle", "45.0");
    autoAdjustStartPos = Whole(kAutoLead, "AutoAdjustStartPos", "1");
    autoAdjustStartPosToMidLine = Whole(kAutoLead, "AutoAdjustStartPosToMidLine", "1");
    knifeGapOffset = Real(kAutoLead, "KnifeGapOffset", "0.0");
    offsetType = Short(kAutoLead, "OffsetType", "1");
    getDataByLayer = Whole(kAutoLead, "GetDataByLayer", "0");
    autoCheckDataRight = Whole(kAutoLead, "AutoCheckDataRight", "0");
    autoCheckIntersect = Whole(kAutoLead, "AutoCheckIntersect", "0");
    autoCheckTimes = Whole(kAutoLead, "AutoCheckTimes", "2");
    maxLeadLineLen = Real(kAutoLead, "MaxLeadLineLen", "10.0");
    // A hand-edited file must not stall a run: passes and lead bound stay within reason.
    autoCheckTimes = std::min(autoCheckTimes, kMostAutoCheckTimes);
    // Written as a negated comparison so that NaN is caught along with negative values; both
    // become 0. This has to come before the two cuts below, which rely on a usable maximum.
    if (!(maxLeadLineLen >= 0.0)) maxLeadLineLen = 0.0;
    // With a maximum of 10, a stored length of 25 becomes 10 and 2.5 stays. A maximum of 0 brings
    // both leads down to 0.
    if (inLeadLineLength > maxLeadLineLen) inLeadLineLength = maxLeadLineLen;
    if (outLeadLineLength > maxLeadLineLen) outLeadLineLength = maxLeadLineLen;
}

// Writes the fields as they stand, without bounds of its own. A length that Load cut from 25 to 10
// is therefore stored as 10, and the larger value is gone from the file. Keys and value types must
// match those in Load, or a setting would not come back as it was saved.
void AutoLeadParameters::Save() const {
    const auto& settings = LibrarySettings();
    settings.WriteProfileInt(kAutoLead, "AdjustStartPointToConner", adjustStartPointToConner);
    settings.WriteProfileDouble(kAutoLead, "MinInflectionAngle", minInflectionAngle);
    settings.WriteProfileDouble(kAutoLead, "MinInflectionLength", minInflectionLength);
    settings.WriteProfileDouble(kAutoLead, "OverLapLength", overLapLength);
    settings.WriteProfileShort(kAutoLead, "ReserveBlockType", reserveBlockType);
    settings.WriteProfileDouble(kAutoLead, "MinInterDistance", minInterDistance);
    settings.WriteProfileShort(kAutoLead, "InLeadLineType", inLeadLineType);
    settings.WriteProfileDouble(kAutoLead, "InLeadLineLength", inLeadLineLength);
    settings.WriteProfileDouble(kAutoLead, "InLeadLineAngle", inLeadLineAngle);
    settings.WriteProfileShort(kAutoLead, "OutLeadLineType", outLeadLineType);
    settings.WriteProfileDouble(kAutoLead, "OutLeadLineLength", outLeadLineLength);
    settings.WriteProfileDouble(kAutoLead, "OutLeadLineAngle", outLeadLineAngle);
    settings.WriteProfileInt(kAutoLead, "AutoAdjustStartPos", autoAdjustStartPos);
    settings.WriteProfileInt(kAutoLead, "AutoAdjustStartPosToMidLine", autoAdjustStartPosToMidLine);
    settings.WriteProfileDouble(kAutoLead, "KnifeGapOffset", knifeGapOffset);
    settings.WriteProfileShort(kAutoLead, "OffsetType", offsetType);
    settings.WriteProfileInt(kAutoLead, "GetDataByLayer", getDataByLayer);
    settings.WriteProfileInt(kAutoLead, "AutoCheckDataRight", autoCheckDataRight);
    settings.WriteProfileInt(kAutoLead, "AutoCheckIntersect", autoCheckIntersect);
}

}  // namespace kestrix
