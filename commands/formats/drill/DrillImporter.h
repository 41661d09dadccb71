#pragma once
// The reader of drill files (extensions GC, DRL, ROT, TXT, GBR, CNC, and NC when IMPORTFILE/NCTYPE
// is 2) in the syntax of DrillSyntax.h: every hit becomes a one-point curve, every run of straight
// cuts a polyline, arcs and circles circular arcs, slots (G85) and hole circles (G84) rows of
// one-point curves; each curve lies on the layer key of its tool. Import adds one layer table per
// key with the tool's C value (MACHINE_TOOL_RADIUS) and number (MACHINE_TOOL_NUMBER).
//
// Lines whose numbers do not fit a 32-bit float and slots or hole circles that would make more than
// 100,000 holes are left out, and each kind is reported once for the file with its count.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "commands/base/geometry/GeometryTypes.h"
#include "commands/formats/drill/DrillSyntax.h"
#include "commands/formats/model/ImportModel.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

class AttribTable;

inline constexpr int kDrillLoadingText = 456;
inline constexpr int kDrillLineFaultText = 508;
inline constexpr int kDrillTooManyHolesText = 517;
// More samples than this for one slot or hole circle refuse it.
inline constexpr double kDrillMaxSamples = 100000.0;

// What the drill and route readers do alike.

// The pre-pass and the line loop under the processing window: every readable line is parsed into
// `syntax`, and `build` runs after each one whose numbers fit (the others are counted in
// `faultyLines`). False when the operator cancelled.
bool ReadDrillLines(DrillSyntax& syntax, std::string_view text, const std::function<void()>& build,
                    int32_t& faultyLines);

// The arc of the current line (G02/G03) from start to end, by R or by I and J. An arc whose
// angles differ by a whole turn or by nothing, within `fullTurnTolerance`, is the full circle
// about its centre (`fullCircle` set). Null when the line describes no arc.
std::unique_ptr<ge::CircArc2d> MakeDrillArc(const DrillSyntax& syntax, const ge::Point2d& start, const ge::Point2d& end,
                                            double fullTurnTolerance, bool& fullCircle);

// The holes of a slot or hole circle along `curve`, spaced by the diameter over PointSpace (at
// least 6). False, with no holes, when there would be more than kDrillMaxSamples.
bool SampleDrillHoles(const DrillSyntax& syntax, double diameter, const ge::Curve2d& curve, PointArray& holes);

// A new layer table for the key in the summary; null when it already holds one.
AttribTable* AddDrillLayerTable(ImportData& summary, int32_t key);

// The drill and the route reader: their dialect's syntax, the drill settings, and what they do
// with a whole read.
class DrillFamilyImporter : public FileFormatHandler {
public:
    int LoadSettings() override;
    // ReadItems with the layer tables going to the summary, then the summary's count, length and
    // bounds. 0 when the reading failed or was cancelled.
    int Import(ImportData* summary, GeoEntityList& items) override;
    // The summary of a whole read.
    int ReadInfo(ImportData* summary) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, 0); }

    DrillSyntax syntax;

protected:
    explicit DrillFamilyImporter(DrillSyntax::Dialect dialect);

    DrillSettings settings_;
    // The summary of the running Import, which gets the layer tables; null outside it.
    ImportData* summary_ = nullptr;
};

class DrillImporter final : public DrillFamilyImporter {
public:
    DrillImporter() : DrillFamilyImporter(DrillSyntax::Dialect::Drill) {}

    // The mode is ignored. 0 when the file cannot be read or the operator cancelled the reading
    // (nothing is then appended).
    int ReadItems(int mode, GeoEntityList& items) override;

private:
    // Reads the text into curves; false when the operator cancelled.
    bool ReadText(std::string_view text);
    void BuildGeometry();
    void FlushPolyline();
    void AppendCurve(std::unique_ptr<ge::Curve2d> curve);
    void AppendHole(const ge::Point2d& at);
    // The holes along a slot's line or a hole circle's circle, then none when there would be too
    // many (counted).
    void AppendSampledHoles(const ge::Curve2d& curve);

    std::vector<std::unique_ptr<ge::Curve2d>> curves_;
    std::vector<int32_t> curveTools_;
    PointArray pathPoints_;
    int32_t faultyLines_ = 0;
    int32_t refusedElements_ = 0;
};

}  // namespace kestrix
