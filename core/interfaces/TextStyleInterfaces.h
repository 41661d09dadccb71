#pragma once
// Text styles and character items: a text is a list of character items, each pointing at the style
// (a TrueType face or a pair of SHX shape fonts) that draws it and says how large.
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Interfaces.h"

// What both kinds of style share. Heights and gaps are drawing units.
struct IUxTextStyle : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxTextStyle);
    // Height of the character cell.
    virtual HRESULT get_FontHeight(double* pVal) = 0;
    virtual HRESULT put_FontHeight(double newVal) = 0;
    // Gap put before every character but the first of a straight text.
    virtual HRESULT get_FontSpace(double* pVal) = 0;
    virtual HRESULT put_FontSpace(double newVal) = 0;
    // Vertical alignment code, kept for the commands; the layout does not use it.
    virtual HRESULT get_VerAlign(LONG* pVal) = 0;
    virtual HRESULT put_VerAlign(LONG newVal) = 0;
    // Style code and name, stored and copied only.
    virtual HRESULT get_TextStyleCode(LONG* pVal) = 0;
    virtual HRESULT put_TextStyleCode(LONG newVal) = 0;
    // A new copy of the name.
    virtual HRESULT get_TextStyleName(BSTR* pVal) = 0;
    virtual HRESULT put_TextStyleName(BSTR newVal) = 0;

protected:
    ~IUxTextStyle() = default;
};

// A TrueType face chosen by name.
struct IUxTrueTypeTextStyle : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxTrueTypeTextStyle);
    // A new copy of the face name.
    virtual HRESULT get_FontName(BSTR* pVal) = 0;
    // Keeps a copy; null gives an empty name.
    virtual HRESULT put_FontName(BSTR newVal) = 0;

protected:
    ~IUxTrueTypeTextStyle() = default;
};

// An SHX shape font and its big font (for double-byte characters), each named by its file name
// without folder and extension.
struct IUxShxTextStyle : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxShxTextStyle);
    // Replaces both names with copies. A name that is not a bare file name (a folder separator,
    // "..", a drive) is refused with E_INVALIDARG and neither name changes.
    virtual HRESULT SetShxFontName(BSTR strMainName, BSTR strSubName) = 0;
    // New copies of the names; empty when none was set.
    virtual HRESULT GetMainFontName(BSTR* pRes) = 0;
    virtual HRESULT GetSubFontName(BSTR* pRes) = 0;

protected:
    ~IUxShxTextStyle() = default;
};

// One character of a text.
struct IUxCharItem : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxCharItem);
    // The character code in the ANSI code page: a byte, or lead byte × 256 + trail byte; 32 is the
    // space.
    virtual HRESULT get_CharItem(LONG* pVal) = 0;
    virtual HRESULT put_CharItem(LONG newVal) = 0;
    // The style itself (shared, not copied), or null when the item has none.
    virtual HRESULT get_TextStyle(IUxTextStyle** pVal) = 0;
    // Keeps a reference to the style (null accepted) and releases the previous one.
    virtual HRESULT put_TextStyle(IUxTextStyle* newVal) = 0;
    // The base-curve parameter at which the character sits when its text follows a curve.
    virtual HRESULT get_ParamOnCurve(double* pVal) = 0;
    virtual HRESULT put_ParamOnCurve(double newVal) = 0;
    // Line-break mark, kept for the commands. A null pointer is ignored.
    virtual HRESULT get_bIsNewLine(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bIsNewLine(VARIANT_BOOL newVal) = 0;

protected:
    ~IUxCharItem() = default;
};
