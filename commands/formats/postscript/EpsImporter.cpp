/*
 * Reads the EPS files of CorelDRAW line by line. CheckFile looks only at the creator line, while
 * ReadInfo and ReadItems each load the file again and run a fresh EpsPass over it, the first to
 * fill the summary, the second to build items. EpsPass handles text matrix lines and painting
 * operators itself and gives the other lines to its PathInterpreter, which calls back to MapPoint
 * to place points. No parsed lines are kept between the calls.
 */
#include "commands/formats/postscript/EpsImporter.h"

#include <strings.h>

#include <optional>
#include <string_view>

#include "commands/formats/io/PathInterpreter.h"
#include "shell/settings/TextLines.h"

namespace kestrix {

namespace {

bool EpsIsCreatorLine(const std::string& line) {
    // A line of 15 characters or fewer does not count as a creator line, so the search goes on
    // past it.
    return line.size() > 15 && strncasecmp(line.c_str(), "%%Creator", 9) == 0;
}

bool EpsNamesCorelDraw(const std::vector<std::string>& tokens) {
    // The whole token must match, so a name with a version number or a comma joined to it is not
    // recognised.
    for (const auto& token : tokens)
        if (strcasecmp(token.c_str(), "CorelDRAW") == 0) return true;
    return false;
}

// The file's lines, each trimmed of white space at both ends; empty lines too.
std::optional<std::vector<std::string>> EpsLines(const std::string& path) {
    // Empty lines must stay in the list, because the line number in the invalid-file message is
    // the list index plus 1.
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) return std::nullopt;
    std::vector<std::string> lines;
    std::string_view rest(*text);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        lines.emplace_back(TrimPathText(line));
    }
    return lines;
}

// One pass over the lines; the text matrix state feeds the interpreter's mapping.
class EpsPass {
public:
    // The mapping captures this object, so a pass must not be copied or moved: the interpreter
    // would go on using the text state of the old one.
    explicit EpsPass(PathPass pass)
        : pass_(pass), interpreter_(PathDialect::Eps, [this](double x, double y) { return MapPoint(x, y); }) {}

    // 0 when the whole file was read, -1 for a creator line that does not name CorelDRAW (summary
    // pass), or the 1-based number of a line whose numbers made the file unreadable.
    int Run(const std::vector<std::string>& lines, ImportData* summary, GeoEntityList* items, int32_t filter,
            int32_t fileLength) {
        interpreter_.StartPass(pass_, summary, items, filter, fileLength);
        std::vector<std::string> tokens;
        for (size_t number = 0; number < lines.size(); ++number) {
            const std::string& line = lines[number];
            tokens.clear();
            shell::SplitWords(line, tokens);
            // Tested in the summary pass alone; a reading pass therefore returns only 0 or a line
            // number, and ReadItems need not handle -1.
            if (pass_ == PathPass::Summary && EpsIsCreatorLine(line) && !EpsNamesCorelDraw(tokens)) return -1;
            Dispatch(line, tokens);
            // Asked after every line, so the number returned is that of the line that caused the
            // fault, and nothing after it is interpreted.
            if (interpreter_.NumberFault()) return static_cast<int>(number + 1);
        }
        if (summary) summary->colours = interpreter_.ColourList();
        return 0;
    }

private:
    ge::Point2d MapPoint(double x, double y) const {
        if (!textMode_) return {x * kEpsPointFactor, y * kEpsPointFactor};
        // The offsets are already in millimetres, so only the coordinate is scaled. With scale 2
        // and an offset of 100 points, x = 10 gives 10 × 2 × 0.35278 + 35.278, about 42.33 mm.
        return {x * textScale_ * kEpsPointFactor + textX_, y * textScale_ * kEpsPointFactor + textY_};
    }

    void Dispatch(const std::string& line, const std::vector<std::string>& tokens) {
        // The fourth token scales both axes, and the sixth loses its last character before it is
        // read. The line ends here and never reaches the interpreter.
        if (tokens.size() == 7 && strcasecmp(tokens[6].c_str(), "@tm") == 0) {
            textMode_ = true;
            // A matrix that is not finite makes the points through it so, which refuses the file.
            textScale_ = PathNumber(tokens[3]);
            textX_ = PathNumber(tokens[4]) * kEpsPointFactor;
            const std::string_view y(tokens[5]);
            textY_ = PathNumber(y.substr(0, y.empty() ? 0 : y.size() - 1)) * kEpsPointFactor;
            return;
        }
        if (tokens.size() == 1 && strcasecmp(tokens[0].c_str(), "T") == 0) {
            // The offsets may keep their old values, since MapPoint ignores them outside text mode
            // and the next "@tm" sets them again.
            textMode_ = false;
            textScale_ = 1.0;
            return;
        }
        if (interpreter_.Interpret(tokens)) return;
        // What the interpreter did not take can only be a painting operator here, and that means
        // nothing without an open path.
        if (!interpreter_.PathOpen() || tokens.empty()) return;
        // Case matters for these operators, as "s" closes the path and "S" does not; "@c" must be
        // the whole line.
        const std::string& op = tokens.back();
        // "@c", "s" and "f" close the path before painting it; "S" and "F" paint it as it stands.
        const bool closing = strcasecmp(line.c_str(), "@c") == 0 || op == "s" || op == "f";
        if (closing) interpreter_.CloseSubpath();
        if (closing || op == "S" || op == "F") interpreter_.FinishPath();
    }

    PathPass pass_;
    bool textMode_ = false;
    double textScale_ = 1.0;
    double textX_ = 0.0;
    double textY_ = 0.0;
    PathInterpreter interpreter_;
};

}  // namespace

EpsImporter::EpsImporter() {
    formatName = "eps";
    maxCurveNumber = 1500;
}

int EpsImporter::LoadSettings() {
    LoadMaxCurveNumber();
    return 1;
}

int EpsImporter::CheckFile() {
    const auto lines = EpsLines(filePath);
    if (!lines) return 0;
    std::vector<std::string> tokens;
    for (const auto& line : *lines) {
        if (!EpsIsCreatorLine(line)) continue;
        shell::SplitWords(line, tokens);
        if (EpsNamesCorelDraw(tokens)) return 1;
        // The first creator line decides. Without CorelDRAW in it, or with no creator line at all,
        // the message follows; a file that cannot be read returned 0 silently above.
        break;
    }
    ReportOnce(kCorelDrawOnlyText);
    return 0;
}

int EpsImporter::ReadInfo(ImportData* summary) {
    const auto lines = EpsLines(filePath);
    if (!summary || !lines) return 0;
    EpsPass pass(PathPass::Summary);
    const int result = pass.Run(*lines, summary, nullptr, -1, FileLengthOf(filePath));
    if (result == -1) ReportOnce(kCorelDrawOnlyText);
    if (result > 0) ReportOnce(kInvalidFileText, "(line " + std::to_string(result) + ")");
    return result == 0 ? 1 : 0;
}

int EpsImporter::ReadItems(int filter, GeoEntityList& items) {
    const auto lines = EpsLines(filePath);
    if (!lines) return 0;
    // Items are gathered in a list of their own, so a fault late in the file frees them all and
    // leaves the caller's list untouched.
    GeoEntityList read;
    EpsPass pass(PathPass::Reading);
    const int result = pass.Run(*lines, nullptr, &read, filter, 0);
    if (result != 0) {
        FreeGeoEntityList(read);
        ReportOnce(kInvalidFileText, "(line " + std::to_string(result) + ")");
        return 0;
    }
    for (auto& item : read) items.push_back(std::move(item));
    return 1;
}

}  // namespace kestrix
