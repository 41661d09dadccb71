#pragma once
// Interfaces that the core library declares and other libraries implement, and the two registered
// classes with no operations of their own.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Interfaces.h"

struct ISet;
struct IArrayString;
struct IArrayLong;
struct IUxShxTextStyle;
struct IUxAttribEdit;
struct PlainAttribEdit;

// Not used by any operation; kept because the type library declares it.
enum MenuItemType : int32_t {
    PopMenuItemType = 0,
    MenuTextType = 1,
    MenuSeparateType = 2,
};

// The attribute bar: pages and rows addressed by code strings (page code, attribute code).
// The bar's parent window and the plain edited object of SetAttribObjectID are pointer-sized; the
// plain object's slot stays in its place, so that a caller built against this order finds every
// later operation where it expects it.
struct IUxAttribEditManager : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxAttribEditManager);
    virtual HRESULT Create(OLE_HANDLE hParentWnd, LONG cx, LONG cy, UINT nID, UINT dwStyle, LONG* pRes) = 0;
    virtual HRESULT SetUxAttribObjectID(IUxAttribEdit* pUxAttribEdit) = 0;
    virtual HRESULT SetAttribObjectID(PlainAttribEdit* pUxAttribEdit) = 0;
    virtual HRESULT SetActivePage(BSTR strPageCode) = 0;
    virtual HRESULT GetActivePage(BSTR* strPageCode) = 0;
    virtual HRESULT AddPage(BSTR strPageCode, BSTR strTitle) = 0;
    virtual HRESULT AddTitle(BSTR strPageCode, BSTR strTitle) = 0;
    virtual HRESULT AddStringValue(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, BSTR strValue) = 0;
    virtual HRESULT AddCheck(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, VARIANT_BOOL bCheckValue) = 0;
    virtual HRESULT AddList(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, IArrayString* pStrings,
                            BSTR lpszValue) = 0;
    virtual HRESULT AddMultiString(BSTR strPageCode, BSTR strArribCode, BSTR strTitle, BSTR lpszValue) = 0;
    virtual HRESULT AddColor(BSTR strPageCode, BSTR strArribCode, uint32_t Color, VARIANT_BOOL bCheck) = 0;
    virtual HRESULT AddColorList(BSTR strPageCode, BSTR strArribCode, BSTR lpszTitle, IArrayLong* pColorArray,
                                 LONG nCurColor) = 0;
    virtual HRESULT AddButton(BSTR strPageCode, BSTR strArribCode, BSTR lpszTitle, BSTR lpszValue) = 0;
    virtual HRESULT DeleteAttribValue(BSTR strPageCode, BSTR strArribCode) = 0;
    virtual HRESULT DeleteAttribPage(BSTR strPageCode) = 0;
    virtual HRESULT DeleteAllAttrib(BSTR strPageCode) = 0;
    virtual HRESULT DeleteAllPage() = 0;
    virtual HRESULT GetAttribValue(BSTR strPageCode, BSTR strArribCode, BSTR* pRes) = 0;
    virtual HRESULT SetAttribValue(BSTR strPageCode, BSTR strArribCode, BSTR strNewValue) = 0;
    virtual HRESULT SetActiveAttrib(BSTR strPageCode, BSTR strArribCode) = 0;

protected:
    ~IUxAttribEditManager() = default;
};

// An object whose attributes the bar shows.
struct IUxAttribEdit : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxAttribEdit);
    virtual HRESULT SetRefApplication(IDispatch* pRefApp) = 0;
    virtual HRESULT SetFoucs(IUxAttribEditManager* pRefAttribEditBar) = 0;
    virtual HRESULT LostFocus() = 0;
    virtual HRESULT UpdateData(VARIANT_BOOL bSaveAndValidate) = 0;
    virtual HRESULT OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) = 0;
    virtual HRESULT SetActivePage(BSTR strPageCode) = 0;

protected:
    ~IUxAttribEdit() = default;
};

// An edited object of the bar's own process that is no component: the five operations the bar
// calls of IUxAttribEdit, in the same order. The bar does not own it and does not look at its
// answers; whoever binds it keeps it alive until another object is bound or the pages are gone.
struct PlainAttribEdit {
    virtual HRESULT SetFoucs(IUxAttribEditManager* pRefAttribEditBar) = 0;
    virtual HRESULT LostFocus() = 0;
    virtual HRESULT UpdateData(VARIANT_BOOL bSaveAndValidate) = 0;
    virtual HRESULT OnDataChange(LONG nEvenType, BSTR strPageCode, BSTR strAttribCode, BSTR strNewValue) = 0;
    virtual HRESULT SetActivePage(BSTR strPageCode) = 0;

protected:
    ~PlainAttribEdit() = default;
};

// The SHX outline service; a custom interface, called only from compiled code.
struct IUxExternObj : IUnknown {
    COM_INTERFACE_ID(IUnknown, IID_IUxExternObj);
    // The outline of one character code as a new set of curves, 1 unit high with the pen start at
    // the origin; S_FALSE and a null set when neither font has the character.
    virtual HRESULT CalShxOutline(LONG nChar, IUxShxTextStyle* pStyle, ISet** pRes) = 0;
    // 0 for a shape or unicode shape file, 1 for a big-font file, another value otherwise.
    virtual HRESULT GetShxFileType(BSTR strShxFile, LONG* pRes) = 0;

protected:
    ~IUxExternObj() = default;
};

struct IBarCodeManger : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IBarCodeManger);

protected:
    ~IBarCodeManger() = default;
};

struct IUxTextManage : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxTextManage);

protected:
    ~IUxTextManage() = default;
};
