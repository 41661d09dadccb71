#pragma once
// The offset command: new curves parallel to the selected curves at a typed distance, on the
// outer side, the inner side, both (with the two offsets of an open curve optionally joined at
// their ends), or outer or inner chosen per closed curve by nesting. The sources stay; the
// offsets go onto the 20th layer (the last one when there are fewer), replace the selection, and
// are recorded as one creation, also when the run stops half way (a cancel or a failure).
//
// A crossing curve in the selection asks first whether to go on (string 157). Points, texts,
// pictures and curves that give no offset are passed over.
#include "commands/base/CommandObject.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/edit/curves/OffsetOptionsDlg.h"
#include "platform/ge/Curve2d.h"

namespace kestrix {

class CreationStep;
class ProgressWindow;

// Whether the candidate lies inside the outer curve: its box strictly inside the outer's box, and
// its first sample inside the polygon of the outer's samples (max(5 x length, 5) of each, at most
// 2000, evenly spaced in parameter). A candidate without samples counts as inside.
bool IsCurveInsideCurve(const ge::Curve2d& outer, const ge::Curve2d& candidate);

class BufferCmd final : public CommandObject<CLSID_BufferCmd, IBufferCmd, ICommand> {
public:
    // The outer and the inner list of the candidates for the side.
    struct Classified {
        IdList outer, inner;
    };
    Classified ClassifyCurves(const IdList& ids, int16_t side);

    // Offsets the selected curves as OK of the dialog does.
    void Run(const OffsetRequest& request);

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;

private:
    struct OffsetPair;
    // False when a crossing curve was found and the operator chose not to go on, or cancelled.
    bool AcceptCrossings(ProgressWindow& progress, int& counter);
    IdList Candidates();
    // The offsets of one source as new entities on the layer.
    std::vector<std::pair<LONG, com::ComPtr<IUxGePolyline2d>>> OffsetSource(LONG id, double distance,
                                                                            int16_t cornerType, IUxLayer* layer,
                                                                            CreationStep& step);
    void JoinEnds(const std::vector<OffsetPair>& pairs, IUxLayer* layer, CreationStep& step);
    LONG AddOffsetEntity(IUxGeEntity2d* geometry, IUxLayer* layer, CreationStep& step);
};

}  // namespace kestrix
