#pragma once
// The path machinery that the Illustrator and EPS readers share: token lines with a current colour,
// a current point and one path under construction. Every painted path becomes a vertex-list item
// whose vertices form a cubic Bezier control polygon. Each reader adds its own coordinate mapping,
// its paint and discard operators and its own line kinds.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commands/formats/model/ImportItems.h"
#include "commands/formats/model/ImportModel.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

// A number token read the way the standard text-to-double conversion reads it, whatever the
// process locale: leading blanks, sign, digits with "." and an exponent, stopping at the first
// character that does not fit; 0.0 without a leading number.
double PathNumber(std::string_view token);
// A count token read like the standard text-to-integer conversion, clamped to the 32-bit range.
int32_t PathInteger(std::string_view token);

// The text without blanks, tabs and line breaks at either end.
std::string_view TrimPathText(std::string_view text);

// Coordinates beyond this many millimetres (or not finite) make the file unreadable.
inline constexpr double kPathCoordinateLimit = 1e9;

// The readers' variants. Illustrator: a straight segment P to Q is stored as the cubic P, P, Q, Q,
// the "y" curve is known and a moveto whose first token begins with "%" is no moveto. EPS: a
// straight segment is one straight vertex at Q.
enum class PathDialect { Illustrator, Eps };
enum class PathPass { Summary, Reading };

class PathInterpreter {
public:
    using Mapping = std::function<ge::Point2d(double x, double y)>;

    PathInterpreter(PathDialect dialect, Mapping mapping) : dialect_(dialect), mapping_(std::move(mapping)) {}

    // Resets the state for a pass. The summary pass widens the summary (reset here with the file's
    // length); the reading pass appends the items of the filter's colour (-1: all) to the list.
    void StartPass(PathPass pass, ImportData* summary, GeoEntityList* items, int32_t filter, int32_t fileLength);
    // Applies the colour, moveto and path operators; true when the line was one of them.
    bool Interpret(const std::vector<std::string>& tokens);
    // The paint operators: the path, when it has at least 2 vertices, is counted (summary) or
    // handed to the list when the filter takes its colour (reading).
    void FinishPath();
    // The closing half of a closing paint operator (s, f, b, n and their kin): the subpath begun by
    // the last moveto gets the segment from its last point back to its start when the two differ,
    // in the dialect's form of a lineto, so a closed figure keeps its last side. The readers call
    // it before FinishPath.
    void CloseSubpath();
    // The discard operator: the path is dropped.
    void DiscardPath();
    // The distinct colours met in the summary pass, in order of first appearance.
    const std::vector<int32_t>& ColourList() const { return colourList_; }

    bool PathOpen() const { return pathOpen_; }
    int32_t CurrentColour() const { return currentColour_; }
    // Set once a number read as not finite or a point mapped beyond the limit.
    bool NumberFault() const { return numberFault_; }
    const GeoVertexListEntity& CurrentPath() const { return *currentPath_; }
    // The mapping, for the readers' own geometry.
    ge::Point2d Map(double x, double y);

private:
    void SetColour(int32_t colour);
    double Checked(double value);
    void Append(std::string_view x, std::string_view y, int16_t kind);
    void EmptyPath();

    PathDialect dialect_;
    Mapping mapping_;
    PathPass pass_ = PathPass::Summary;
    ImportData* summary_ = nullptr;
    GeoEntityList* items_ = nullptr;
    int32_t filter_ = -1;
    int32_t currentColour_ = 0;
    std::vector<int32_t> colourList_;
    std::string currentX_;
    std::string currentY_;
    // Where the subpath of the last moveto begins in the vertex list, and its point's texts.
    size_t subpathStart_ = 0;
    std::string subpathX_;
    std::string subpathY_;
    bool pathOpen_ = false;
    bool numberFault_ = false;
    std::unique_ptr<GeoVertexListEntity> currentPath_;
};

}  // namespace kestrix
