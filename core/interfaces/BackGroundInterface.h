#pragma once
// The picture of the machine's work table behind the drawing: outline or axes, a millimetre grid
// and millimetre labels with their unit, or a grid and cross-hair around a table whose origin is
// its centre; and the laser-position marker. Map coordinates are millimetres.
#include "core/interfaces/DisplayInterfaces.h"

struct IBackGround : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IBackGround);
    virtual HRESULT get_BackWidth(LONG* pVal) = 0;
    virtual HRESULT put_BackWidth(LONG newVal) = 0;
    virtual HRESULT get_BackHeight(LONG* pVal) = 0;
    virtual HRESULT put_BackHeight(LONG newVal) = 0;
    // Grid spacing; a spacing of 0 or below draws no grid lines and no labels along that axis.
    virtual HRESULT get_GridWidth(LONG* pVal) = 0;
    virtual HRESULT put_GridWidth(LONG newVal) = 0;
    virtual HRESULT get_GridHeight(LONG* pVal) = 0;
    virtual HRESULT put_GridHeight(LONG newVal) = 0;
    // The table's left-bottom corner, or its centre in centre-coordinate mode.
    virtual HRESULT SetOrignPosition(double X, double Y) = 0;
    // E_INVALIDARG for a null pointer.
    virtual HRESULT GetOrignPosition(double* X, double* Y) = 0;
    virtual HRESULT Draw(IDisplay* pDisplay) = 0;
    // Moves the laser marker on the display's window: erases it at the old place and draws it at
    // the new one with the inverting pen, without a redraw.
    virtual HRESULT SetLaserPosition(IDisplay* pScrDsp, double X, double Y) = 0;
    virtual HRESULT get_BackGroundColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_BackGroundColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_TableBoxColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_TableBoxColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_TableGridColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_TableGridColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_TextColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_TextColor(OLE_COLOR newVal) = 0;
    virtual HRESULT get_DrawGrid(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DrawGrid(VARIANT_BOOL newVal) = 0;
    // The grid symbol itself; its LineType is the grid's pen style.
    virtual HRESULT get_GridSymbol(IUxSymbol** pVal) = 0;
    virtual HRESULT get_IsCenterCoordinate(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsCenterCoordinate(VARIANT_BOOL newVal) = 0;
    // Outline pen width in pixels.
    virtual HRESULT get_TableBoxLineWidth(LONG* pVal) = 0;
    virtual HRESULT put_TableBoxLineWidth(LONG newVal) = 0;
    virtual HRESULT get_CenterLineColor(LONG* pVal) = 0;
    virtual HRESULT put_CenterLineColor(LONG newVal) = 0;
    // Centre-coordinate mode with a one-pixel outline and a dotted grid.
    virtual HRESULT SetCenterCoordinateMode() = 0;
    virtual HRESULT get_DrawLaserPoint(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DrawLaserPoint(VARIANT_BOOL newVal) = 0;
    // Outline or axes (normal mode).
    virtual HRESULT get_DrawFrameGrid(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DrawFrameGrid(VARIANT_BOOL newVal) = 0;
    // Scale labels (normal mode).
    virtual HRESULT get_DrawText(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DrawText(VARIANT_BOOL newVal) = 0;
    // 0 outline, 1 axes from the origin, 2 axes from the far corner; other values draw neither.
    virtual HRESULT get_FrameType(SHORT* pVal) = 0;
    virtual HRESULT put_FrameType(SHORT newVal) = 0;
    // Stored and handed out; the drawing does not use it.
    virtual HRESULT get_TextSize(double* pVal) = 0;
    virtual HRESULT put_TextSize(double newVal) = 0;
    virtual HRESULT GetLaserSymbol(IUxSymbol** pRet) = 0;

protected:
    ~IBackGround() = default;
};
