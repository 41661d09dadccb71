#pragma once
// The extend command: lengthens the one selected straight line (a segment or a two-point polyline)
// by a typed length at its start, at its end, or at both ends by half each. The entity is scaled
// about the end that stays (or the midpoint) with separate factors along x and y; a factor whose
// extent is under 0.001 stays 1, so a line parallel to an axis keeps its extent across it.
//
// One undo gives back the entity's stored record exactly: the change is recorded as a geometry
// change with a copy taken before it. A zero-length line and a line on a locked layer leave the
// command disabled.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "platform/ge/Point2d.h"

namespace kestrix {

// The point moved away from the other one by `length` along the line s-q: mode 0 moves s away
// from q, mode 1 moves q away from s; any other mode gives (0, 0). s and q must differ.
ge::Point2d ExtendPoint(ge::Point2d s, ge::Point2d q, double length, int32_t mode);

class ExtendLineCmd final : public CommandObject<CLSID_ExtendLineCmd, IExtendLineCmd, ICommand> {
protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
