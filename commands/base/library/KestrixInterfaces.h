#pragma once
// The own dual interfaces of the command library's classes (type library KESTRIXLib), through which
// the main program sets a command up beyond ICommand and ITool. A class's interface is declared here
// when the class is built.
#include "commands/base/library/KestrixIdentifiers.h"
#include "core/interfaces/DeviceHandles.h"
#include "platform/com/Interfaces.h"

// The line and polyline tool. SetIsSimpleLine switches between finishing a line at its second
// point (TRUE) and collecting points until the operator finishes (FALSE).
struct INewCreateLineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewCreateLineCmd);
    virtual HRESULT SetIsSimpleLine(VARIANT_BOOL bIsSimpleLine) = 0;
    // The rubber band's colour (0x00BBGGRR) for the next line started.
    virtual HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_FeedbackLineColor(OLE_COLOR newVal) = 0;

protected:
    ~INewCreateLineCmd() = default;
};

// The Bezier curve tool, the ellipse tool and the rectangle tool: the colour of their rubber bands.
struct INewBezierCurveCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewBezierCurveCmd);
    virtual HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_FeedbackLineColor(OLE_COLOR newVal) = 0;

protected:
    ~INewBezierCurveCmd() = default;
};

struct INewEllipseCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewEllipseCmd);
    virtual HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_FeedbackLineColor(OLE_COLOR newVal) = 0;

protected:
    ~INewEllipseCmd() = default;
};

struct INewEnvelopeCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewEnvelopeCmd);
    virtual HRESULT get_FeedbackLineColor(OLE_COLOR* pVal) = 0;
    virtual HRESULT put_FeedbackLineColor(OLE_COLOR newVal) = 0;

protected:
    ~INewEnvelopeCmd() = default;
};

// The marker tool: a full view refresh after each marker, and the layer that receives them (null,
// or an object that is no layer, for the map's current layer).
struct INewMarkerCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_INewMarkerCmd);
    virtual HRESULT RefreshAll(VARIANT_BOOL bRefreshAll) = 0;
    virtual HRESULT SetLayer(IUnknown* pLayer) = 0;

protected:
    ~INewMarkerCmd() = default;
};

// The three-point arc tool has no methods of its own.
struct ICreate3PointArcCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreate3PointArcCmd);

protected:
    ~ICreate3PointArcCmd() = default;
};

// The laser-origin tool; RemoveEvent leaves the map's events, as Exit does.
struct IMoveLaserOrgPositionCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMoveLaserOrgPositionCmd);
    virtual HRESULT RemoveEvent() = 0;

protected:
    ~IMoveLaserOrgPositionCmd() = default;
};

// The click-only laser-origin tool.
struct ISimpleMoveLaserOrgPositionCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISimpleMoveLaserOrgPositionCmd);

protected:
    ~ISimpleMoveLaserOrgPositionCmd() = default;
};

// The data reference position tool. Its type library lists no method; RemoveEvent follows the
// dispatch methods all the same, as on the laser-origin tool.
struct ISetDataReferencePositionCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISetDataReferencePositionCmd);
    virtual HRESULT RemoveEvent() = 0;

protected:
    ~ISetDataReferencePositionCmd() = default;
};

// The view commands and the undo commands have no methods of their own.
#define KESTRIX_PLAIN_INTERFACE(name)            \
    struct name : IDispatch {                    \
        COM_INTERFACE_ID(IDispatch, IID_##name); \
                                                 \
    protected:                                   \
        ~name() = default;                       \
    }
KESTRIX_PLAIN_INTERFACE(IZoomInCmd);
KESTRIX_PLAIN_INTERFACE(IMovePanCmd);
KESTRIX_PLAIN_INTERFACE(IZoomOutScaleCmd);
KESTRIX_PLAIN_INTERFACE(IZoomWholeCmd);
KESTRIX_PLAIN_INTERFACE(IZoomWholeTableCmd);
KESTRIX_PLAIN_INTERFACE(IUndoCmd);
KESTRIX_PLAIN_INTERFACE(IRedoCmd);
KESTRIX_PLAIN_INTERFACE(IRefreshViewCmd);
KESTRIX_PLAIN_INTERFACE(IMoveTableCmd);
// The transform commands.
KESTRIX_PLAIN_INTERFACE(IMoveDataByNodeCmd);
KESTRIX_PLAIN_INTERFACE(IMoveObjectCmd);
KESTRIX_PLAIN_INTERFACE(IMirrorElementHCmd);
KESTRIX_PLAIN_INTERFACE(IMirrorElementVCmd);
KESTRIX_PLAIN_INTERFACE(ISimpleRotationCmd);
KESTRIX_PLAIN_INTERFACE(IRotationElementCmd);
KESTRIX_PLAIN_INTERFACE(ISetSelectedElementSizeCmd);
KESTRIX_PLAIN_INTERFACE(IAdjustRelativePosCmd);
#undef KESTRIX_PLAIN_INTERFACE

// Bringing the data's centre onto the table's: TRUE moves the table instead of the data.
struct IMoveDataToTableCenterCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMoveDataToTableCenterCmd);
    virtual HRESULT get_IsMoveTable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsMoveTable(VARIANT_BOOL newVal) = 0;

protected:
    ~IMoveDataToTableCenterCmd() = default;
};

// The measure tool: 1 shows the read-out beside the cursor, 2 reports each measurement in a box.
struct IMeasureCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMeasureCmd);
    virtual HRESULT get_ShowMode(short* pVal) = 0;
    virtual HRESULT put_ShowMode(short newVal) = 0;

protected:
    ~IMeasureCmd() = default;
};

// The text tools, the convert-to-curve commands and the SHX outline service have no methods of
// their own.
struct ICreateTextCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreateTextCmd);

protected:
    ~ICreateTextCmd() = default;
};

struct IEditTextCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IEditTextCmd);

protected:
    ~IEditTextCmd() = default;
};

struct IConvertText2CurveCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IConvertText2CurveCmd);

protected:
    ~IConvertText2CurveCmd() = default;
};

struct IConvert2CurveCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IConvert2CurveCmd);

protected:
    ~IConvert2CurveCmd() = default;
};

// The attribute editor's default interface; it declares nothing of its own (the editor works
// through IUxAttribEdit).
struct IEditMap : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IEditMap);

protected:
    ~IEditMap() = default;
};

struct IShxExternObj : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IShxExternObj);

protected:
    ~IShxExternObj() = default;
};

// The selection tool: a full view refresh after every change instead of the changed area, the hit
// tolerance in pixels, the aspect ratio kept on corner drags, and whether a rubber box takes only
// the objects wholly inside it (1) or every object it touches (0; other values are ignored).
struct ISelectCommand : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISelectCommand);
    virtual HRESULT get_RefreshAll(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_RefreshAll(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_SnapTol(LONG* pVal) = 0;
    virtual HRESULT put_SnapTol(LONG newVal) = 0;
    virtual HRESULT get_bKeepScale(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bKeepScale(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_SelectMode(short* pVal) = 0;
    virtual HRESULT put_SelectMode(short newVal) = 0;

protected:
    ~ISelectCommand() = default;
};

// The select-without-move tool: the selection tool's properties but SelectMode, in another order.
// bKeepScale is kept only.
struct ISelectNoMoveCommand : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISelectNoMoveCommand);
    virtual HRESULT get_SnapTol(LONG* pVal) = 0;
    virtual HRESULT put_SnapTol(LONG newVal) = 0;
    virtual HRESULT get_RefreshAll(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_RefreshAll(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_bKeepScale(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bKeepScale(VARIANT_BOOL newVal) = 0;

protected:
    ~ISelectNoMoveCommand() = default;
};

// The import command: the formats its open dialog offers (UxFileFormat bits, then the library's
// own extra formats) and which preview dialog it opens (0 the plain preview, else the drill one).
struct IImportFileData : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IImportFileData);
    virtual HRESULT SetSupportFileFormat(LONG nFormats) = 0;
    virtual HRESULT SetSupportExternFileFormat(LONG nFormats) = 0;
    virtual HRESULT SetPreviewMode(LONG nMode) = 0;

protected:
    ~IImportFileData() = default;
};

// The preview command: a file-open dialog of the formats set, and the preview service behind it
// for hosts that paint a drawing file themselves. Draw takes a device context and a window as
// DeviceHandles.h passes them.
struct IPreViewCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IPreViewCmd);
    // UxFileFormat bits.
    virtual HRESULT SetSupportFileFormat(LONG nFileFormat) = 0;
    // The chosen or loaded file's name; empty when none has been chosen.
    virtual HRESULT GetPreviewFileName(BSTR* pName) = 0;
    virtual HRESULT SetDataFileName(BSTR strFileName) = 0;
    virtual HRESULT Draw(OLE_HANDLE nDC, OLE_HANDLE nWnd, LONG nLeft, LONG nRight, LONG nTop, LONG nBottom) = 0;

protected:
    ~IPreViewCmd() = default;
};

// The node editing tool has no methods of its own.
struct IEditCurveCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IEditCurveCmd);

protected:
    ~IEditCurveCmd() = default;
};

// Joining, splitting and checking curves: the combine command, the split tool and the data check
// have no methods of their own; the closure check takes the code of the layer it checks.
struct ICombineNearestLineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICombineNearestLineCmd);

protected:
    ~ICombineNearestLineCmd() = default;
};

struct ISplitCurveByPointCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISplitCurveByPointCmd);

protected:
    ~ISplitCurveByPointCmd() = default;
};

struct ICheckDataOverlapCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICheckDataOverlapCmd);

protected:
    ~ICheckDataOverlapCmd() = default;
};

struct ICheckDataCloseCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICheckDataCloseCmd);
    virtual HRESULT get_DataLayerCode(LONG* pVal) = 0;
    virtual HRESULT put_DataLayerCode(LONG newVal) = 0;

protected:
    ~ICheckDataCloseCmd() = default;
};

// The automatic lead-line command: no methods of its own.
struct ICalLeadInOutLineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICalLeadInOutLineCmd);

protected:
    ~ICalLeadInOutLineCmd() = default;
};

// The technics path editing tool: no methods of its own.
struct IModifyTechnicsPathCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IModifyTechnicsPathCmd);

protected:
    ~IModifyTechnicsPathCmd() = default;
};

// Offset, smoothing, extending and the halftone picture: no methods of their own.
struct IBufferCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IBufferCmd);

protected:
    ~IBufferCmd() = default;
};

struct ISmoothLineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ISmoothLineCmd);

protected:
    ~ISmoothLineCmd() = default;
};

struct IExtendLineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IExtendLineCmd);

protected:
    ~IExtendLineCmd() = default;
};

struct IDitherImageCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IDitherImageCmd);

protected:
    ~IDitherImageCmd() = default;
};

// Grouping and combining: only ungrouping has a setting of its own.
struct ICreateGroupCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreateGroupCmd);

protected:
    ~ICreateGroupCmd() = default;
};

// With UnGroupAll TRUE, ungrouping also dissolves the groups inside the group, at any depth.
struct IUnGroupCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUnGroupCmd);
    virtual HRESULT get_UnGroupAll(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_UnGroupAll(VARIANT_BOOL newVal) = 0;

protected:
    ~IUnGroupCmd() = default;
};

struct ICreateCombineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreateCombineCmd);

protected:
    ~ICreateCombineCmd() = default;
};

struct IUnCombineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUnCombineCmd);

protected:
    ~IUnCombineCmd() = default;
};

struct IUnGroupPolylineCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUnGroupPolylineCmd);

protected:
    ~IUnGroupPolylineCmd() = default;
};

// The layer, by code, to which the command moves the selection.
struct IChangeLayerCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IChangeLayerCmd);
    virtual HRESULT get_LayerCode(LONG* pVal) = 0;
    virtual HRESULT put_LayerCode(LONG newVal) = 0;

protected:
    ~IChangeLayerCmd() = default;
};

struct ILayerPropCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ILayerPropCmd);

protected:
    ~ILayerPropCmd() = default;
};

struct IClipBoardCopyCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IClipBoardCopyCmd);

protected:
    ~IClipBoardCopyCmd() = default;
};

struct IClipBoardCutCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IClipBoardCutCmd);

protected:
    ~IClipBoardCutCmd() = default;
};

struct IClipBoardPasteCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IClipBoardPasteCmd);

protected:
    ~IClipBoardPasteCmd() = default;
};

// Which edges or centres line up on the last selected object: 0 left, 1 right, 2 top, 3 bottom,
// 4 centres on one horizontal line, 5 on one vertical line, 6 both.
struct IElementAlignCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IElementAlignCmd);
    virtual HRESULT get_AlignMode(LONG* pVal) = 0;
    virtual HRESULT put_AlignMode(LONG newVal) = 0;

protected:
    ~IElementAlignCmd() = default;
};

struct IReverseColorCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IReverseColorCmd);

protected:
    ~IReverseColorCmd() = default;
};

struct IReverseMapDataCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IReverseMapDataCmd);

protected:
    ~IReverseMapDataCmd() = default;
};

// Layers kept out of the output order dialog's layer list, by layer code.
struct IElementOrderCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IElementOrderCmd);
    virtual HRESULT AddInvalidLayer(LONG layerCode) = 0;
    virtual HRESULT ClearInvalidLayer() = 0;

protected:
    ~IElementOrderCmd() = default;
};

struct IArrayCopyElementCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IArrayCopyElementCmd);

protected:
    ~IArrayCopyElementCmd() = default;
};

// The array output command: TRUE re-centres the array by moving the table, FALSE by moving the data.
struct IMapArrayCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IMapArrayCmd);
    virtual HRESULT get_IsMoveTable(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_IsMoveTable(VARIANT_BOOL newVal) = 0;

protected:
    ~IMapArrayCmd() = default;
};
