#include "commands/draw/shx/ShxShapeInterpreter.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestrix {

namespace {

// The sixteen directions of a vector byte. The half steps have slope 1/2; they are not unit
// vectors.
constexpr std::array<ShxPoint, 16> kDirections = {{
    {1.0, 0.0},
    {1.0, 0.5},
    {1.0, 1.0},
    {0.5, 1.0},
    {0.0, 1.0},
    {-0.5, 1.0},
    {-1.0, 1.0},
    {-1.0, 0.5},
    {-1.0, 0.0},
    {-1.0, -0.5},
    {-1.0, -1.0},
    {-0.5, -1.0},
    {0.0, -1.0},
    {0.5, -1.0},
    {1.0, -1.0},
    {1.0, -0.5},
}};

constexpr std::size_t kMaxStackDepth = 4;

enum SpecialCode : uint8_t {
    kPenUpCode = 0,
    kPenDownCode = 1,
    kPenUpAndEndCode = 2,
    kDivideScaleCode = 3,
    kMultiplyScaleCode = 4,
    kPushCode = 5,
    kPopCode = 6,
    kSubshapeCode = 7,
    kDisplacementCode = 8,
    kDisplacementListCode = 9,
    kOctantArcCode = 10,
    kFractionalArcCode = 11,
    kBulgeArcCode = 12,
    kBulgeArcListCode = 13,
    kVerticalOnlyCode = 14,
    kEndShapeCode = 15,
};

}  // namespace

// One definition being executed: its bytes, the read position and the polyline the pen is
// drawing.
struct ShxShapeInterpreter::ShapeRun {
    const ShxDefinition& definition;
    std::vector<ShxStroke>& output;
    int depth = 0;
    std::size_t position = 0;
    std::size_t commandEnd = 0;  // commands start only below this position
    std::vector<ShxPoint> openPolyline;
    bool skip = false;  // the previous command was code 14

    // Arguments may use every byte read, but never one beyond.
    uint8_t NextByte() {
        if (position >= definition.bytes.size()) throw ShxMalformedShape("shape arguments run past the definition");
        return definition.bytes[position++];
    }
    int8_t NextSigned() { return static_cast<int8_t>(NextByte()); }
};

ShxShapeInterpreter::ShxShapeInterpreter(ShxFontKind kind, const ShxFontInfo& info, DefinitionSource source)
    : kind_(kind), info_(info), source_(std::move(source)) {}

std::vector<ShxStroke> ShxShapeInterpreter::Interpret(uint32_t shapeNumber) {
    state_ = PenState{};
    definitionsRead_ = 0;
    commandsRun_ = 0;
    std::vector<ShxStroke> strokes;
    InterpretShape(shapeNumber, strokes, 0);
    return strokes;
}

void ShxShapeInterpreter::InterpretShape(uint32_t shapeNumber, std::vector<ShxStroke>& output, int depth) {
    if (depth > kMaxSubshapeDepth) throw ShxMalformedShape("subshapes nested too deep");
    const auto definition = source_(shapeNumber);
    if (!definition) return;
    if (++definitionsRead_ > kMaxDefinitionsPerShape) throw ShxMalformedShape("too many subshapes");
    const auto length = static_cast<int64_t>(definition->length);
    const auto bytesRead = static_cast<int64_t>(definition->bytes.size());
    if (bytesRead < length - 2) return;

    state_.penDown = true;
    ShapeRun run{*definition, output, depth, 0, 0, {}, false};
    run.position = StartPosition(*definition);
    // The last byte of the definition (its closing 0) is never executed.
    run.commandEnd = static_cast<std::size_t>(std::clamp<int64_t>(length - 1, 0, bytesRead));
    while (run.position < run.commandEnd && ExecuteCommand(run) == Flow::Continue) {}
    EmitOpenPolyline(run);
}

// Definitions of shape files and big fonts begin with a zero-terminated name; those of Unicode
// fonts were read from just past their (empty) name.
std::size_t ShxShapeInterpreter::StartPosition(const ShxDefinition& definition) const {
    if (kind_ == ShxFontKind::Unifont) return 0;
    const auto nameEnd = std::find(definition.bytes.begin(), definition.bytes.end(), uint8_t{0});
    if (nameEnd == definition.bytes.end()) return definition.bytes.size();
    return static_cast<std::size_t>(nameEnd - definition.bytes.begin()) + 1;
}

ShxShapeInterpreter::Flow ShxShapeInterpreter::ExecuteCommand(ShapeRun& run) {
    CountCommand();
    const std::size_t codePosition = run.position;
    const uint8_t command = run.NextByte();
    const bool skipping = run.skip;
    run.skip = false;
    if ((command >> 4) != 0) {
        if (!skipping) MoveAlongVector(run, command);
        return Flow::Continue;
    }
    return ExecuteSpecialCode(run, command, codePosition, skipping);
}

// Under code 14 a command is read with its arguments but changes nothing, except codes 0, 7
// and 15, which are carried out anyway.
ShxShapeInterpreter::Flow ShxShapeInterpreter::ExecuteSpecialCode(ShapeRun& run, uint8_t code, std::size_t codePosition,
                                                                  bool skipping) {
    switch (code) {
    case kPenUpCode:
        PenUp(run, codePosition);
        break;
    case kPenDownCode:
        if (!skipping) state_.penDown = true;
        break;
    case kPenUpAndEndCode:
        if (!skipping) {
            state_.penDown = false;
            EmitOpenPolyline(run);
        }
        break;
    case kDivideScaleCode:
        ScaleBy(run, true, skipping);
        break;
    case kMultiplyScaleCode:
        ScaleBy(run, false, skipping);
        break;
    case kPushCode:
        if (!skipping) PushPosition();
        break;
    case kPopCode:
        if (!skipping) PopPosition(run);
        break;
    case kSubshapeCode:
        return Subshape(run);
    case kDisplacementCode:
        Displacement(run, skipping);
        break;
    case kDisplacementListCode:
        while (DisplacementListItem(run, skipping)) {}
        break;
    case kOctantArcCode:
        DrawOctantArc(run, skipping);
        break;
    case kFractionalArcCode:
        DrawFractionalArc(run, skipping);
        break;
    case kBulgeArcCode:
        DrawBulgeArc(run, skipping);
        break;
    case kBulgeArcListCode:
        if (!skipping) EmitOpenPolyline(run);
        while (DrawBulgeListItem(run, skipping)) {}
        break;
    case kVerticalOnlyCode:
        run.skip = true;
        break;
    case kEndShapeCode:
        return Flow::EndShape;
    }
    return Flow::Continue;
}

void ShxShapeInterpreter::MoveBy(ShapeRun& run, double dx, double dy) {
    const ShxPoint end{state_.current.x + dx, state_.current.y + dy};
    if (state_.penDown) {
        if (run.openPolyline.empty()) run.openPolyline.push_back(state_.current);
        run.openPolyline.push_back(end);
    }
    state_.current = end;
}

void ShxShapeInterpreter::MoveAlongVector(ShapeRun& run, uint8_t command) {
    const double length = (command >> 4) * state_.scale;
    const ShxPoint& direction = kDirections[command & 0x0F];
    MoveBy(run, length * direction.x, length * direction.y);
}

// A 0 before the last two bytes read drops what the pen has drawn since the last emit.
void ShxShapeInterpreter::PenUp(ShapeRun& run, std::size_t codePosition) {
    state_.penDown = false;
    if (static_cast<int64_t>(codePosition) < static_cast<int64_t>(run.definition.length) - 2) run.openPolyline.clear();
}

// A factor of 0 would make every later length infinite; such a command is ignored.
void ShxShapeInterpreter::ScaleBy(ShapeRun& run, bool divide, bool skipping) {
    const uint8_t factor = run.NextByte();
    if (skipping) return;
    if (!divide)
        state_.scale *= factor;
    else if (factor != 0)
        state_.scale /= factor;
}

void ShxShapeInterpreter::PushPosition() {
    if (state_.stack.size() < kMaxStackDepth) state_.stack.push_back(state_.current);
}

void ShxShapeInterpreter::PopPosition(ShapeRun& run) {
    if (state_.stack.empty()) return;
    state_.current = state_.stack.back();
    state_.stack.pop_back();
    EmitOpenPolyline(run);
}

void ShxShapeInterpreter::Displacement(ShapeRun& run, bool skipping) {
    const int8_t dx = run.NextSigned();
    const int8_t dy = run.NextSigned();
    if (!skipping) MoveBy(run, dx * state_.scale, dy * state_.scale);
}

// One pair of a code 9 list; false at the closing (0, 0).
bool ShxShapeInterpreter::DisplacementListItem(ShapeRun& run, bool skipping) {
    CountCommand();
    const int8_t dx = run.NextSigned();
    const int8_t dy = run.NextSigned();
    if (dx == 0 && dy == 0) return false;
    if (!skipping) MoveBy(run, dx * state_.scale, dy * state_.scale);
    return true;
}

// Arcs never join the open polyline; with the pen up they only move it.
void ShxShapeInterpreter::DrawArc(ShapeRun& run, const ShxArcMove& move) {
    EmitOpenPolyline(run);
    if (state_.penDown) run.output.push_back(move.stroke);
    state_.current = move.end;
}

void ShxShapeInterpreter::DrawOctantArc(ShapeRun& run, bool skipping) {
    const uint8_t radius = run.NextByte();
    const int8_t spec = run.NextSigned();
    if (!skipping) DrawArc(run, OctantArc(state_.current, radius * state_.scale, spec));
}

void ShxShapeInterpreter::DrawFractionalArc(ShapeRun& run, bool skipping) {
    const uint8_t startOffset = run.NextByte();
    const uint8_t endOffset = run.NextByte();
    const uint8_t radiusHigh = run.NextByte();
    const uint8_t radiusLow = run.NextByte();
    const int8_t spec = run.NextSigned();
    if (skipping) return;
    const double radius = (radiusHigh * 256 + radiusLow) * state_.scale;
    DrawArc(run, FractionalArc(state_.current, startOffset, endOffset, radius, spec));
}

void ShxShapeInterpreter::DrawBulgeArc(ShapeRun& run, bool skipping) {
    const int8_t dx = run.NextSigned();
    const int8_t dy = run.NextSigned();
    const int8_t bulge = run.NextSigned();
    if (skipping) return;
    const ShxPoint end{state_.current.x + dx * state_.scale, state_.current.y + dy * state_.scale};
    DrawArc(run, BulgeArc(state_.current, end, bulge));
}

// One triple of a code 13 list; false at the closing (0, 0), which has no bulge byte.
bool ShxShapeInterpreter::DrawBulgeListItem(ShapeRun& run, bool skipping) {
    CountCommand();
    const int8_t dx = run.NextSigned();
    const int8_t dy = run.NextSigned();
    if (dx == 0 && dy == 0) return false;
    const int8_t bulge = run.NextSigned();
    if (skipping) return true;
    const ShxPoint end{state_.current.x + dx * state_.scale, state_.current.y + dy * state_.scale};
    DrawArc(run, BulgeArc(state_.current, end, bulge));
    return true;
}

// A subshape draws on with this shape's pen position, scale and stack; the open polyline is
// emitted first so that no stroke joins across it.
ShxShapeInterpreter::Flow ShxShapeInterpreter::Subshape(ShapeRun& run) {
    EmitOpenPolyline(run);
    if (kind_ == ShxFontKind::Unifont) {
        const uint8_t high = run.NextByte();
        const uint8_t low = run.NextByte();
        InterpretShape(high * 256u + low, run.output, run.depth + 1);
        return Flow::Continue;
    }
    const uint8_t number = run.NextByte();
    if (kind_ == ShxFontKind::BigFont && number == 0) return ExtendedSubshape(run);
    InterpretShape(number, run.output, run.depth + 1);
    return Flow::Continue;
}

// An extended big font places a whole shape, drawn from its own origin, into the box (x0, y0,
// w, h) of the character cell. Without a width (or a height) the box cannot be scaled: the
// shape ends here with what it drew before.
ShxShapeInterpreter::Flow ShxShapeInterpreter::ExtendedSubshape(ShapeRun& run) {
    const uint8_t high = run.NextByte();
    const uint8_t low = run.NextByte();
    const uint8_t x0 = run.NextByte();
    const uint8_t y0 = run.NextByte();
    const uint8_t boxWidth = run.NextByte();
    const uint8_t boxHeight = run.NextByte();
    if (info_.width == 0 || info_.above == 0) return Flow::EndShape;

    const PenState saved = std::exchange(state_, PenState{});
    std::vector<ShxStroke> collected;
    InterpretShape(high * 256u + low, collected, run.depth + 1);
    state_ = saved;

    const ShxCellPlacement placement{static_cast<double>(boxWidth) / info_.width,
                                     static_cast<double>(boxHeight) / info_.above, static_cast<double>(x0),
                                     static_cast<double>(y0)};
    for (const auto& stroke : collected) run.output.push_back(PlaceStroke(stroke, placement));
    return Flow::Continue;
}

void ShxShapeInterpreter::EmitOpenPolyline(ShapeRun& run) {
    if (run.openPolyline.empty()) return;
    run.output.push_back(ShxPolylineStroke{std::move(run.openPolyline)});
    run.openPolyline.clear();
}

void ShxShapeInterpreter::CountCommand() {
    if (++commandsRun_ > kMaxCommandsPerShape) throw ShxMalformedShape("shape runs longer than any character");
}

}  // namespace kestrix
