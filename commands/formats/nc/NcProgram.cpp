#include "commands/formats/nc/NcProgram.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shell/settings/NumberText.h"
#include "shell/settings/TextLines.h"

namespace kestrix {

namespace {

// Whether the text after a word's letter is a number: an optional minus, then digits with at
// most one decimal point among or after them, at least one digit. Read as atof reads it, a letter
// with nothing after it ("XNAN" splits into the words X, N, A and N) or with a malformed number
// would be 0 and move the tool where the program never sends it.
bool IsNcNumber(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

// The number after a word's letter; false (and nothing read) when it is no number or lies beyond
// the largest number.
bool ReadNcNumber(std::string_view text, double& value) {
    if (!IsNcNumber(text)) return false;
    const double number = shell::ParseDouble(text);
    if (!(std::fabs(number) <= kNcLargestNumber)) return false;
    value = number;
    return true;
}

bool StartsNcWord(char c) { return !((c >= '0' && c <= '9') || c == '-' || c == '.'); }

double NcClampedAcos(double value) { return std::acos(std::clamp(value, -1.0, 1.0)); }

// The G words that choose a motion or the coordinates; -1 for any other.
int16_t NcGCode(std::string_view number) {
    if (number == "0" || number == "00") return kNcRapid;
    if (number == "1" || number == "01") return kNcFeed;
    if (number == "2" || number == "02") return kNcClockwise;
    if (number == "3" || number == "03") return kNcCounterClockwise;
    if (number == "90") return kNcAbsolute;
    if (number == "91") return kNcIncremental;
    return -1;
}

// The millimetres per unit that a G word chooses; 0 for a word that chooses none.
double NcUnitScale(std::string_view number) {
    if (number == "20") return kNcMillimetresPerInch;
    if (number == "21") return 1.0;
    return 0.0;
}

// Removes "(...)" (to the line's end when it is not closed) and everything from ";".
void DropNcComments(std::string& line) {
    const size_t semicolon = line.find(';');
    if (semicolon != std::string::npos) line.erase(semicolon);
    for (size_t open = line.find('('); open != std::string::npos; open = line.find('(', open)) {
        const size_t close = line.find(')', open);
        line.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
}

}  // namespace

bool NcBlockText(std::string& line) {
    for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (line.empty() || line.front() != 'N') return false;
    DropNcComments(line);
    return true;
}

bool NcProgramReader::Open(const std::string& path) {
    blocks = 0;
    unreadableBlocks = 0;
    unreadableFeedBlocks = 0;
    unitScale_ = 1.0;
    return file_.Open(path, shell::TextFile::Mode::Read);
}

bool NcProgramReader::Next(NcBlock& block) {
    while (file_.IsOpen() && shell::ReadTextLine(file_, line_, 0)) {
        if (!NcBlockText(line_)) continue;
        ++blocks;
        block = NcBlock{};
        const std::string_view text = line_;
        size_t start = 0;
        while (start < text.size() && !StartsNcWord(text[start])) ++start;
        while (start < text.size()) {
            size_t end = start + 1;
            while (end < text.size() && !StartsNcWord(text[end])) ++end;
            if (!ApplyWord(text.substr(start, end - start), block)) {
                file_ = shell::TextFile();
                return false;
            }
            start = end;
        }
        FinishBlock(block);
        if (!block.readable)
            ++unreadableBlocks;
        else if (!block.feedReadable)
            ++unreadableFeedBlocks;
        return true;
    }
    return false;
}

bool NcProgramReader::ApplyWord(std::string_view word, NcBlock& block) {
    const std::string_view number = word.substr(1);
    auto take = [&](double& value, bool& given) {
        given = true;
        if (!ReadNcNumber(number, value)) block.readable = false;
    };
    switch (word.front()) {
    case 'G': {
        // A G word without a readable number ("G 1" of a post that writes a blank, "GA",
        // "G1.0.0") chooses nothing: the block would move in the previous mode, a rapid where a cut
        // was meant, so it is refused as a word of X is.
        if (!IsNcNumber(number)) {
            block.readable = false;
            break;
        }
        const int16_t code = NcGCode(number);
        if (code == kNcAbsolute || code == kNcIncremental)
            modes_.coordinates = code;
        else if (code >= 0)
            modes_.motion = code;
        else if (const double scale = NcUnitScale(number); scale > 0.0)
            unitScale_ = scale;
        break;
    }
    case 'M':
        if (number == "30") return false;
        break;
    case 'F':
        // A refused number keeps the feed as it was.
        if (ReadNcNumber(number, block.feed))
            block.hasF = true;
        else
            block.feedReadable = false;
        break;
    case 'T':
        modes_.tool = shell::ParseInt(number);
        break;
    case 'X':
        take(block.target.x, block.hasX);
        break;
    case 'Y':
        take(block.target.y, block.hasY);
        break;
    case 'Z':
        take(block.target.z, block.hasZ);
        break;
    case 'I':
        take(block.i, block.hasI);
        break;
    case 'J':
        take(block.j, block.hasJ);
        break;
    case 'K':
        take(block.k, block.hasK);
        break;
    case 'R':
        take(block.r, block.hasR);
        break;
    default:
        break;
    }
    return true;
}

void NcProgramReader::FinishBlock(NcBlock& block) {
    if (unitScale_ != 1.0) {
        for (double* value :
             {&block.target.x, &block.target.y, &block.target.z, &block.r, &block.i, &block.j, &block.k}) {
            *value *= unitScale_;
            if (!(std::fabs(*value) <= kNcLargestNumber)) block.readable = false;
        }
        block.feed *= unitScale_;
        if (!(std::fabs(block.feed) <= kNcLargestNumber)) block.feedReadable = false;
    }
    if (block.hasF && block.feedReadable) modes_.feed = block.feed;
}

NcPoint NcTarget(const NcPoint& current, const NcBlock& block, int16_t coordinates) {
    const bool incremental = coordinates == kNcIncremental;
    auto axis = [&](double position, double word, bool given) {
        if (!given) return position;
        return incremental ? position + word : word;
    };
    return {axis(current.x, block.target.x, block.hasX), axis(current.y, block.target.y, block.hasY),
            axis(current.z, block.target.z, block.hasZ)};
}

NcArcCentre FindNcArcCentre(const ge::Point2d& start, const ge::Point2d& end, int16_t motion, const NcBlock& block) {
    NcArcCentre arc;
    if (!block.hasR) {
        arc.centre = ge::Point2d(start.x + (block.hasI ? block.i : 0.0), start.y + (block.hasJ ? block.j : 0.0));
        arc.radius = (std::hypot(arc.centre.x - start.x, arc.centre.y - start.y) +
                      std::hypot(arc.centre.x - end.x, arc.centre.y - end.y)) *
                     0.5;
        return arc;
    }
    const double chord = std::hypot(end.x - start.x, end.y - start.y);
    if (!(chord > 0.0)) {
        arc.valid = false;
        return arc;
    }
    double a = NcClampedAcos((end.x - start.x) / chord);
    if (end.y < start.y) a = 2.0 * std::numbers::pi - a;
    const double r = block.r;
    if (std::fabs(r) > chord * 0.5) {
        const double b = NcClampedAcos(chord / (r * 2.0));
        const bool clockwise = motion == kNcClockwise;
        const double direction = (clockwise == (r > 0.0)) ? a - b : a + b;
        arc.centre = ge::Point2d(start.x + r * std::cos(direction), start.y + r * std::sin(direction));
        arc.radius = r;
    } else {
        arc.centre = ge::Point2d((start.x + end.x) * 0.5, (start.y + end.y) * 0.5);
        arc.radius = chord * 0.5;
    }
    return arc;
}

double NcAcosAngle(const ge::Point2d& point, const ge::Point2d& centre, double radius) {
    const double angle = NcClampedAcos((point.x - centre.x) / radius);
    return point.y < centre.y ? 2.0 * std::numbers::pi - angle : angle;
}

}  // namespace kestrix
