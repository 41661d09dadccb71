#pragma once
// The smooth command: smooths the selected polylines in place at one of three levels, each a
// segment length and a turning angle below which runs of segments are replaced by a smooth curve
// (long segments and sharp corners stay). Other curves, objects on locked layers and polylines
// that would keep fewer than two vertices are passed over. The run is one undo step.
#include "commands/base/CommandObject.h"
#include "commands/base/library/KestrixInterfaces.h"

namespace kestrix {

// The limits of a smoothing level: the segment length in millimetres and the turning angle in
// degrees handed to SmoothCurve. Levels other than 0 and 1 are the third.
struct SmoothingLimits {
    double maxLength;
    double cornerDegrees;
    friend bool operator==(const SmoothingLimits&, const SmoothingLimits&) = default;
};
SmoothingLimits SmoothingLimitsOf(int32_t level);

class SmoothLineCmd final : public CommandObject<CLSID_SmoothLineCmd, ISmoothLineCmd, ICommand> {
public:
    // Smooths the selected polylines with the level's limits, as OK of the dialog does.
    void Run(int32_t level);

protected:
    HRESULT OnClickBody() override;
    HRESULT EnabledBody(VARIANT_BOOL* pVal) override;
};

}  // namespace kestrix
