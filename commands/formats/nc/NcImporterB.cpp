#include "commands/formats/nc/NcImporterB.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "commands/base/geometry/PointMath.h"
#include "commands/base/library/GCodeInterface.h"
#include "commands/base/library/KestrixIdentifiers.h"
#include "commands/base/library/LibrarySettings.h"
#include "commands/formats/io/ReadingProgress.h"
#include "platform/com/Runtime.h"
#include "platform/ge/CircArc3d.h"
#include "platform/ge/Polyline3d.h"
#include "shell/settings/NumberText.h"

namespace kestrix {

namespace {

// Blocks read between two pumps of the processing window.
constexpr int64_t kNcPumpBlocks = 4096;
// Feed changes within these keep a straight run, or an arc in the entity before it.
constexpr double kNcFeedChange = 0.0001;
constexpr double kNcArcFeedChange = 0.001;
// An arc this short and this flat is cut as its chord.
constexpr double kNcFlatArcChord = 0.2;
constexpr double kNcFlatArcRadius = 1000.0;
// The height of a point whose height no block has given yet: paths of 2-D programs lie at 0, and
// no stand-in value for "unknown" ever reaches a drawing or a machine.
constexpr double kNcUnknownHeight = 0.0;

// The colour-index colours: 24 hues in 15-degree steps, ten levels each (odd numbers halfway to
// white), then the tool table's exceptions.
int32_t NcIndexColour(int32_t number) {
    static constexpr double kHues[24][3] = {{1, 0, 0},  {1, .25, 0}, {1, .5, 0}, {1, .75, 0}, {1, 1, 0},  {.75, 1, 0},
                                            {.5, 1, 0}, {.25, 1, 0}, {0, 1, 0},  {0, 1, .25}, {0, 1, .5}, {0, 1, .75},
                                            {0, 1, 1},  {0, .75, 1}, {0, .5, 1}, {0, .25, 1}, {0, 0, 1},  {.25, 0, 1},
                                            {.5, 0, 1}, {.75, 0, 1}, {1, 0, 1},  {1, 0, .75}, {1, 0, .5}, {1, 0, .25}};
    static constexpr int kLevels[10] = {255, 255, 204, 204, 153, 153, 127, 127, 76, 76};
    const double* hue = kHues[(number - 10) / 10];
    const int level = kLevels[number % 10];
    int32_t components[3];
    for (int c = 0; c < 3; ++c) {
        int value = static_cast<int>(hue[c] * level);
        if (number % 2 == 1) value = (value + level) / 2;
        components[c] = value;
    }
    return components[0] | (components[1] << 8) | (components[2] << 16);
}

std::array<int32_t, kNcToolColourCount> MakeNcToolColours() {
    std::array<int32_t, kNcToolColourCount> table{};
    const int32_t first[9] = {0x00FFFF, 0x000000, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    std::copy(std::begin(first), std::end(first), table.begin());
    for (int32_t entry = 9; entry <= 247; ++entry) table[static_cast<size_t>(entry)] = NcIndexColour(entry + 2);
    const int32_t greys[6] = {0x333333, 0x5B5B5B, 0x848484, 0xADADAD, 0xD6D6D6, 0xEAEAEA};
    std::copy(std::begin(greys), std::end(greys), table.begin() + 248);
    const std::pair<size_t, int32_t> exceptions[] = {{31, 0x6699FE},  {75, 0x3F7D5F},  {101, 0x66CC66},
                                                     {121, 0xB0CC66}, {123, 0x21994C}, {127, 0x4C4C26},
                                                     {179, 0x9B7F9D}, {247, 0x2F274C}};
    for (const auto& [entry, colour] : exceptions) table[entry] = colour;
    return table;
}

bool NcFeedChanged(double feed, double previous, double limit) { return std::fabs(feed - previous) > limit; }

}  // namespace

int32_t NcToolColour(int32_t tool) {
    static const std::array<int32_t, kNcToolColourCount> table = MakeNcToolColours();
    if (tool < 0 || tool >= static_cast<int32_t>(table.size())) tool = 0;
    return table[static_cast<size_t>(tool)];
}

NcImporterB::NcImporterB() = default;

NcImporterB::~NcImporterB() {
    if (path_) path_->Clear();
}

int NcImporterB::LoadSettings() {
    LoadMaxCurveNumber();
    // The key ends with a blank, which the settings file does not keep: "DisperseTolerance".
    disperseTolerance =
        shell::ParseDouble(LibrarySettings().ReadProfileString(kGCodeSettingsSection, "DisperseTolerance ", "0.05"));
    minPointNumber = shell::ParseInt(LibrarySettings().ReadProfileString(kGCodeSettingsSection, "MinPointNum", "6"));
    BeginEntity();
    return 1;
}

bool NcImporterB::BeginEntity() {
    path_ = nullptr;
    entity_ = nullptr;
    if (FAILED(com::CreateInstance(CLSID_UxDbGCode, &entity_)) || !entity_) return false;
    path_ = entity_.As<IUxDbGCode>();
    if (!path_) entity_ = nullptr;
    return entity_ != nullptr;
}

void NcImporterB::FinishRun() {
    if (run_.size() >= 2 && path_) {
        std::vector<ge::Point3d> points;
        points.reserve(run_.size());
        for (size_t k = 0; k < run_.size(); ++k) {
            const ge::Point3d point(run_[k].x, run_[k].y, run_[k].z);
            if (k == 0 || !point.isEqualTo(ge::Point3d(run_[k - 1].x, run_[k - 1].y, run_[k - 1].z)))
                points.push_back(point);
        }
        const ge::Polyline3d polyline(std::move(points));
        path_->Add(&polyline, VARIANT_FALSE);
    }
    run_.clear();
}

void NcImporterB::HandOver(double speed, GeoEntityList& items) {
    path_->put_Speed(speed);
    auto item = std::make_unique<GeoObjectEntity>(entity_);
    item->Analyse(0.1);
    item->colourKey = NcToolColour(modes.tool);
    items.push_back(std::move(item));
    BeginEntity();
}

void NcImporterB::FinishEntity(GeoEntityList& items) {
    FinishRun();
    if (!path_) return;
    LONG count = 0;
    path_->GetCount(&count);
    if (count >= 1) HandOver(previousMotion == kNcRapid ? 0.0 : previousFeed, items);
}

void NcImporterB::AppendArc(const NcPoint& target, const NcBlock& block) {
    const ge::Point2d start(position_.x, position_.y);
    const ge::Point2d end(target.x, target.y);
    const NcArcCentre found = FindNcArcCentre(start, end, modes.motion, block);
    if (!found.valid || !path_) return;
    ge::Point2d centre = found.centre;
    // Both signs of R give the centre of the shorter arc; a negative R asks for the longer one,
    // about the centre mirrored in the chord.
    if (block.hasR && found.radius < 0.0) centre = ge::Point2d(start.x + end.x - centre.x, start.y + end.y - centre.y);
    const double radius = std::fabs(found.radius);
    if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y)) return;
    const double z = position_.z;
    const double chord = std::hypot(end.x - start.x, end.y - start.y);
    if (chord < kNcFlatArcChord && found.radius > kNcFlatArcRadius) {
        const ge::Polyline3d straight({ge::Point3d(start.x, start.y, z), ge::Point3d(end.x, end.y, z)});
        path_->Add(&straight, VARIANT_FALSE);
        return;
    }
    const double s = AngleDegrees(centre.x, centre.y, start.x, start.y);
    const double e = AngleDegrees(centre.x, centre.y, end.x, end.y);
    const bool clockwise = modes.motion == kNcClockwise;
    // The sweep in the arc's own direction; a circle by I and J ends where it starts.
    double sweep = clockwise ? s - e : e - s;
    if (sweep < 0.0) sweep += 360.0;
    if (sweep == 0.0 && !block.hasR && start.isEqualTo(end)) sweep = 360.0;
    // Kept counter-clockwise: a clockwise arc runs from its end angle to its start angle.
    const double from = (clockwise ? e : s) / 180.0 * std::numbers::pi;
    const double to = from + sweep / 180.0 * std::numbers::pi;
    ge::CircArc3d arc;
    if (!arc.set(ge::Point3d(centre.x, centre.y, z), ge::Vector3d(0.0, 0.0, 1.0), ge::Vector3d(1.0, 0.0, 0.0), radius,
                 from, to))
        return;
    path_->Add(&arc, clockwise ? VARIANT_TRUE : VARIANT_FALSE);
}

void NcImporterB::ProcessBlock(const NcBlock& block, GeoEntityList& items) {
    // The feed is this reader's own: a block whose F word is unreadable would be cut at a feed the
    // program never gave, so it moves nothing here.
    if (!block.MovesAxis() || !block.readable || !block.feedReadable) return;
    const NcPoint target = NcTarget(position_, block, modes.coordinates);
    switch (modes.motion) {
    case kNcRapid:
        if (previousMotion == kNcNoMotion) {
            AppendPoint(target.x, target.y, kNcUnknownHeight);
        } else if (previousMotion == kNcRapid) {
            if (block.MovesInPlane() && !block.hasZ) FinishEntity(items);
            AppendPoint(target.x, target.y, target.z);
        } else {
            FinishEntity(items);
            AppendPoint(target.x, target.y, previousHeight_);
            AppendPoint(target.x, target.y, target.z);
        }
        break;
    case kNcFeed:
        if (previousMotion == kNcFeed && !NcFeedChanged(modes.feed, previousFeed, kNcFeedChange)) {
            AppendPoint(target.x, target.y, target.z);
            break;
        }
        if (previousMotion == kNcRapid || previousMotion == kNcFeed ||
            NcFeedChanged(modes.feed, previousFeed, kNcFeedChange))
            FinishEntity(items);
        AppendPoint(position_.x, position_.y, previousHeight_);
        AppendPoint(target.x, target.y, target.z);
        break;
    case kNcClockwise:
    case kNcCounterClockwise: {
        if (NcFeedChanged(modes.feed, previousFeed, kNcArcFeedChange) || previousMotion == kNcRapid ||
            previousMotion == kNcFeed)
            FinishEntity(items);
        AppendArc(target, block);
        LONG count = 0;
        if (path_ && SUCCEEDED(path_->GetCount(&count)) && count > 0) HandOver(modes.feed, items);
        break;
    }
    default:
        break;
    }
    position_ = target;
    previousFeed = modes.feed;
    previousHeight_ = target.z;
    previousMotion = modes.motion;
}

int NcImporterB::ReadItems(int, GeoEntityList& items) {
    ReadingProgress progress(kNcLoadingText);
    NcProgramReader reader(modes);
    if (!reader.Open(filePath)) return 0;
    if (!path_ && !BeginEntity()) return 0;
    NcBlock block;
    while (reader.Next(block)) {
        ProcessBlock(block, items);
        if (reader.blocks % kNcPumpBlocks == 0 && progress.Pump()) break;
    }
    FinishEntity(items);
    if (const int64_t refused = reader.unreadableBlocks + reader.unreadableFeedBlocks; refused > 0)
        ReportOnce(kNcNumberFaultText, std::to_string(refused));
    if (reader.blocks == 0) {
        ReportOnce(kNcNoBlockText);
        return 0;
    }
    return progress.Cancelled() ? 0 : 1;
}

int NcImporterB::ReadInfo(ImportData* summary) {
    if (!summary) return 0;
    GeoEntityList read;
    const int result = ReadItems(0, read);
    if (result) {
        SummariseReadItems(read, *summary);
        summary->itemCount = 1;
        summary->fileLength = 1;
    }
    FreeGeoEntityList(read);
    return result;
}

int NcImporterB::Import(ImportData* summary, GeoEntityList& items) {
    if (!summary || !ReadItems(0, items)) return 0;
    const int32_t length = FileLengthOf(filePath);
    if (length < 0) return 0;
    SummariseItems(items, length, *summary);
    // The colour 0 comes first whether or not an item has it.
    std::erase(summary->colours, 0);
    summary->colours.insert(summary->colours.begin(), 0);
    return 1;
}

}  // namespace kestrix
