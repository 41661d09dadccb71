#pragma once
// The syntax of NC programs that both NC readers share: which lines are blocks, how a block splits
// into words, the modal words, where a block moves to and where the centre of its arc lies.
//
// A block is a line that starts with "N" once upper-cased and trimmed; every other line is passed
// over. Comments, "(...)" and everything after ";", are dropped before the block is split, so the
// words of a comment never move the tool. A word starts at every character other than a digit,
// "-" or "." and runs up to the next such character; what comes before the first one is dropped.
// G0..G3 (or G00..G03) choose the motion, G90 and G91 absolute and incremental coordinates; F, T,
// X, Y, Z, I, J, K and R take the number after their letter; M30 ends the program at once, the rest
// of its block included. A G word without a number after its letter ("G", "G 1", "GA", "G1.0.0")
// makes its block unreadable, as such an X word does. Every other word is passed over.
//
// G20 and G21 say that the numbers of X, Y, Z, I, J, K, R and F, from their own block on, are in
// inches or in millimetres; the reader hands them on in millimetres. Every read starts in
// millimetres. G70 and G71 are not units here: in this dialect (that of G0..G3, G90/G91 and M30)
// they are the finishing and roughing cycles, which the readers pass over like any other cycle.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ge/Point2d.h"
#include "shell/settings/TextFile.h"

namespace kestrix {

// Motion modes.
inline constexpr int16_t kNcNoMotion = -1;
inline constexpr int16_t kNcRapid = 0;
inline constexpr int16_t kNcFeed = 1;
inline constexpr int16_t kNcClockwise = 2;
inline constexpr int16_t kNcCounterClockwise = 3;

inline constexpr int16_t kNcAbsolute = 90;
inline constexpr int16_t kNcIncremental = 91;

inline constexpr double kNcMillimetresPerInch = 25.4;

// "Is loading NC file", the processing window's text.
inline constexpr int kNcLoadingText = 410;
// The message of a file without a single numbered block.
inline constexpr int kNcNoBlockText = 486;
// The message, with the count, of blocks left out for a word whose number is none or lies beyond
// kNcLargestNumber.
inline constexpr int kNcNumberFaultText = 494;
// Numbers beyond this (or not finite) refuse their block: the arc and bound arithmetic of such
// coordinates overflows.
inline constexpr double kNcLargestNumber = 1e9;

struct NcPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// What the modal words of the blocks read so far have set.
struct NcModes {
    int16_t motion = kNcNoMotion;
    int16_t coordinates = kNcAbsolute;
    double feed = 0.0;
    int32_t tool = 0;
};

// The words of one block that do not stay in force.
struct NcBlock {
    NcPoint target;
    double r = 0.0, i = 0.0, j = 0.0, k = 0.0;
    // The F word (hasF when its number was read), which becomes the modal feed once the block's
    // units are known.
    double feed = 0.0;
    bool hasX = false, hasY = false, hasZ = false, hasR = false, hasI = false, hasJ = false, hasK = false;
    bool hasF = false;
    // False when a word of G, X, Y, Z, I, J, K or R has no number after its letter ("X", "X-",
    // "X1.2.3"; "XNAN" and "XINF" among them) or one of X..R lies beyond kNcLargestNumber; such a
    // block moves nothing and its F word keeps the feed as it was.
    bool readable = true;
    // False when the F word is such a word ("F 100" of a post that writes a blank splits into the
    // words "F" and " 100"); the feed stays as it was. Only a reader that uses the feed refuses the
    // block for it: its moves are still where the program sends the tool.
    bool feedReadable = true;

    bool MovesAxis() const { return hasX || hasY || hasZ; }
    bool MovesInPlane() const { return hasX || hasY; }
};

// Reads the blocks of a program one after the other, applying their modal words as it goes, and
// counts the blocks refused for their numbers.
class NcProgramReader {
public:
    explicit NcProgramReader(NcModes& modes) : modes_(modes) {}

    // False when the file cannot be opened.
    bool Open(const std::string& path);
    // The next block's words, with the modes it sets applied. False at the end of the file and at
    // M30 (whose block is not processed, though the modal words before it are in force).
    bool Next(NcBlock& block);

    // How many blocks were met, that of M30 included, how many of them were not readable, and how
    // many more were readable but for their F word.
    int64_t blocks = 0;
    int64_t unreadableBlocks = 0;
    int64_t unreadableFeedBlocks = 0;

private:
    // Applies one word; false for M30.
    bool ApplyWord(std::string_view word, NcBlock& block);
    // The block's numbers from its units to millimetres, then its feed made the modal one.
    void FinishBlock(NcBlock& block);

    NcModes& modes_;
    // Millimetres per unit of the program's numbers: G20 inches, G21 millimetres.
    double unitScale_ = 1.0;
    shell::TextFile file_;
    std::string line_;
};

// The line as a block: upper-cased and trimmed, without comments. False when it is no block.
bool NcBlockText(std::string& line);

// Where the block moves from `current`: in absolute coordinates a given axis takes the word's value,
// in incremental ones the value is added; an axis without a word stays where it is.
NcPoint NcTarget(const NcPoint& current, const NcBlock& block, int16_t coordinates);

// The centre and the radius of the arc from `start` to `end` in the motion mode. With R: about the
// centre on the side that the mode and R's sign choose, or, when |R| does not reach half the chord,
// about the chord's midpoint with half the chord as radius (R keeps its sign otherwise). Without R:
// the start moved by I and J, with the mean of the distances to both ends as radius. `valid` is
// false when R is given for a zero chord.
struct NcArcCentre {
    ge::Point2d centre;
    double radius = 0.0;
    bool valid = true;
};
NcArcCentre FindNcArcCentre(const ge::Point2d& start, const ge::Point2d& end, int16_t motion, const NcBlock& block);

// The angle of the point about the centre from the arc cosine of its x offset divided by the
// radius, sign and all (the quotient clamped to -1..1), taken as 2π minus that when the point lies
// below the centre.
double NcAcosAngle(const ge::Point2d& point, const ge::Point2d& centre, double radius);

}  // namespace kestrix
