/*
 * Joins separate curves into chains wherever their end points lie within a tolerance. Candidates
 * are filtered to curves on one layer; each one still unused then seeds a chain, which grows at
 * both ends until no other candidate is near enough. The used flags in the shared candidate list
 * keep a curve from entering two chains. A curve without neighbours becomes a chain of one.
 */
#include "commands/formats/CurveChaining.h"

#include "app/shell/progress/ProgressText.h"
#include "commands/base/CoreGeometryAccess.h"
#include "commands/base/KestrixModule.h"
#include "commands/base/MachineEngraveInterface.h"
#include "commands/formats/ImportModel.h"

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
        // The layer comes from the first entity that passes the tests above, not from the first
        // id.
        if (candidates.empty())
            chainLayer = layer;
        else if (layer.Get() != chainLayer.Get())
            continue;
        candidates.push_back({id, StartOf(curve.Get()), EndOf(curve.Get())});
    }
    return candidates;
}

// Holds the two free ends of the chain being grown. Grow sets them anew, so one builder serves
// every seed. The candidate list must not be resized meanwhile, as it is held by reference.
class ChainBuilder {
public:
    ChainBuilder(std::vector<Candidate>& candidates, double tolerance) : candidates_(candidates), tolerance_(tolerance) {}

    Chain Grow(Candidate& seed) {
        // Marked first, or a closed curve would attach to itself.
        seed.used = true;
        start_ = seed.start;
        end_ = seed.end;
        Chain chain{{seed.id, 0}};
        // Each round scans from the first candidate again, because a new free end may meet one
        // passed over before.
        while (AttachOne(chain)) {
        }
        return chain;
    }

private:
    // Attaches the first unused candidate that meets an end of the chain; false when none does.
    bool AttachOne(Chain& chain) {
        for (Candidate& candidate : candidates_) {
            if (candidate.used) continue;
            int chosen = 1;
            double distance = start_.distanceTo(candidate.start);
            // On equal distances, joining at the chain's start wins over its end. Example: a chain
            // from x 0 to 10 and a candidate from 10 to 20 give distances 10, 20, 0 and 10, so
            // case 3 appends it.
            if (const double d2 = start_.distanceTo(candidate.end); d2 <= distance) chosen = 2, distance = d2;
            if (const double d3 = end_.distanceTo(candidate.start); d3 < distance) chosen = 3, distance = d3;
            if (const double d4 = end_.distanceTo(candidate.end); d4 < distance) chosen = 4, distance = d4;
            // The first candidate within tolerance is taken, even if a later one is nearer. A gap
            // equal to the tolerance does not join, so tolerance 0 joins nothing.
            if (!(distance < tolerance_)) continue;
            Attach(chain, candidate, chosen);
            return true;
        }
        return false;
    }

    // The second value of a link is 1 when the curve runs backwards in the chain. In case 1 both
    // starts meet, so the candidate goes in front reversed and its end becomes the new free start.
    void Attach(Chain& chain, Candidate& candidate, int chosen) {
        switch (chosen) {
            case 1: chain.insert(chain.begin(), {candidate.id, 1}), start_ = candidate.end; break;
            case 2: chain.insert(chain.begin(), {candidate.id, 0}), start_ = candidate.start; break;
            case 3: chain.push_back({candidate.id, 0}), end_ = candidate.end; break;
            default: chain.push_back({candidate.id, 1}), end_ = candidate.start; break;
        }
        candidate.used = true;
    }

    std::vector<Candidate>& candidates_;
    double tolerance_;
    ge::Point2d start_;
    ge::Point2d end_;
};

}  // namespace

// Chains are appended to the result, which is not cleared; after a cancel it keeps those finished
// so far.
std::vector<Chain>& ChainCurvesByEndPoints(std::vector<Chain>& result, IZvApplication* app, const IdList& ids,
                                           double tolerance, shell::CProcessingDlg* progress) {
    const std::string message = LibraryString(kChainingProgressText);
    std::vector<Candidate> candidates = CollectCandidates(app, ids);
    ChainBuilder builder(candidates, tolerance);
    int32_t counter = 0;
    for (Candidate& seed : candidates) {
        if (seed.used) continue;
        // Counts chains, not curves.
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
