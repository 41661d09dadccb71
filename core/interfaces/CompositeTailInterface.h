#pragma once
// Normalising only the end of a composite curve that grows one piece at a time, for the joining
// commands that append thousands of pieces and would otherwise walk every piece after each.
// Reached with QueryInterface and not part of the type library: whatever does not answer is
// asked for Normalize.
#include "core/interfaces/GeometryInterfaces.h"

struct IUxGeCompositeTail : IUnknown {
    COM_INTERFACE(IUxGeCompositeTail, IUnknown, 0xC39EA4B5, 0xA006, 0x4AF2, 0x84, 0xED, 0x0A, 0x81, 0xC1, 0x47, 0x00,
                  0x9D);
    // What Normalize does, for a caller that knows that the pieces before index `from` are as the
    // last Normalize or NormalizeFrom of this composite left them: those pieces are not looked at
    // again unless the first two pieces are turned round.
    virtual HRESULT NormalizeFrom(LONG from) = 0;

protected:
    ~IUxGeCompositeTail() = default;
};
