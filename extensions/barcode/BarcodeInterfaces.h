#pragma once
// The barcode entities' and creation tools' own interfaces. The entity interfaces carry one method
// each; the tools' carry none and only name the class to a host that asks.
#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/com/Interfaces.h"

// Fixed once: hosts and the project file's readers find the classes' kinds by them.
inline constexpr IID IID_IUxDbBarCode{0x5985C7E4, 0xA782, 0x4AED, {0x90, 0xD3, 0xCE, 0xAC, 0x70, 0x97, 0x2F, 0x87}};
inline constexpr IID IID_IUxDb2DBarCode{0x25A8A7ED, 0x889A, 0x485D, {0x9B, 0x50, 0xE9, 0xC6, 0x5A, 0x41, 0x85, 0x95}};
inline constexpr IID IID_ICreateBarCodeCmd{
    0xB62C07D3, 0xF700, 0x4CF4, {0x89, 0xE1, 0xD9, 0x32, 0xDB, 0xAC, 0x9A, 0x48}};
inline constexpr IID IID_ICreate2DBarCodeCmd{
    0x3271D20F, 0x9540, 0x42B0, {0x82, 0xEA, 0x87, 0xB3, 0x29, 0x62, 0x9B, 0x5D}};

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

struct ICreateBarCodeCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreateBarCodeCmd);

protected:
    ~ICreateBarCodeCmd() = default;
};

struct ICreate2DBarCodeCmd : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_ICreate2DBarCodeCmd);

protected:
    ~ICreate2DBarCodeCmd() = default;
};
