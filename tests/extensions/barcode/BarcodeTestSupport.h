#pragma once
// What the barcode tests share: the rectangles and glyph curves of an encoded set, the set drawn
// into a picture and its module string read back from the picture, and the outside tools (zint,
// zbarimg, ZXingReader) that stand as references.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "extensions/barcode/LinearBarcode.h"
#include "platform/com/ComPtr.h"
#include "platform/image/Image.h"

namespace barcode_test {

using marrowby::BarRect;

// The tolerance of rectangles compared from the geometry.
inline constexpr double kTolerance = 1e-9;

// Each side of the rectangle within the tolerance of the expected one.
void ExpectRectNear(const BarRect& actual, const BarRect& expected, double tol = kTolerance);
// A bound as a rectangle (empty for none), and the entity's bound as one.
BarRect RectOf(IUxGeBound2d* bound);
BarRect BoundOf(IUxDbEntity* entity);

// The bounds of every polyline of the set (the bars), in set order.
std::vector<BarRect> BarsOf(ISet* set);
// The union of the bounds of the members that are no polyline (the glyph curves); none without any.
std::optional<BarRect> GlyphBoundsOf(ISet* set);
std::size_t GlyphCurveCount(ISet* set);

// Encodes through the symbology and gives the set; fails the test when Encode answers 0.
com::ComPtr<ISet> EncodeOrFail(marrowby::CLinearBarcode& symbology, const std::string& text);

// The set filled in black on white at 4 pixels per module, with a white margin of 10 modules
// around the geometry and around x = 0, y = 0.
struct Rendering {
    image::Image picture;
    double moduleWidth = 0.0;
    double left = 0.0;  // drawing x of the picture's left edge
    double top = 0.0;   // drawing y of its top edge
};
Rendering Render(ISet* set, double moduleWidth);
// The module string read along the picture row at drawing height y, from module 1 to the last
// dark module.
std::string ModulesAt(const Rendering& rendering, double y);
void SavePng(const Rendering& rendering, const std::filesystem::path& file);

// The module string without its trailing light modules.
std::string TrimLight(std::string modules);
// Runs a tool of a Debian package; a missing tool fails the test and names the package.
std::optional<std::string> RunTool(const std::string& tool, const std::string& package, const std::string& arguments);
// The rows of `zint --dump` as module strings (without trailing light modules).
std::vector<std::string> ZintRows(const std::string& options, const std::string& data);
// Shell quoting of any text.
std::string ShellQuoted(const std::string& text);

}  // namespace barcode_test
