#pragma once
// The combine command: joins the curves of each layer whose ends lie within a tolerance into single
// curves. The curves of the selection (or, without one, of every visible feature layer) are chained
// layer by layer; each chain that changes becomes one new entity holding the joined curve, selected,
// and the whole run is one undo step (the old entities out, the new ones in).
//
// Left as they are: objects on locked layers, and a chain of one curve that is neither reversed nor
// closed by the run, which keeps its entity with its colour, symbol and lead settings. Curves
// smaller than 1e-10 in both directions are dropped from a joined curve.
//
// A cancel in the progress window keeps and records the chains done so far; a failure part way puts
// the drawing back as it was and records nothing.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/formats/model/CurveChaining.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

class ProgressWindow;
class ReplacementStep;

// The index into the points (a closed outline whose last point repeats its first, without repeats)
// of the first corner that turns by more than 30 degrees; -1 when there is none. Vertex 0 is looked
// at first, with the last distinct point as its neighbour; vertex 1 is not looked at.
int FindFirstCorner(const std::vector<ge::Point2d>& points);

class CombineNearestLineCmd final
    : public CommandObject<CLSID_CombineNearestLineCmd, ICombineNearestLineCmd, ICommand> {
public:
    // Joins the curves with the tolerance, as OK of the dialog does.
    void Run(double tolerance);

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    // Layer codes with their candidate ids, in the order the codes were first met.
    using LayerGroups = std::vector<std::pair<LONG, IdList>>;
    LayerGroups CollectLayerGroups();
    // What a run reads once: the tolerance and the settings.
    struct JoinOptions {
        double tolerance;
        bool adjustStart;
        const CLSID* entityClass;
    };
    // Replaces the chain's entities by one entity holding the joined curve.
    void JoinChain(const Chain& chain, LONG layerCode, const JoinOptions& options, ReplacementStep& step);
    // Whether the chain would come out as it went in: one curve, not reversed, not closed by the run.
    bool LeavesChainAlone(const Chain& chain, double tolerance);
    void PlaceStartAtCorner(IUxDbEntity* entity, IUxGeCompositeCurve2d* joined);
};

}  // namespace kestrix
