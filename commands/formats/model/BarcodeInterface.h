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
