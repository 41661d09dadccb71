#pragma once
// The barcode entities of the object-extension library, as the readers of a drawing know them: a
// linear or a 2D barcode is a custom entity that hands its outlines (the closed module shapes and
// the glyph outlines of its text line) out through Convert2BaseEntity, and answers IsContinue
// while it encodes a serial number that the output side advances with Next.
#include "platform/com/Interfaces.h"

// Fixed once: hosts and the project file's readers find the classes' kinds by them.
inline constexpr IID IID_IUxDbBarCode{0x5985C7E4, 0xA782, 0x4AED, {0x90, 0xD3, 0xCE, 0xAC, 0x70, 0x97, 0x2F, 0x87}};
inline constexpr IID IID_IUxDb2DBarCode{0x25A8A7ED, 0x889A, 0x485D, {0x9B, 0x50, 0xE9, 0xC6, 0x5A, 0x41, 0x85, 0x95}};

// A linear barcode entity.
struct IUxDbBarCode : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbBarCode);
    // 1 when the entity encodes a serial number (the output side then advances it), else 0.
    virtual HRESULT IsContinue(LONG* bRet) = 0;

protected:
    ~IUxDbBarCode() = default;
};

// A 2D barcode entity (DataMatrix, QR Code or PDF417).
struct IUxDb2DBarCode : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDb2DBarCode);
    virtual HRESULT IsContinue(LONG* bRet) = 0;

protected:
    ~IUxDb2DBarCode() = default;
};

// Whether a barcode entity holds the symbol its settings ask for. An encoder that cannot take the
// text under the settings in force (a QR Code's encode type, kept for every QR Code in the
// library's defaults file rather than in the project) leaves the entity without outlines: it
// draws nothing and hands nothing to the output, so the program asks before it opens or writes
// a job without it.
struct IBarcodeEncoding : IUnknown {
    COM_INTERFACE(IBarcodeEncoding, IUnknown, 0x7C1D5E42, 0x3B9A, 0x4F61, 0x8E, 0x27, 0x51, 0xA0, 0xC4, 0x9D, 0x36,
                  0xEB);
    // S_OK with a null text when the symbol is there; S_FALSE with why not, naming the barcode's
    // text and the setting to change, in the library's words.
    virtual HRESULT GetEncodeRefusal(BSTR* pWhy) = 0;

protected:
    ~IBarcodeEncoding() = default;
};
