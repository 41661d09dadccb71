/*
 * Splits drill and route programs into lines and tokens and keeps the state that carries over from
 * line to line. ParseBlock is the centre: it clears the coordinates, walks letter and value pairs,
 * and updates mode, tool and coordinate type, leaving the geometry to its caller. ResolveTarget
 * then turns the given coordinates into a target point. Configure must come first and
 * DetectCoordinateFormat second, since detection corrects the configured zero format and
 * ParseCoordinate depends on the result.
 */
#include "commands/formats/drill/DrillSyntax.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "commands/formats/io/PathInterpreter.h"
#include "shell/settings/ModuleSettings.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr int32_t kDrillLayerKeyCount = 50;

std::string DrillUpper(std::string_view text) {
    std::string upper(text);
    // The cast is needed because toupper is undefined for negative char values, which bytes above
    // 127 can be.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool DrillDigit(char c) { return c >= '0' && c <= '9'; }

// The character classes of the tokeniser: true for the number class.
bool DrillNumberClass(std::string_view line, size_t at) {
    const char c = line[at];
    if (DrillDigit(c)) return true;
    const bool digitNext = at + 1 < line.size() && DrillDigit(line[at + 1]);
    if (c == '.') return digitNext;
    // The sign looks up to two characters ahead, so that "-.5" stays one number while a lone dash
    // counts as text.
    if (c == '-') return digitNext || (at + 2 < line.size() && line[at + 1] == '.' && DrillDigit(line[at + 2]));
    return false;
}

bool DrillTextIs(std::string_view token, std::initializer_list<std::string_view> texts) {
    // Only the token is raised to capitals, so the texts passed in must be capitals already.
    const std::string upper = DrillUpper(TrimPathText(token));
    return std::find(texts.begin(), texts.end(), upper) != texts.end();
}

}  // namespace

DrillSettings LoadDrillSettings() {
    const shell::ModuleSettings& file = shell::LibrarySettings();
    const auto read = [&](std::string_view key, std::string_view fallback) {
        return file.ReadProfileString(kDrillSettingsSection, key, fallback);
    };
    const auto readShort = [&](std::string_view key, std::string_view fallback) {
        return static_cast<int16_t>(shell::ParseInt(read(key, fallback)));
    };
    DrillSettings settings;
    settings.maxCurveNumber = shell::ParseInt(read("MaxCurveNumber", "1500"));
    const double format = shell::ParseDouble(read("nCoordinateFormat", "00"));
    // Clamped as a double before the cast, because converting a double outside the 16-bit range is
    // undefined.
    settings.coordinateFormat = std::isfinite(format) ? static_cast<int16_t>(std::clamp(format, -32768.0, 32767.0)) : 0;
    settings.integerDigits = readShort("nIntegerNum", "3");
    settings.decimalDigits = readShort("nDecimalNum", "4");
    settings.unitType = readShort("nUnitType", "0");
    settings.coordType = readShort("nCoordType", "90");
    const double space = shell::ParseDouble(read("PointSpace", "3.0"));
    // SampleDrillHoles divides by this value, so zero, negative and non-finite settings fall back
    // to 3.0.
    settings.pointSpace = std::isfinite(space) && space > 0.0 ? space : 3.0;
    return settings;
}

// Each of the four terminators ends a line by itself, so CR LF yields an extra empty line, which
// the callers skip. False comes only when no text is left, not for an empty line.
bool DrillLineReader::Next(std::string& line) {
    line.clear();
    if (position_ >= text_.size()) return false;
    while (position_ < text_.size()) {
        const char c = text_[position_++];
        if (c == '*' || c == '%' || c == '\r' || c == '\n') return true;
        line.push_back(c);
    }
    // The last line of a file often has no terminator; it is read like any other.
    return true;
}

// A line that has X or Y further in must start with G, X or Y. "N10X5Y5" is refused, while "M30"
// and "T01C0.8" pass because they contain no X or Y. Callers rule out empty lines first.
bool IsReadableDrillLine(std::string_view line) {
    const size_t at = line.find_first_of("XxYy");
    if (at == std::string_view::npos || at == 0) return true;
    return std::string_view("GgXxYy").find(line[0]) != std::string_view::npos;
}

// Cuts where the class changes between number and text, and at commas, which are dropped:
// "G01X-1.5Y20" gives G, 01, X, -1.5, Y, 20. Blanks count as text, so "X 5" gives "X " with its
// blank, which is why the readers pass tokens through TrimPathText.
void SplitDrillTokens(std::string_view line, std::vector<std::string>& tokens) {
    tokens.clear();
    if (line.empty()) return;
    std::string current;
    if (line[0] != ',') current.push_back(line[0]);
    bool previousNumber = line[0] != ',' && DrillNumberClass(line, 0);
    for (size_t at = 1; at < line.size(); ++at) {
        const char c = line[at];
        if (c == ',') {
            if (!current.empty()) tokens.push_back(std::move(current));
            // A moved-from string has no defined content, so it is cleared before it is filled
            // again.
            current.clear();
            previousNumber = false;
            continue;
        }
        const bool number = DrillNumberClass(line, at);
        // A point after a number stays with it even when no digit follows, so "5." is one token.
        if (number == previousNumber || (c == '.' && previousNumber)) {
            current.push_back(c);
            continue;
        }
        if (!current.empty()) tokens.push_back(std::move(current));
        current.assign(1, c);
        previousNumber = number;
    }
    if (!current.empty()) tokens.push_back(std::move(current));
}

DrillSyntax::DrillSyntax(Dialect dialect) : dialect_(dialect) {}

// Works on a copy, so the format detection and G90 or G91 never change the caller's settings.
// Calling it after DetectCoordinateFormat would undo the detected format.
void DrillSyntax::Configure(const DrillSettings& loaded) { settings = loaded; }

// Text with a point is taken as written; digits alone are scaled by decimalDigits, so with 4
// decimals "12500" is 1.25. A value that does not fit a float sets lineFault_ and answers 0.
// ParseToolLine reads diameters through here too, so an oversized one also faults its line.
float DrillSyntax::ParseCoordinate(std::string_view text) {
    if (text.empty()) return 0.0f;
    double value = 0.0;
    if (decimalPointMode || text.find('.') != std::string_view::npos) {
        value = shell::ParseDouble(text);
    } else {
        std::string digits(text);
        if (settings.coordinateFormat == 1) {
            // Format 1 means trailing zeros were left out, so they are put back before scaling.
            // With 3 and 4 digits "0125" is filled up to "0125000" and becomes 12.5. The sign is
            // not counted as a digit.
            const auto wanted = static_cast<size_t>(std::max(0, settings.integerDigits + settings.decimalDigits));
            const size_t count = digits.size() - (digits.front() == '-' ? 1 : 0);
            if (count < wanted) digits.append(wanted - count, '0');
        }
        value = shell::ParseDouble(digits);
        for (int16_t k = 0; k < settings.decimalDigits; ++k) value *= 0.1;
    }
    const auto fits = [](double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); };
    if (!fits(value)) {
        lineFault_ = true;
        return 0.0f;
    }
    auto single = static_cast<float>(value);
    if (settings.unitType == 1) {
        const double inches = single * 25.4;
        // Checked again because a value that fits a float may no longer fit once multiplied by
        // 25.4.
        if (!fits(inches)) {
            lineFault_ = true;
            return 0.0f;
        }
        single = static_cast<float>(inches);
    }
    return single;
}

// Votes on the zero format by counting X and Y values that begin or end with 0. The configured
// format is kept when it matches the kind seen last; otherwise the larger count wins, and a tie
// gives 1.
void DrillSyntax::DetectCoordinateFormat(std::string_view text) {
    int32_t lastZeroKind = 0;
    int64_t leading = 0, trailing = 0, dotted = 0;
    DrillLineReader reader(text);
    std::string line;
    std::vector<std::string> lineTokens;
    while (reader.Next(line)) {
        const std::string_view trimmed = TrimPathText(line);
        if (trimmed.empty() || !IsReadableDrillLine(trimmed)) continue;
        SplitDrillTokens(trimmed, lineTokens);
        for (size_t k = 0; k + 1 < lineTokens.size(); ++k) {
            if (!DrillTextIs(lineTokens[k], {"X", "Y"})) continue;
            const std::string value = DrillUpper(TrimPathText(lineTokens[++k]));
            if (value.empty()) continue;
            if (value.find('.') != std::string::npos) ++dotted;
            // Skips the minus sign, so "-0125" counts as having a leading zero.
            const size_t first = shell::ParseDouble(value) < 0.0 ? 1 : 0;
            if (first < value.size() && value[first] == '0') {
                lastZeroKind = 1;
                ++leading;
            }
            // Tested second, so a value with zeros at both ends counts for both sides but leaves
            // the last kind at 0.
            if (value.back() == '0') {
                lastZeroKind = 0;
                ++trailing;
            }
        }
    }
    if (lastZeroKind != settings.coordinateFormat) settings.coordinateFormat = trailing <= leading ? 1 : 0;
    // From then on undotted values are taken as written as well, with no scaling by decimalDigits.
    if (dotted > 20) decimalPointMode = true;
}

void DrillSyntax::EnsureTool(int32_t number) {
    const bool known = std::any_of(tools.begin(), tools.end(), [&](const DrillTool& t) { return t.number == number; });
    // A tool that is selected but never defined gets diameter 0, which SampleDrillHoles turns into
    // its minimum number of holes.
    if (!known) tools.push_back({number, 0.0f});
}

// An unknown number answers 0, the same as the first tool. When a number was defined twice, the
// first entry counts, as in ToolDiameter.
int32_t DrillSyntax::FindToolIndex(int32_t number) const {
    for (size_t k = 0; k < tools.size(); ++k)
        if (tools[k].number == number) return static_cast<int32_t>(k);
    return 0;
}

// Index 0 gives -1 and index 49 gives -50; from 50 on the tools share -1 with the first.
int32_t DrillSyntax::LayerKey(int32_t index) { return index >= 0 && index < kDrillLayerKeyCount ? -(index + 1) : -1; }

float DrillSyntax::ToolDiameter(int32_t number) const {
    for (const DrillTool& tool : tools)
        if (tool.number == number) return tool.diameter;
    return 0.0f;
}

void DrillSyntax::SelectTool(int32_t number) {
    // Lets BuildGeometry see that the tool changed since the last cut.
    if (dialect_ == Dialect::Drill) previousTool = currentTool;
    currentTool = number;
    EnsureTool(number);
}

// Defines a tool from a line such as "T01C0.8": number 1, diameter 0.8. Other letters are passed
// over, so feeds and speeds may follow, but without both T and C nothing is defined.
void DrillSyntax::ParseToolLine(const std::vector<std::string>& tokens) {
    int32_t found = 0;
    DrillTool tool;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const std::string_view t = TrimPathText(tokens[k]);
        if (t != "T" && t != "C") continue;
        if (k + 1 >= tokens.size()) break;
        if (t == "T")
            tool.number = shell::ParseInt(tokens[k + 1]);
        else
            tool.diameter = ParseCoordinate(TrimPathText(tokens[k + 1]));
        ++found;
    }
    if (found != 2) return;
    tools.push_back(tool);
    // Each definition puts the first tool of the list back in force, so a program that never
    // selects one works with that tool.
    currentTool = tools.front().number;
    if (dialect_ == Dialect::Drill) previousTool = currentTool;
}

// Returns how many tokens after the G were used up, so that ParseBlock can jump over them. With 0
// the code's number is simply met next and matches no letter.
size_t DrillSyntax::ParseGCode(const std::vector<std::string>& tokens, size_t k) {
    const std::string_view valueText = TrimPathText(tokens[k + 1]);
    const int32_t code = shell::ParseInt(valueText);
    switch (code) {
    case 1:
        mode = retractCountdown == 1 ? kDrillMove : kDrillCut;
        return 1;
    case 2:
        mode = kDrillClockwise;
        return 1;
    case 3:
        mode = kDrillCounterClockwise;
        return 1;
    case 33:
        mode = kDrillCircle;
        return 1;
    case 90:
    case 91:
        settings.coordType = static_cast<int16_t>(code);
        return 1;
    case 0:
        // Only "0" and "00" count as a move; other text that ParseInt turns into 0 leaves the mode
        // alone.
        if (valueText == "00" || valueText == "0") mode = kDrillMove;
        return 1;
    case 84:
    case 85:
        // The coordinates read so far on this line are the start, and those that follow overwrite
        // x and y as the target: "X1Y1G85X5Y1" is a slot from (1,1) to (5,1).
        lastPoint = {x, y};
        lastPointSet = true;
        mode = code == 85 ? kDrillSlot : kDrillHoleCircle;
        return 1;
    case 54:
        // The D number is a tool here. Left to ParseBlock, "G54D03" would be read as a flash.
        if (k + 3 < tokens.size() && DrillTextIs(tokens[k + 2], {"D"})) {
            SelectTool(shell::ParseInt(tokens[k + 3]));
            return 3;
        }
        return 0;
    case 40:
    case 41:
    case 42:
        if (dialect_ == Dialect::Route) compensation = code == 41 ? -1 : code == 42 ? 1 : 0;
        return 0;
    default:
        return 0;
    }
}

// Clears only what belongs to one line; mode, tool, coordinate type and the retract countdown
// carry over. False ends the program.
bool DrillSyntax::ParseBlock(const std::vector<std::string>& tokens) {
    x = y = r = i = j = 0.0;
    xGiven = yGiven = rGiven = iGiven = jGiven = false;
    lineFault_ = false;
    const size_t n = tokens.size();
    for (size_t k = 0; k < n; ++k) {
        const std::string t = DrillUpper(TrimPathText(tokens[k]));
        const bool hasValue = k + 1 < n;
        if (t == "M" && k == 0) {
            if (n == 1) continue;
            if (shell::ParseInt(tokens[1]) == 16)
                retractCountdown = 2;
            else if (retractCountdown > 0)
                --retractCountdown;
        } else if (retractCountdown > 0) {
            // Stops at 0: a countdown that wrapped would turn a much later G01 into a move.
            --retractCountdown;
        }
        if (t == "T" && k == 0 && (n >= 4 || n == 2)) {
            if (n == 2) {
                // Fires while the old tool is still the current one.
                if (dialect_ == Dialect::Route && onToolSelection) onToolSelection();
                SelectTool(shell::ParseInt(tokens[1]));
            } else {
                ParseToolLine(tokens);
            }
            continue;
        }
        if (!hasValue) continue;
        const std::string_view value = TrimPathText(tokens[k + 1]);
        if (t == "G") {
            k += ParseGCode(tokens, k);
        } else if (t == "X" || t == "Y" || t == "R" || t == "A" || t == "I" || t == "J") {
            const double v = ParseCoordinate(value);
            // A and R share one slot, so the later of the two on a line wins.
            const char axis = t == "A" ? 'R' : t[0];
            (axis == 'X' ? x : axis == 'Y' ? y : axis == 'R' ? r : axis == 'I' ? i : j) = v;
            (axis == 'X' ? xGiven : axis == 'Y' ? yGiven : axis == 'R' ? rGiven : axis == 'I' ? iGiven : jGiven) = true;
            ++k;
        } else if (t == "D") {
            const bool arcLine =
                DrillTextIs(tokens[0], {"G"}) && n > 3 && DrillTextIs(tokens[1], {"2", "02", "3", "03"});
            // On a G02 or G03 line the D code is ignored, as D01 would otherwise replace the arc
            // mode with a straight cut.
            if (arcLine) continue;
            if (DrillTextIs(value, {"01", "1"})) mode = kDrillCut;
            if (DrillTextIs(value, {"02", "2"})) mode = kDrillMove;
            if (DrillTextIs(value, {"03", "3"})) mode = kDrillFlash;
            ++k;
        } else if (t == "M") {
            const int32_t code = shell::ParseInt(value);
            // M30 ends both dialects, M02 only the drill one.
            if (code == 30 || (code == 2 && dialect_ == Dialect::Drill)) return false;
            if (code == 16 && onRetract) onRetract();
            ++k;
        }
    }
    return true;
}

// Leaves the absolute target in x and y. From (10,5), a line with only X3 goes to (3,5) under G90
// and to (13,5) under G91. Except for the first point, lastPoint is left for the caller to move.
void DrillSyntax::ResolveTarget() {
    if (!lastPointSet) {
        // The first target is its own start point; an axis it does not give is 0.
        lastPoint = {xGiven ? x : 0.0, yGiven ? y : 0.0};
        lastPointSet = true;
        x = lastPoint.x;
        y = lastPoint.y;
        return;
    }
    if (settings.coordType == 90) {
        if (!xGiven) x = lastPoint.x;
        if (!yGiven) y = lastPoint.y;
    } else if (settings.coordType == 91) {
        x = lastPoint.x + (xGiven ? x : 0.0);
        y = lastPoint.y + (yGiven ? y : 0.0);
    }
}

}  // namespace kestrix
