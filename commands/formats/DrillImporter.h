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
#include <memory>
#include <vector>

#include "commands/base/GeometryTypes.h"
#include "commands/formats/DrillSyntax.h"
#include "commands/formats/ImportModel.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

inline constexpr int kDrillLoadingText = 456;
inline constexpr int kDrillLineFaultText = 508;
inline constexpr int kDrillTooManyHolesText = 517;
// More samples than this for one slot or hole circle refuse it.
inline constexpr double kDrillMaxSamples = 100000.0;

class DrillImporter final : public FileFormatHandler {
public:
    DrillImporter();

    int LoadSettings() override;
    // The mode is ignored. 0 when the file cannot be read or the operator cancelled the reading
    // (nothing is then appended).
    int ReadItems(int mode, GeoEntityList& items) override;
    // 0 when the reading failed or was cancelled.
    int Import(ImportData* summary, GeoEntityList& items) override;
    int ReadInfo(ImportData* summary) override;
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, 0); }

    DrillSyntax syntax{DrillSyntax::Dialect::Drill};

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
    std::unique_ptr<ge::Curve2d> MakeArc(const ge::Point2d& start, const ge::Point2d& end) const;

    DrillSettings settings_;
    // The summary of the running Import, which gets the layer tables; null outside it.
    ImportData* summary_ = nullptr;
    std::vector<std::unique_ptr<ge::Curve2d>> curves_;
    std::vector<int32_t> curveTools_;
    PointArray pathPoints_;
    int32_t faultyLines_ = 0;
    int32_t refusedElements_ = 0;
};

}  // namespace kestrix
