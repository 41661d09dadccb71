#pragma once
// The raster picture holder: one picture with the settings under which it is shown and engraved.
#include <cstdint>
#include <span>
#include <vector>

#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Variant.h"

// Whether an object's interface describes its failures through the error-info mechanism.
struct ISupportErrorInfo : IUnknown {
    COM_INTERFACE(ISupportErrorInfo, IUnknown, 0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1,
                  0x19);
    // S_OK for an interface whose failures carry a description, S_FALSE for any other.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};
inline constexpr const IID& IID_ISupportErrorInfo = ISupportErrorInfo::iid;

// The stored picture never changes through the settings: drawing and saving with changes build
// a processed copy in this order: brightness and contrast, resampling to DPI over the size in
// millimetres, grey / dithered / thresholded (ImageType 1 / 2 / 3), inversion, mirroring, rotation.
// A failure carries a description (ISupportErrorInfo); an unreadable or unwritable file is no
// failure, only a FALSE result.
struct IImageDibManage : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IImageDibManage);
    // Clears the manager (as Clear), then loads the file, by its extension's format first and then
    // by trying every format the image kit reads. *pVal TRUE when a picture resulted.
    virtual HRESULT ReadFile(BSTR strFile, VARIANT_BOOL* pVal) = 0;
    // Writes a .bmp file (whatever the name says): the stored picture, or with bSaveChange the
    // processed copy for fWidth x fHeight millimetres. *pVal TRUE when the file was written.
    virtual HRESULT SaveFile(BSTR strFile, VARIANT_BOOL bSaveChange, double fWidth, double fHeight,
                             VARIANT_BOOL* pVal) = 0;
    // 0 x 0 without a picture; both outputs are required.
    virtual HRESULT GetImageSize(LONG* nImageWidth, LONG* nImageHeight) = 0;
    // Nothing happens; the picture is turned through RotateAngle.
    virtual HRESULT Transpose() = 0;
    virtual HRESULT Rotate(double Angle) = 0;
    // Paints the processed copy for fWidth x fHeight millimetres, stretched into the device
    // rectangle, into the device context ndc (an OLE_HANDLE holding a gdi::DeviceContext*, as
    // core/model/view/DeviceHandles.h makes it).
    // Without a picture nothing happens.
    virtual HRESULT Draw(OLE_HANDLE ndc, LONG left, LONG right, LONG top, LONG bottom, double fWidth,
                         double fHeight) = 0;
    // Makes the picture from raw rows: hdib holds a one-dimensional array of bytes (VT_ARRAY |
    // VT_UI1), rows of ((nWidth * nBit + 31) / 32) * 4 bytes, bottom row first. 1 bit gets a black
    // and white colour table, 8 bits 256 greys, 24 bits none; another bit count makes no picture.
    // E_INVALIDARG when the size is empty or the array is not one of bytes holding every row.
    virtual HRESULT ConstructDib(LONG nWidth, LONG nHeight, SHORT nBit, VARIANT hdib) = 0;
    // Bits per pixel of the picture, 0 without one.
    virtual HRESULT GetImageBit(LONG* pVal) = 0;
    virtual HRESULT get_bReverseColor(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_bReverseColor(VARIANT_BOOL newVal) = 0;
    // Upside down (a mirror across the horizontal axis).
    virtual HRESULT get_MirrorHor(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_MirrorHor(VARIANT_BOOL newVal) = 0;
    // Left to right (a mirror across the vertical axis).
    virtual HRESULT get_MirrorVer(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_MirrorVer(VARIANT_BOOL newVal) = 0;
    // Degrees, counter-clockwise on screen; whole degrees are applied, less than one leaves the
    // picture as it is.
    virtual HRESULT get_RotateAngle(double* pVal) = 0;
    virtual HRESULT put_RotateAngle(double newVal) = 0;
    // Frees the picture and resets the rotation, inversion and mirroring; the other settings stay.
    virtual HRESULT Clear() = 0;
    virtual HRESULT get_Bright(SHORT* pVal) = 0;
    virtual HRESULT put_Bright(SHORT newVal) = 0;
    virtual HRESULT get_Contrast(SHORT* pVal) = 0;
    virtual HRESULT put_Contrast(SHORT newVal) = 0;
    // 0 colour as read, 1 grey, 2 dithered, 3 black and white by threshold.
    virtual HRESULT get_ImageType(SHORT* pVal) = 0;
    virtual HRESULT put_ImageType(SHORT newVal) = 0;
    // 0 Floyd-Steinberg, 1 ordered, 2 Burkes, 3 Stucki, 4 Jarvis-Judice-Ninke, 5 Sierra,
    // 6 Stevenson-Arce, 7 Bayer; other values Floyd-Steinberg.
    virtual HRESULT get_DitherMode(SHORT* pVal) = 0;
    virtual HRESULT put_DitherMode(SHORT newVal) = 0;
    // Dots per inch of the output; 0 or less: no resampling.
    virtual HRESULT get_DPI(LONG* pVal) = 0;
    virtual HRESULT put_DPI(LONG newVal) = 0;

protected:
    ~IImageDibManage() = default;
};

// The entity that places a picture in the drawing: its manager's picture stretched into the
// bound of its outline. Projects carry the picture itself, so the source file is read only when
// the path is set.
struct IUxDbImage : IDispatch {
    COM_INTERFACE_ID(IDispatch, IID_IUxDbImage);
    virtual HRESULT get_ImagePath(BSTR* pVal) = 0;
    // Keeps the path and loads the picture from it; a file that cannot be read leaves the entity
    // without a picture and is no failure.
    virtual HRESULT put_ImagePath(BSTR newVal) = 0;
    // The entity's own manager, not a copy: what is changed through it changes the entity.
    virtual HRESULT GetDibManage(IImageDibManage** pVal) = 0;
    // Stored and copied for the output side.
    virtual HRESULT get_DoubleDirect(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DoubleDirect(VARIANT_BOOL newVal) = 0;

protected:
    ~IUxDbImage() = default;
};

// Inside the core library only: pictures handed between managers in memory, as the bytes of a
// .bmp file, so that copying and storing a picture never passes through a file.
struct IImageDibTransfer : IUnknown {
    COM_INTERFACE(IImageDibTransfer, IUnknown, 0x50E1F765, 0xE33A, 0x42CB, 0x9C, 0x68, 0xA9, 0xD6, 0xEA, 0x8E, 0x50,
                  0x1B);
    // What SaveFile would write. S_FALSE and no bytes without a picture.
    virtual HRESULT SaveToBytes(VARIANT_BOOL bSaveChange, double fWidth, double fHeight,
                                std::vector<std::uint8_t>* file) = 0;
    // What ReadFile does, from the bytes of an image file of any format the image kit reads.
    virtual HRESULT ReadFromBytes(std::span<const std::uint8_t> file, VARIANT_BOOL* pVal) = 0;

protected:
    ~IImageDibTransfer() = default;
};
