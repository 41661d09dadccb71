#pragma once
// The text-to-outline service of the object-extension library: a mark-text object, created by its
// class identifier, lays a text out in a font and answers the outline curves as a set.
#include "platform/com/Bstr.h"
#include "platform/com/Interfaces.h"

namespace kestrix {

inline constexpr CLSID kMarkTextClass{0x0AD2729C, 0xC06A, 0x44F8, {0xAF, 0x60, 0x09, 0xF7, 0x11, 0xD3, 0x5B, 0xB2}};
inline constexpr IID kMarkTextInterface{0x763D098C, 0xB46D, 0x4731, {0x9C, 0xB7, 0x8E, 0x1D, 0xD4, 0xE9, 0x6E, 0x60}};

}  // namespace kestrix

// Methods in the order of the object's interface table.
struct IUxDbMarkText : IDispatch {
    COM_INTERFACE_ID(IDispatch, kestrix::kMarkTextInterface);
    // A new set (ISet) of curve objects that draw the text; the caller releases it.
    virtual HRESULT ConvertToContour(BSTR bstrText, IDispatch** pSet) = 0;
    virtual HRESULT SetFontSize(double fHeight, double fWidth) = 0;
    // Angles in radians.
    virtual HRESULT SetTextTransform(double x, double y, double fRotate, double fOblique) = 0;
    // nFontType 0 TrueType, 1 SHX; *pRet 0 when the font was not found.
    virtual HRESULT SetFontStyle(BSTR bstrFontName, BSTR bstrBigFontName, int nFontType, LONG* pRet) = 0;
    // 1 to 9: top, middle, bottom rows of left, centre, right.
    virtual HRESULT SetAlignType(int nType, LONG bSingleText) = 0;
    virtual HRESULT SetRowSpace(double fRowScale) = 0;
    virtual HRESULT IsContinue(LONG* bRet) = 0;
    virtual HRESULT SetCharSpaceLength(double fSpaceLen) = 0;

protected:
    ~IUxDbMarkText() = default;
};

// Text-to-outline objects made from one kept for the purpose: they take its settings and variable
// text as they stand instead of reading Default.ini again, so that a drawing of thousands of texts
// reads the file once (three checks of the file per object were a tenth of such an import).
// Reached with QueryInterface and not part of the type library: a class that does not answer is
// created anew for each text.
struct IUxMarkTextService : IUnknown {
    COM_INTERFACE(IUxMarkTextService, IUnknown, 0x16D4DD61, 0x2306, 0x4ECA, 0xB7, 0x84, 0x99, 0xE4, 0x1F, 0x7E, 0x6C,
                  0x87);
    // A new object as its class makes one, but with this object's settings and variable text.
    // It is made for one conversion: ConvertToContour hands the caller the curves themselves, and
    // the object keeps none.
    virtual HRESULT MakeService(IUxDbMarkText** service) = 0;

protected:
    ~IUxMarkTextService() = default;
};
