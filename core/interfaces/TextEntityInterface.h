#pragma once
// The text entity's own interface: its list of character items and the settings that place them
// at an insertion point or along a base curve.
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/TextStyleInterfaces.h"

// Where the text sits against its anchor; kept for the commands, the layout does not read it.
enum UxEnvelopePosition : int32_t {
    UxLeftBottom = 6,
};

// Every change that moves glyphs marks the text for a new layout; Refresh lays it out at once and
// the drawing, bound, hit-test and conversion calls lay it out first when it is marked.
struct IUxDbText : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbText);
    // Kept for the commands; the layout does not read it.
    virtual HRESULT get_TextAngle(double* pVal) = 0;
    virtual HRESULT put_TextAngle(double newVal) = 0;
    // Characters are placed only while this is set.
    virtual HRESULT get_AlongTangent(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_AlongTangent(VARIANT_BOOL newVal) = 0;
    // Offset of the characters from a base curve along its normal, in drawing units.
    virtual HRESULT get_NormalShift(double* pVal) = 0;
    virtual HRESULT put_NormalShift(double newVal) = 0;
    // Appends the item itself, not a copy; null or an object that is no character item is ignored.
    virtual HRESULT Add(IUxCharItem* pItem) = 0;
    // An index outside the list is ignored.
    virtual HRESULT RemoveAt(LONG nIndex) = 0;
    // Before the item at nIndex; 0 or below inserts at the front, the count or above appends.
    virtual HRESULT InsertAt(LONG nIndex, IUxCharItem* pItem) = 0;
    virtual HRESULT GetItemCount(LONG* pVal) = 0;
    // The item itself; null for an index outside the list.
    virtual HRESULT GetAt(LONG nIndex, IUxCharItem** pResItem) = 0;
    virtual HRESULT RemoveAll() = 0;
    // A new set of copies of every glyph outline curve, in character order, placed as drawn.
    virtual HRESULT Convert2Curves(ISet** pSetCurves) = 0;
    // Lays the text out now and keeps the outlines and character boxes.
    virtual HRESULT Refresh() = 0;
    // The kept box of one character (the object itself), as of the last layout; null for an index
    // outside the last layout.
    virtual HRESULT GetItemBound(LONG nIndex, IUxGePolyline2d** pBound) = 0;
    // A new set of copies of one character's outline curves, placed as drawn; null for an index
    // outside the list.
    virtual HRESULT GetItemOutlines(LONG nIndex, ISet** pSet) = 0;
    virtual HRESULT get_Position(UxEnvelopePosition* pVal) = 0;
    virtual HRESULT put_Position(UxEnvelopePosition newVal) = 0;
    // Kept for the commands; the layout does not read it.
    virtual HRESULT get_bHorizonMode(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bHorizonMode(VARIANT_BOOL newVal) = 0;

protected:
    ~IUxDbText() = default;
};
