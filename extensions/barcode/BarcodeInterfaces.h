#pragma once
// The barcode entities' and creation tools' own interfaces. The entity interfaces (each with one
// method) are declared where the drawing's readers reach them; the tools' carry none and only
// name the class to a host that asks.
#include "commands/formats/model/BarcodeInterface.h"
#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/EntityInterfaces.h"
#include "platform/com/Interfaces.h"

inline constexpr IID IID_ICreateBarCodeCmd{
    0xB62C07D3, 0xF700, 0x4CF4, {0x89, 0xE1, 0xD9, 0x32, 0xDB, 0xAC, 0x9A, 0x48}};
inline constexpr IID IID_ICreate2DBarCodeCmd{
    0x3271D20F, 0x9540, 0x42B0, {0x82, 0xEA, 0x87, 0xB3, 0x29, 0x62, 0x9B, 0x5D}};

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
