#pragma once
// The line-oriented syntax of drilling and routing machines (Excellon drill files with the Gerber
// codes D01 to D03 and G54) that the drill and route readers share: the settings of section
// FileFormatCfg_PCB, the cutting of a file into lines and tokens, coordinates, the pre-pass that
// guesses the zero suppression, the tool table with its layer keys, and the block parser that
// turns one line's tokens into the modal machine state and its target point.
//
// Header keywords (M48, METRIC, INCH, LZ, TZ, FMAT) are read and ignored: units and the number
// format come from the settings and the pre-pass. The format the pre-pass finds serves the
// reading that found it; only the drill preview dialog changes the stored setting.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

inline constexpr char kDrillSettingsSection[] = "FileFormatCfg_PCB";

// The settings of both readers; missing keys are written with their defaults when read.
struct DrillSettings {
    int32_t maxCurveNumber = 1500;
    // Zero suppression of numbers without a decimal point: 0 leading zeros omitted, 1 trailing.
    int16_t coordinateFormat = 0;
    int16_t integerDigits = 3;
    int16_t decimalDigits = 4;
    // 0 millimetres, 1 inches.
    int16_t unitType = 0;
    // 90 absolute, 91 incremental at the start of a file.
    int16_t coordType = 90;
    // Divisor of a tool's diameter giving the hole spacing of slots and hole circles: a number
    // (2.5 stays 2.5); one that is not positive or not finite is 3.0.
    double pointSpace = 3.0;
};
DrillSettings LoadDrillSettings();

// The lines of a text: '*', '%', CR and LF each end one (the pieces between two terminators,
// often empty, are lines of their own). A last line without a terminator is a line too.
class DrillLineReader {
public:
    explicit DrillLineReader(std::string_view text) : text_(text) {}
    // The next line into `line`; false at the end of the text.
    bool Next(std::string& line);

private:
    std::string_view text_;
    size_t position_ = 0;
};

// False for a line to skip: one whose first X or Y (either case) stands after its first character
// while that character is not G, X or Y (either case): format statements such as FSLAX24Y24,
// sequence-numbered lines such as N10X1.0Y1.0.
bool IsReadableDrillLine(std::string_view line);

// The line's tokens: runs of number characters (digits, a '.' or '-' that a digit follows, a '-'
// before ".digit") and runs of other characters; a '.' right after a number stays in it; commas
// separate. X-1.5Y2 gives X, -1.5, Y, 2; X+100 gives X+ and 100.
void SplitDrillTokens(std::string_view line, std::vector<std::string>& tokens);

struct DrillTool {
    int32_t number = 0;
    // The C value as a coordinate, in millimetres.
    float diameter = 0.0f;
};

// Motion modes of the block parser.
enum DrillMode : int32_t {
    kDrillMove = 0,
    kDrillCut = 1,
    kDrillClockwise = 2,
    kDrillCounterClockwise = 3,
    kDrillCircle = 4,
    kDrillHit = 5,
    kDrillFlash = 6,
    kDrillSlot = 7,
    kDrillHoleCircle = 8,
};

struct DrillPoint {
    double x = 0.0;
    double y = 0.0;
};

// The shared reader state and its operations.
class DrillSyntax {
public:
    // The drill reader stops at M02 and keeps the previously selected tool; the route reader does
    // neither and knows cutter compensation.
    enum class Dialect { Drill, Route };

    explicit DrillSyntax(Dialect dialect);

    void Configure(const DrillSettings& settings);

    // A number token as a coordinate, a 32-bit float in millimetres: plain with a decimal point or
    // in decimal mode, else by the zero suppression and digit counts. A value that does not fit a
    // 32-bit float marks the line (LineFault).
    float ParseCoordinate(std::string_view text);
    // The pre-pass over the whole text: the zero suppression of this reading (from the counts of
    // leading and trailing zeros of the X and Y numbers) and decimal mode when more than 20 of them
    // carry a decimal point.
    void DetectCoordinateFormat(std::string_view text);

    // Appends the tool with diameter 0 when no entry has its number.
    void EnsureTool(int32_t number);
    // The index of the first entry of the number; 0 when there is none.
    int32_t FindToolIndex(int32_t number) const;
    // The layer key of a tool index: -(index + 1), and -1 from index 50 on.
    static int32_t LayerKey(int32_t index);
    // The diameter of the first entry of the number; 0 when there is none.
    float ToolDiameter(int32_t number) const;

    // Interprets one line's tokens into the state; false when reading must stop (M30, and M02 for
    // the drill reader).
    bool ParseBlock(const std::vector<std::string>& tokens);
    // True when the line gave X, Y, I or J (the geometry step runs only then).
    bool LineMoves() const { return xGiven || yGiven || iGiven || jGiven; }
    // The line's target point (x, y) from the values given and the mode of coordinates; lastPoint
    // is its start point. The first target is its own start point, a missing axis of it 0.
    void ResolveTarget();
    // True when a value of the line did not fit a 32-bit float.
    bool LineFault() const { return lineFault_; }

    // Called for M16 (the readers end their open path) and, by the route reader, before a tool
    // selection.
    std::function<void()> onRetract;
    std::function<void()> onToolSelection;

    DrillSettings settings;
    bool decimalPointMode = false;
    int32_t mode = kDrillHit;
    int32_t previousMode = 0;
    DrillPoint lastPoint;
    bool lastPointSet = false;
    double x = 0.0, y = 0.0, r = 0.0, i = 0.0, j = 0.0;
    bool xGiven = false, yGiven = false, rGiven = false, iGiven = false, jGiven = false;
    int32_t currentTool = 1;
    int32_t previousTool = 1;
    int32_t compensation = 0;
    // Set to 2 by a line-initial M16, lowered for every token visited after it, never below 0.
    int32_t retractCountdown = 0;
    std::vector<DrillTool> tools;

private:
    void ParseToolLine(const std::vector<std::string>& tokens);
    // The G code at index k; answers how many tokens after the G it consumed.
    size_t ParseGCode(const std::vector<std::string>& tokens, size_t k);
    void SelectTool(int32_t number);

    Dialect dialect_;
    bool lineFault_ = false;
};

}  // namespace kestrix
