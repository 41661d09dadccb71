#include "commands/formats/nc/NcImporterA.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/base/geometry/ArcBuilders.h"
#include "commands/base/library/LibrarySettings.h"
#include "platform/base/Angles.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/Polyline2d.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

constexpr double kNcDegreesPerRadian = platform::kDegreesPerRadian;
// A quarter of a degree in radians: the bulge is the tangent of a quarter of the sweep.
constexpr double kNcQuarterDegree = 0.004363323129985824;

}  // namespace

NcImporterA::NcImporterA() { formatName = "NC"; }

int NcImporterA::LoadSettings() {
    LoadMaxCurveNumber();
    modes.coordinates = static_cast<int16_t>(
        shell::ParseInt(LibrarySettings().ReadProfileString(kNcSettingsSection, "CoordinateType", "90")));
    return 1;
}

void NcImporterA::FinishRun() {
    if (run_.size() >= 2) curves_.push_back(std::make_unique<ge::Polyline2d>(std::move(run_)));
    run_.clear();
}

void NcImporterA::AppendArc(const ge::Point2d& start, const ge::Point2d& end, const NcBlock& block) {
    const NcArcCentre arc = FindNcArcCentre(start, end, modes.motion, block);
    if (!arc.valid || !(std::fabs(arc.radius) > 0.0) || !std::isfinite(arc.radius)) return;
    // A circle by I and J ends where it starts; its sweep of 0 would lose it.
    if (!block.hasR && start.isEqualTo(end)) {
        curves_.push_back(std::make_unique<ge::CircArc2d>(arc.centre, std::fabs(arc.radius)));
        return;
    }
    const double s = NcAcosAngle(start, arc.centre, arc.radius) * kNcDegreesPerRadian;
    const double e = NcAcosAngle(end, arc.centre, arc.radius) * kNcDegreesPerRadian;
    const bool clockwise = modes.motion == kNcClockwise;
    double sweep = clockwise ? s - e : e - s;
    if (sweep < 0.0) sweep += 360.0;
    const double bulge = std::tan(sweep * kNcQuarterDegree);
    if (auto curve = MakeArcFromBulge(start, end, clockwise ? -bulge : bulge)) curves_.push_back(std::move(curve));
}

void NcImporterA::ProcessBlock(const NcBlock& block) {
    if (!block.MovesAxis() || !block.readable) return;
    const NcPoint target = NcTarget(position_, block, modes.coordinates);
    const ge::Point2d from(position_.x, position_.y);
    const ge::Point2d to(target.x, target.y);
    switch (modes.motion) {
    case kNcRapid:
        if (!block.MovesInPlane()) break;
        FinishRun();
        if (previousMotion == kNcRapid && run_.empty()) run_.push_back(to);
        break;
    case kNcFeed:
        if (!block.MovesInPlane()) break;
        // A run starts where the tool is, also after a plunge by G1 that drew nothing.
        if (run_.empty()) run_.push_back(from);
        run_.push_back(to);
        break;
    case kNcClockwise:
    case kNcCounterClockwise:
        FinishRun();
        AppendArc(from, to, block);
        break;
    default:
        break;
    }
    position_ = target;
}

int NcImporterA::ReadItems(int mode, GeoEntityList& items) {
    NcProgramReader reader(modes);
    if (!reader.Open(filePath)) return 0;
    position_ = {};
    run_.clear();
    curves_.clear();
    NcBlock block;
    while (reader.Next(block)) {
        ProcessBlock(block);
        previousMotion = modes.motion;
    }
    FinishRun();
    // A block whose F word alone is unreadable keeps its move here and is not among those the
    // message counts as left out: this reader uses no feed.
    if (reader.unreadableBlocks > 0) ReportOnce(kNcNumberFaultText, std::to_string(reader.unreadableBlocks));
    if (reader.blocks == 0) {
        curves_.clear();
        ReportOnce(kNcNoBlockText);
        return 0;
    }
    for (auto& curve : curves_) {
        auto item = std::make_unique<GeoCurveEntity>(std::move(curve));
        item->colourKey = mode;
        item->Analyse(0.1);
        items.push_back(std::move(item));
    }
    curves_.clear();
    return 1;
}

int NcImporterA::ReadInfo(ImportData* summary) {
    if (!summary) return 0;
    GeoEntityList read;
    if (!ReadItems(0, read)) return 0;
    SummariseReadItems(read, *summary);
    summary->itemCount = 1;
    summary->fileLength = 1;
    FreeGeoEntityList(read);
    return 1;
}

int NcImporterA::Import(ImportData* summary, GeoEntityList& items) {
    if (!summary || !ReadItems(0, items)) return 0;
    const int32_t length = FileLengthOf(filePath);
    if (length < 0) return 0;
    SummariseItems(items, length, *summary);
    summary->colours = {0};
    return 1;
}

}  // namespace kestrix
