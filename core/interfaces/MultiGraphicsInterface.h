#pragma once
// The entity made of several geometries (curves or points) that are drawn, selected, transformed,
// copied and stored together.
#include "core/interfaces/EntityInterfaces.h"

struct IUxDbMultiGraphics : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbMultiGraphics);
    // Appends the geometry object itself, not a copy; null changes nothing.
    virtual HRESULT Add(IUxGeEntity2d* pGeo) = 0;
    // Removes the geometry at the index, keeping the order of the rest; outside the list nothing.
    virtual HRESULT Delete(LONG nIndex) = 0;
    virtual HRESULT GetCount(LONG* pVal) = 0;
    // The kept geometry itself, so that editing it changes the entity; null outside the list.
    virtual HRESULT get(LONG nIndex, IUxGeEntity2d** pRet) = 0;

protected:
    ~IUxDbMultiGraphics() = default;
};
