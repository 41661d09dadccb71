#pragma once
#include <array>
#include <optional>
#include <vector>

#include "core/base/UxModule.h"
#include "core/model/view/feedback/RubberBand.h"

namespace ux {

// Takes a polyline from the user in one blocking call: it begins where the cursor is, each click
// adds a point, and a double click ends it; with SimpleLine, the button release ends a single
// segment.
class RubberLine : public UxObject<IRubberLine>, private RubberBand {
public:
    HRESULT FinalConstruct();

    // IRubberLine
    HRESULT TrackNew(IDisplay* pDisplay, IUxSymbol* pSym, IUxGePolyline2d** pRes) override;
    HRESULT get_SimpleLine(VARIANT_BOOL* pVal) override;
    HRESULT put_SimpleLine(VARIANT_BOOL newVal) override;
    HRESULT GetRefSymbol(IUxSymbol** pVal) override;

private:
    using Segment = std::array<ge::Point2d, 2>;

    // RubberBand
    void OnLButtonDown(uint32_t flags, ClientPoint point) override;
    void OnLButtonUp(uint32_t flags, ClientPoint point) override;
    void OnLButtonDblClk(uint32_t flags, ClientPoint point) override;
    void OnMouseMove(uint32_t flags, ClientPoint point) override;
    void OnKeyDown(uint32_t key) override;
    void Cancel(bool eraseFromWindow) override;

    // Takes the point into the line; the rubber segment drawn to it stays on screen as part of
    // the trail.
    void Commit(ClientPoint point);
    // Erases the rubber segment and draws it again from the last point to the position.
    void StretchTo(ClientPoint point);
    // Erases the trail and the rubber segment from the window.
    void EraseAll();
    void Finish(std::optional<std::vector<ge::Point2d>> result);

    std::vector<ge::Point2d> committed_;
    Segment rubber_{};
    bool rubberShown_ = false;
    // The segments on screen, drawn one at a time as the rubber segment was committed.
    std::vector<Segment> trail_;
    ClientPoint previousClick_;
    ClientPoint lastMouse_;
    std::optional<std::vector<ge::Point2d>> result_;
    VARIANT_BOOL simpleLine_ = VARIANT_FALSE;
};

}  // namespace ux
