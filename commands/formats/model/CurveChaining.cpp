#include "commands/formats/model/CurveChaining.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/model/ImportModel.h"
#include "shell/progress/ProgressText.h"

namespace kestrix {

namespace {

struct Candidate {
    LONG id = 0;
    ge::Point2d start;
    ge::Point2d end;
    bool used = false;
};

bool IsChainable(IUxDbEntity* entity) {
    UXDBTYPE type = UxDbGeometryType;
    Call(entity, &IUxDbEntity::get_type, &type);
    if (type == UxDbGeometryType) return true;
    com::ComPtr<IUxDbMachineEngrave> engrave;
    return com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>(&engrave) == S_OK;
}

// The curve entities of the ids on the first one's layer, with their end points.
std::vector<Candidate> CollectCandidates(IZvApplication* app, const IdList& ids) {
    const auto shapes = ShapeTableOf(app);
    std::vector<Candidate> candidates;
    com::ComPtr<IUxLayer> chainLayer;
    for (LONG id : ids) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity || !IsChainable(entity.Get())) continue;
        const auto curve = CurveOf(entity.Get());
        if (!curve) continue;
        const auto layer = LayerOf(entity.Get());
        if (candidates.empty())
            chainLayer = layer;
        else if (layer.Get() != chainLayer.Get())
            continue;
        candidates.push_back({id, StartOf(curve.Get()), EndOf(curve.Get())});
    }
    return candidates;
}

// The candidates' end points in square cells, so that a chain end asks only the cells around it
// instead of every candidate. A cell is at least twice the tolerance wide: whatever lies strictly
// within the tolerance of a point is in the point's cell or a neighbouring one, also after the
// rounding of the distance and of the cell index.
class EndPointCells {
public:
    EndPointCells(const std::vector<Candidate>& candidates, double tolerance) {
        double largest = 0;
        for (const Candidate& candidate : candidates)
            for (const ge::Point2d& point : {candidate.start, candidate.end})
                if (point.isFinite()) largest = std::max({largest, std::abs(point.x), std::abs(point.y)});
        // The slack covers distances whose squares fall below the smallest double; the share of the
        // largest coordinate keeps cell numbers exact in a 64-bit integer.
        constexpr double kUnderflowSlack = 1e-161;
        constexpr double kCellsAcross = 0x1p40;
        cellSize_ = std::max(2 * (tolerance + kUnderflowSlack), largest / kCellsAcross);
        for (size_t index = 0; index < candidates.size(); ++index) {
            const Candidate& candidate = candidates[index];
            Insert(candidate.start, index);
            Insert(candidate.end, index);
        }
    }

    // The candidates with an end point in the cells around the point: one list per cell, each in
    // the candidates' order. Nothing for a point that is not finite, which is near nothing.
    template <typename Visit>
    void ForEachCellNear(const ge::Point2d& point, Visit&& visit) {
        if (!point.isFinite()) return;
        const Cell centre = CellOf(point);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                if (const auto found = cells_.find({centre.x + dx, centre.y + dy}); found != cells_.end())
                    visit(found->second);
    }

    // Takes a candidate that joined a chain out of the cells of its end points.
    void Remove(const Candidate& candidate, size_t index) {
        for (const ge::Point2d& point : {candidate.start, candidate.end}) {
            if (!point.isFinite()) continue;
            const auto found = cells_.find(CellOf(point));
            if (found == cells_.end()) continue;
            auto& members = found->second;
            members.erase(std::remove(members.begin(), members.end(), index), members.end());
        }
    }

private:
    struct Cell {
        int64_t x;
        int64_t y;
        friend bool operator==(const Cell&, const Cell&) = default;
    };
    struct CellHash {
        size_t operator()(const Cell& cell) const noexcept {
            return std::hash<int64_t>()(cell.x) ^ (std::hash<int64_t>()(cell.y) * 0x9e3779b97f4a7c15ULL);
        }
    };

    Cell CellOf(const ge::Point2d& point) const {
        return {static_cast<int64_t>(std::floor(point.x / cellSize_)),
                static_cast<int64_t>(std::floor(point.y / cellSize_))};
    }

    void Insert(const ge::Point2d& point, size_t index) {
        if (!point.isFinite()) return;
        auto& members = cells_[CellOf(point)];
        if (members.empty() || members.back() != index) members.push_back(index);
    }

    double cellSize_ = 1;
    std::unordered_map<Cell, std::vector<size_t>, CellHash> cells_;
};

class ChainBuilder {
public:
    ChainBuilder(std::vector<Candidate>& candidates, double tolerance)
        : candidates_(candidates), tolerance_(tolerance) {
        // Below a positive tolerance nothing joins, and there is nothing to look up.
        if (tolerance_ > 0) cells_.emplace(candidates_, tolerance_);
    }

    Chain Grow(Candidate& seed) {
        MarkUsed(seed);
        start_ = seed.start;
        end_ = seed.end;
        Chain chain{{seed.id, 0}};
        while (AttachOne(chain)) {}
        return chain;
    }

private:
    // Attaches the first unused candidate that meets an end of the chain; false when none does.
    bool AttachOne(Chain& chain) {
        if (!cells_) return false;
        // The first candidate that meets an end is the earliest of each cell's first one.
        size_t first = candidates_.size();
        int firstChosen = 0;
        const auto visit = [&](const std::vector<size_t>& members) {
            for (size_t index : members) {
                if (index >= first) return;
                if (const int chosen = ChosenEnd(candidates_[index])) {
                    first = index, firstChosen = chosen;
                    return;
                }
            }
        };
        cells_->ForEachCellNear(start_, visit);
        cells_->ForEachCellNear(end_, visit);
        if (first == candidates_.size()) return false;
        Attach(chain, candidates_[first], firstChosen);
        return true;
    }

    // Of the candidate's four end distances the start-to-start one is chosen first, start-to-end
    // replaces it when not larger, the end ones only when strictly smaller: 1 to 4 for the chosen
    // one when it is below the tolerance, else 0.
    int ChosenEnd(const Candidate& candidate) const {
        int chosen = 1;
        double distance = start_.distanceTo(candidate.start);
        if (const double d2 = start_.distanceTo(candidate.end); d2 <= distance) chosen = 2, distance = d2;
        if (const double d3 = end_.distanceTo(candidate.start); d3 < distance) chosen = 3, distance = d3;
        if (const double d4 = end_.distanceTo(candidate.end); d4 < distance) chosen = 4, distance = d4;
        return distance < tolerance_ ? chosen : 0;
    }

    void Attach(Chain& chain, Candidate& candidate, int chosen) {
        switch (chosen) {
        case 1:
            chain.insert(chain.begin(), {candidate.id, 1}), start_ = candidate.end;
            break;
        case 2:
            chain.insert(chain.begin(), {candidate.id, 0}), start_ = candidate.start;
            break;
        case 3:
            chain.push_back({candidate.id, 0}), end_ = candidate.end;
            break;
        default:
            chain.push_back({candidate.id, 1}), end_ = candidate.start;
            break;
        }
        MarkUsed(candidate);
    }

    void MarkUsed(Candidate& candidate) {
        candidate.used = true;
        if (cells_) cells_->Remove(candidate, static_cast<size_t>(&candidate - candidates_.data()));
    }

    std::vector<Candidate>& candidates_;
    double tolerance_;
    std::optional<EndPointCells> cells_;
    ge::Point2d start_;
    ge::Point2d end_;
};

}  // namespace

std::vector<Chain>& ChainCurvesByEndPoints(std::vector<Chain>& result, IZvApplication* app, const IdList& ids,
                                           double tolerance, shell::CProcessingDlg* progress) {
    const std::string message = LibraryString(kChainingProgressText);
    std::vector<Candidate> candidates = CollectCandidates(app, ids);
    ChainBuilder builder(candidates, tolerance);
    int32_t counter = 0;
    for (Candidate& seed : candidates) {
        if (seed.used) continue;
        ++counter;
        if (progress) {
            progress->m_text = shell::MakeProgressText(message, counter);
            progress->Pump();
            if (progress->m_cancel) return result;
        }
        result.push_back(builder.Grow(seed));
    }
    return result;
}

}  // namespace kestrix
