// The STYLE table, block definitions and inserts of DxfImporter. Inserts are expanded level by
// level: a nested insert's curves are placed in its block's coordinates, then carried on with the
// members of that block, so a block defined after its user still brings everything it holds.
// Before anything is made, the expansion is measured: a block that inserts itself, nesting deeper
// than kMaxBlockDepth or more than kMaxExpandedCurves curves refuse the read.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "commands/formats/dxf/DxfImporter.h"
#include "commands/formats/dxf/DxfInsertTransforms.h"
#include "commands/formats/io/RecordFields.h"
#include "platform/base/Angles.h"
#include "platform/ge/BoundBlock2d.h"
#include "platform/ge/LineSeg2d.h"

namespace kestrix {

namespace {

using platform::kRadiansPerDegree;
// Below this (degrees) only line segments are turned.
constexpr double kSmallestRotation = 0.0001;

using CurveList = std::vector<std::unique_ptr<ge::Curve2d>>;

// The blocks by name (compared with case), each name with every block that bears it.
using BlockIndex = std::unordered_map<std::string_view, std::vector<const DxfBlock*>>;

struct Measure {
    int64_t curves = 0;
    int depth = 0;  // levels of nested inserts below the block
};

class ExpansionGauge {
public:
    explicit ExpansionGauge(const BlockIndex& index) : index_(index) {}

    // The curves one insert of the block makes; DxfRefusal for a cycle or nesting too deep.
    Measure Of(std::string_view name, int level) {
        if (level > kMaxBlockDepth) throw DxfRefusal{kBlockDepthText, std::string(name)};
        const auto found = index_.find(name);
        if (found == index_.end()) return {};
        auto [at, fresh] = state_.try_emplace(name);
        if (!fresh) {
            if (!at->second.done) throw DxfRefusal{kBlockCycleText, std::string(name)};
            if (level + at->second.measure.depth > kMaxBlockDepth) throw DxfRefusal{kBlockDepthText, std::string(name)};
            return at->second.measure;
        }
        Measure measure;
        for (const DxfBlock* block : found->second) {
            measure.curves = Capped(measure.curves + static_cast<int64_t>(block->curves.size()));
            for (const DxfInsert& insert : block->inserts) {
                const Measure inner = Of(insert.blockName, level + 1);
                measure.curves = Capped(measure.curves + inner.curves);
                measure.depth = std::max(measure.depth, inner.depth + 1);
            }
        }
        // The map may have grown under the recursion: look the entry up again.
        State& state = state_[name];
        state.measure = measure;
        state.done = true;
        return measure;
    }

    static int64_t Capped(int64_t count) { return std::min(count, kMaxExpandedCurves + 1); }

private:
    struct State {
        Measure measure;
        bool done = false;
    };
    const BlockIndex& index_;
    std::unordered_map<std::string_view, State> state_;
};

// Carries one curve of the block to the insert: place, rotate, scale about the insertion point,
// then mirror on the Y axis for an insert seen from below. Null when a step refuses the curve.
std::unique_ptr<ge::Curve2d> PlaceMember(const ge::Curve2d& curve, const DxfBlock& block, const DxfInsert& insert) {
    const ge::Point2d at(insert.x, insert.y);
    const InsertMirror mirror{insert.scaleX < 0.0, insert.scaleY < 0.0};
    std::unique_ptr<ge::Curve2d> placed = PlaceCurve(&curve, ge::Point2d(block.baseX, block.baseY), at, mirror);
    if (!placed) return nullptr;
    if (placed->type() == ge::EntityId::kLineSeg2d || std::fabs(insert.rotation) > kSmallestRotation) {
        placed = RotateCurve(placed.get(), insert.rotation * kRadiansPerDegree, at);
        if (!placed) return nullptr;
    }
    if (!placed->scaleBy(std::fabs(insert.scaleX), at)) return nullptr;
    if (insert.extrusionSign == -1) placed = MirrorCurveOnYAxis(placed.get());
    return placed;
}

// The curves of one block at the insert, nested inserts first resolved in the block's own
// coordinates.
void PlaceBlock(const BlockIndex& index, const DxfBlock& block, const DxfInsert& insert, CurveList& out,
                int32_t& unequalScales) {
    if (std::fabs(insert.scaleX) != std::fabs(insert.scaleY)) ++unequalScales;
    for (const auto& curve : block.curves) {
        if (auto placed = PlaceMember(*curve, block, insert)) out.push_back(std::move(placed));
    }
    for (const DxfInsert& nested : block.inserts) {
        const auto found = index.find(nested.blockName);
        if (found == index.end()) continue;
        for (const DxfBlock* inner : found->second) {
            CurveList innerCurves;
            PlaceBlock(index, *inner, nested, innerCurves, unequalScales);
            for (const auto& curve : innerCurves) {
                if (auto placed = PlaceMember(*curve, block, insert)) out.push_back(std::move(placed));
            }
        }
    }
}

}  // namespace

bool DxfImporter::WithinDrawing(const ge::Point2d& point) const {
    return WithinLargestCoordinate(point.x, unitScale) && WithinLargestCoordinate(point.y, unitScale);
}

void DxfImporter::ReadStyleEntry(DxfRecord entry) {
    DxfTextStyle style;
    for (const DxfPair& pair : entry.subspan(1)) {
        switch (pair.code) {
        case 2:
            style.name = pair.value;
            break;
        case 3:
            style.fontFile = pair.value;
            break;
        case 40:
            style.fixedHeight = DxfNumber(pair);
            break;
        case 41:
            style.widthFactor = DxfNumber(pair);
            break;
        case 50:
            style.obliqueAngle = DxfNumber(pair);
            break;
        case 42:
            style.lastHeight = DxfNumber(pair);
            break;
        case 70:
            style.flags = DxfInteger(pair);
            break;
        case 71:
            style.generationFlags = DxfInteger(pair);
            break;
        case 4:
            style.bigFontFile = pair.value;
            styles.push_back(std::move(style));
            return;
        default:
            break;
        }
    }
}

bool DxfImporter::ReadInsertEntity(DxfRecord entity, int32_t filter, DxfInsert& insert) {
    const NumberFields fields = {{10, &insert.x},
                                 {20, &insert.y},
                                 {30, &insert.z, kAnyNumber},
                                 {41, &insert.scaleX},
                                 {42, &insert.scaleY},
                                 {43, &insert.scaleZ, kAnyNumber},
                                 {50, &insert.rotation, kAnyNumber}};
    // Of the style groups only the layer: an INSERT's group 62 is not read.
    EntityStyle style;
    for (const DxfPair& pair : entity.subspan(1)) {
        if (ReadNumberGroup(pair, fields)) continue;
        switch (pair.code) {
        case 8:
            style.layer = pair.value;
            break;
        case 2:
            insert.blockName = pair.value;
            break;
        // Any Z below 0 looks from below, not only exactly -1.
        case 230:
            insert.extrusionSign = DxfNumber(pair) < 0.0 ? -1 : 1;
            break;
        default:
            break;
        }
    }
    if (!AcceptStyle(style, filter)) return false;
    insert.colour = style.colour;
    return true;
}

void DxfImporter::ReadBlock(DxfRecord header, DxfPairReader& reader) {
    auto block = std::make_unique<DxfBlock>();
    std::string layer;
    for (const DxfPair& pair : header.subspan(1)) {
        switch (pair.code) {
        case 2:
            block->name = pair.value;
            break;
        case 8:
            layer = pair.value;
            break;
        case 10:
            block->baseX = Coordinate(pair);
            break;
        case 20:
            block->baseY = Coordinate(pair);
            break;
        case 30:
            block->baseZ = DxfNumber(pair);
            break;
        default:
            break;
        }
    }
    // Model space, paper space, dimensions and hatches: their content is read elsewhere or never.
    const bool keep = !block->name.empty() && block->name.front() != '*';
    std::vector<DxfPair> member;
    for (std::string_view next = reader.NextName(); !next.empty() && next != "ENDBLK" && next != "ENDSEC";
         next = reader.NextName()) {
        reader.NextRecord(member);
        if (next == "POLYLINE") GatherPolyline(reader, member);
        if (!keep) continue;
        if (next == "INSERT") {
            DxfInsert insert;
            if (ReadInsertEntity(member, -1, insert)) block->inserts.push_back(std::move(insert));
        } else if (next == "TEXT") {
            int32_t colour = 0;
            ReadTextEntity(member, -1, block->curves, colour);
        } else if (next == "MTEXT" && rules == ReaderRules::Program) {
            int32_t colour = 0;
            ReadMText(member, -1, block->curves, colour);
        } else if (next == "MTEXT") {
            ++blockNotes_.mtexts;
        } else if (next == "MLINE") {
            ++blockNotes_.mlines;
        } else if (next == "HATCH") {
            ++blockNotes_.hatches;
        } else if (next != "POINT") {
            EntityResult result;
            if (ReadCurveEntity(member, -1, result) && result.curve) block->curves.push_back(std::move(result.curve));
            blockNotes_.Count(result.leftOut);
        }
    }
    if (!keep) return;
    block->colour = 0;
    for (const DxfLayerEntry& entry : layers) {
        if (entry.name == layer) {
            block->colour = entry.colour;
            break;
        }
    }
    blocks.push_back(std::move(block));
}

void DxfImporter::ExpandInserts(const std::vector<DxfInsert>& inserts, GeoEntityList& items, ReadNotes& notes) const {
    if (inserts.empty()) return;
    BlockIndex index;
    for (const auto& block : blocks) index[block->name].push_back(block.get());
    ExpansionGauge gauge(index);
    int64_t total = 0;
    for (const DxfInsert& insert : inserts) {
        total = ExpansionGauge::Capped(total + gauge.Of(insert.blockName, 1).curves);
        if (total > kMaxExpandedCurves) throw DxfRefusal{kBlockSizeText, insert.blockName};
    }
    for (const DxfInsert& insert : inserts) {
        const auto found = index.find(insert.blockName);
        if (found == index.end()) continue;
        for (const DxfBlock* block : found->second) {
            CurveList curves;
            PlaceBlock(index, *block, insert, curves, notes.unequalScales);
            for (auto& curve : curves) {
                // Scales multiply through the levels: a drawing may place its members anywhere.
                const ge::BoundBlock2d box = curve->orthoBoundBlock();
                if (!WithinDrawing(box.minPoint()) || !WithinDrawing(box.maxPoint()))
                    throw DxfRefusal{kInvalidFileText, "(block " + block->name + ")"};
                AppendCurveItem(std::move(curve), block->colour, items);
            }
        }
    }
}

}  // namespace kestrix
