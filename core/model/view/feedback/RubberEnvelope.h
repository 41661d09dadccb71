#pragma once
#include <optional>

#include "core/base/UxModule.h"
#include "core/geometry/UxGeBound2d.h"
#include "core/model/view/feedback/RubberBand.h"

namespace ux {

// Takes a rectangle from the user in one blocking call: the band runs from where the cursor is
// when the track begins to the mouse, and ends at the button release.
class RubberEnvelope : public UxObject<IRubberEnvelope>, private RubberBand {
public:
    HRESULT FinalConstruct();

    // IRubberEnvelope
    HRESULT TrackNew(IDisplay* pDisplay, IUxSymbol* pSym, IUxGeBound2d** pRes) override;
    HRESULT GetRefSymbol(IUxSymbol** pVal) override;
    HRESULT get_ResizeContraints(UxResizeRectConstraints* pVal) override;
    HRESULT put_ResizeContraints(UxResizeRectConstraints newVal) override;

private:
    // RubberBand
    void OnLButtonDown(uint32_t flags, ClientPoint point) override;
    void OnLButtonUp(uint32_t flags, ClientPoint point) override;
    void OnLButtonDblClk(uint32_t, ClientPoint) override {}
    void OnMouseMove(uint32_t flags, ClientPoint point) override;
    void OnKeyDown(uint32_t key) override;
    void Cancel(bool eraseFromWindow) override;
    // The release ends the drag; the window gets it too.
    bool PassesFinalMessageOn() const override { return true; }

    // Ends the drag: the band leaves the window, and the box goes unless it is kept.
    void EndDrag(bool keepBox, bool eraseFromWindow);
    // The mouse's map point, made square to the start when the band keeps squares.
    ge::Point2d Constrained(ge::Point2d mouse) const;

    std::optional<Box> box_;
    bool tracking_ = false;
    ge::Point2d start_;
    UxResizeRectConstraints constraints_ = UxEnvelopeConstraintsNone;
};

}  // namespace ux
