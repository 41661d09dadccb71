#pragma once
// The one-shot commands that turn selected objects into plain curves, which the laser side cuts or
// engraves without knowing about text or arcs: ConvertText2CurveCmd replaces each selected text by
// curve entities holding its outlines, Convert2CurveCmd does that too and also replaces the
// circular and elliptical arcs of selected geometry by Bezier chains. A run is one undo step; a run
// that converts nothing records nothing.
//
// Locked layers: Enabled stops at the first selected object on a locked layer, and OnClick passes
// over every object on a locked layer, whichever path reaches it. A text whose outline gives no
// curves (its font is missing) stays a text rather than vanishing without a replacement.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

// The geometry with its arcs as Bezier chains: a circular or elliptical arc gives its chain, a
// composite with an arc member a new composite whose arc members are chains (the given composite
// stays as it is). Null for a composite without arcs and for every other kind.
com::ComPtr<IUxGeCurve2d> ConvertArcsToBeziers(IUxGeEntity2d* geometry);

class ConvertText2CurveCmd final : public CommandObject<CLSID_ConvertText2CurveCmd, IConvertText2CurveCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

class Convert2CurveCmd final : public CommandObject<CLSID_Convert2CurveCmd, IConvert2CurveCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
