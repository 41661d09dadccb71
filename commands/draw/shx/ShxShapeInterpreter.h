#pragma once
// Executes the byte code of one shape, subshapes included, and collects the strokes it draws.
// The definitions come from a source (the font file), one per shape number.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "commands/draw/shx/ShxArcs.h"
#include "commands/draw/shx/ShxFormat.h"
#include "commands/draw/shx/ShxStroke.h"

namespace kestrix {

// One shape definition as read from the file: `length` is its length in the index, `bytes` what
// could be read of it (possibly fewer bytes at the end of the file).
struct ShxDefinition {
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
};

// The byte code cannot be executed safely: an argument or list beyond the bytes read, subshapes
// nested too deep or too many, or more work than any character needs.
class ShxMalformedShape : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ShxShapeInterpreter {
public:
    using DefinitionSource = std::function<std::optional<ShxDefinition>(uint32_t shapeNumber)>;

    // Subshapes may nest this deep; a shape that calls itself reaches it at once.
    static constexpr int kMaxSubshapeDepth = 16;
    // Limits on one character's work, far above what a real font needs, so that a file whose
    // subshapes fan out cannot take minutes or all memory.
    static constexpr int kMaxDefinitionsPerShape = 1024;
    static constexpr int kMaxCommandsPerShape = 1 << 20;

    ShxShapeInterpreter(ShxFontKind kind, const ShxFontInfo& info, DefinitionSource source);

    // The strokes of the shape drawn from the origin at scale 1 with the pen down, in drawing
    // order; none when the shape is not in the font. Throws ShxMalformedShape.
    std::vector<ShxStroke> Interpret(uint32_t shapeNumber);

private:
    struct PenState {
        ShxPoint current;
        double scale = 1.0;
        bool penDown = true;
        std::vector<ShxPoint> stack;  // the position stack of codes 5 and 6; top at the back
    };
    struct ShapeRun;
    enum class Flow { Continue, EndShape };

    void InterpretShape(uint32_t shapeNumber, std::vector<ShxStroke>& output, int depth);
    std::size_t StartPosition(const ShxDefinition& definition) const;
    Flow ExecuteCommand(ShapeRun& run);
    Flow ExecuteSpecialCode(ShapeRun& run, uint8_t code, std::size_t codePosition, bool skipping);

    void MoveBy(ShapeRun& run, double dx, double dy);
    void MoveAlongVector(ShapeRun& run, uint8_t command);
    void PenUp(ShapeRun& run, std::size_t codePosition);
    void ScaleBy(ShapeRun& run, bool divide, bool skipping);
    void PushPosition();
    void PopPosition(ShapeRun& run);
    void Displacement(ShapeRun& run, bool skipping);
    bool DisplacementListItem(ShapeRun& run, bool skipping);
    void DrawArc(ShapeRun& run, const ShxArcMove& move);
    void DrawOctantArc(ShapeRun& run, bool skipping);
    void DrawFractionalArc(ShapeRun& run, bool skipping);
    void DrawBulgeArc(ShapeRun& run, bool skipping);
    bool DrawBulgeListItem(ShapeRun& run, bool skipping);
    Flow Subshape(ShapeRun& run);
    Flow ExtendedSubshape(ShapeRun& run);
    void EmitOpenPolyline(ShapeRun& run);
    void CountCommand();

    ShxFontKind kind_;
    ShxFontInfo info_;
    DefinitionSource source_;
    PenState state_;
    int definitionsRead_ = 0;
    int commandsRun_ = 0;
};

}  // namespace kestrix
