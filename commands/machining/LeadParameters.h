#pragma once
// The lead-line parameters kept in the library's settings file: what the path builder reads once
// when it is made (the connect line of arc leads, the discretisation), and the parameter set of
// the automatic lead-line calculation, read when it is made and written back when the run ends.
//
// Every read creates a missing key with its default text.
#include <cstdint>
#include <span>
#include <string>

#include "shell/settings/IniFile.h"

namespace kestrix {

// Section AddInOutLead: a short straight line between an arc lead and the contour.
struct LineConnectSettings {
    bool use = false;
    double length = 0.0;
    double angle = 0.0;  // degrees
};

// The discretisation of contours without a kerf offset: tolerance (TECHNICS_ORVANE,
// OrvaneDisperseLength) and the least number of points per curve (OFFSETCFG, MinPointNum).
struct DisperseSettings {
    double disperseLength = 0.05;
    int16_t minPointNum = 6;
};

// The five settings the path builder reads when it is made, from one read of the file.
struct BuilderSettings {
    DisperseSettings disperse;
    LineConnectSettings connect;
};
BuilderSettings ReadBuilderSettings();
// What ReadBuilderSettings reads, and the settings the texts read give.
std::span<const shell::IniRead> BuilderSettingReads();
BuilderSettings BuilderSettingsFromText(std::span<const std::string> text);

// The most verify-and-shorten passes a run makes, whatever AutoCheckTimes says.
inline constexpr int32_t kMostAutoCheckTimes = 32;

// Section AutoCalLeadInAndOutTrack. OrvaneDisperseLength belongs to the main program's technics
// settings in the same file and is not read here: reading it would create it with this set's
// coarser default and so coarsen every later path rebuild.
class AutoLeadParameters {
public:
    // Reads the keys in their fixed order, takes AutoCheckTimes above kMostAutoCheckTimes as that
    // and a negative MaxLeadLineLen as 0, and clamps both lead lengths to MaxLeadLineLen.
    void Load();
    // Writes back every key but AutoCheckTimes and MaxLeadLineLen, in their fixed order.
    void Save() const;

    int32_t adjustStartPointToConner = 0;
    double minInflectionAngle = 45.0;
    double minInflectionLength = 20.0;
    int16_t reserveBlockType = 1;
    double overLapLength = 0.0;
    double minInterDistance = 1.0;
    int16_t inLeadLineType = 0;
    double inLeadLineLength = 2.5;
    double inLeadLineAngle = 45.0;
    int16_t outLeadLineType = 0;
    double outLeadLineLength = 2.5;
    double outLeadLineAngle = 45.0;
    int32_t autoAdjustStartPos = 1;
    int32_t autoAdjustStartPosToMidLine = 1;
    double knifeGapOffset = 0.0;
    int16_t offsetType = 1;
    int32_t getDataByLayer = 0;
    int32_t autoCheckDataRight = 0;
    int32_t autoCheckIntersect = 0;
    int32_t autoCheckTimes = 2;
    double maxLeadLineLen = 10.0;
};

}  // namespace kestrix
