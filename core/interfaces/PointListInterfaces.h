#pragma once
// A curve's control points handed out in one call, for the converters that read every point of
// thousands of curves (an imported drawing's text outlines): a point object made and released for
// each point was most of their work. Reached with QueryInterface and not part of the type
// library: whatever does not answer is read point by point.
#include <vector>

#include "platform/com/Interfaces.h"
#include "platform/ge/Point2d.h"

struct IUxGePointList : IUnknown {
    COM_INTERFACE(IUxGePointList, IUnknown, 0xAF1943B0, 0x1D6A, 0x4E72, 0xB3, 0xE2, 0x4F, 0x4C, 0xC5, 0xF4, 0x49, 0x77);
    // The points in order, as GetCount and GetPoint give them, into `points` (what it held is
    // replaced).
    virtual HRESULT CopyPoints(std::vector<ge::Point2d>& points) = 0;

protected:
    ~IUxGePointList() = default;
};
