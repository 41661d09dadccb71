#pragma once
#include <string_view>

#include "core/base/UxModule.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/model/entities/image/ImageWorkingCopy.h"
#include "core/model/entities/image/PackedDib.h"

namespace ux {

// One raster picture, kept as a packed DIB, and the settings with which it is drawn and saved.
// The processed picture is not cached: every Draw and every SaveFile with changes builds it
// afresh from the stored one, so the screen shows what would be engraved.
class ImageDibManage : public UxObject<IImageDibManage, ISupportErrorInfo, IImageDibTransfer> {
public:
    // IImageDibManage
    HRESULT ReadFile(BSTR strFile, VARIANT_BOOL* pVal) override;
    HRESULT SaveFile(BSTR strFile, VARIANT_BOOL bSaveChange, double fWidth, double fHeight,
                     VARIANT_BOOL* pVal) override;
    HRESULT GetImageSize(LONG* nImageWidth, LONG* nImageHeight) override;
    HRESULT Transpose() override;
    HRESULT Rotate(double Angle) override;
    HRESULT Draw(OLE_HANDLE ndc, LONG left, LONG right, LONG top, LONG bottom, double fWidth, double fHeight) override;
    HRESULT ConstructDib(LONG nWidth, LONG nHeight, SHORT nBit, VARIANT hdib) override;
    HRESULT GetImageBit(LONG* pVal) override;
    HRESULT get_bReverseColor(VARIANT_BOOL* pVal) override;
    HRESULT put_bReverseColor(VARIANT_BOOL newVal) override;
    HRESULT get_MirrorHor(VARIANT_BOOL* pVal) override;
    HRESULT put_MirrorHor(VARIANT_BOOL newVal) override;
    HRESULT get_MirrorVer(VARIANT_BOOL* pVal) override;
    HRESULT put_MirrorVer(VARIANT_BOOL newVal) override;
    HRESULT get_RotateAngle(double* pVal) override;
    HRESULT put_RotateAngle(double newVal) override;
    HRESULT Clear() override;
    HRESULT get_Bright(SHORT* pVal) override;
    HRESULT put_Bright(SHORT newVal) override;
    HRESULT get_Contrast(SHORT* pVal) override;
    HRESULT put_Contrast(SHORT newVal) override;
    HRESULT get_ImageType(SHORT* pVal) override;
    HRESULT put_ImageType(SHORT newVal) override;
    HRESULT get_DitherMode(SHORT* pVal) override;
    HRESULT put_DitherMode(SHORT newVal) override;
    HRESULT get_DPI(LONG* pVal) override;
    HRESULT put_DPI(LONG newVal) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    // IImageDibTransfer
    HRESULT SaveToBytes(VARIANT_BOOL bSaveChange, double fWidth, double fHeight,
                        std::vector<std::uint8_t>* file) override;
    HRESULT ReadFromBytes(std::span<const std::uint8_t> file, VARIANT_BOOL* pVal) override;

    // Inside the library: makes this manager a copy of another, picture and settings alike, in
    // memory. Throws std::bad_alloc, and then nothing has changed.
    void CopyFrom(const ImageDibManage& source);

private:
    // The .bmp file of the stored or the processed picture; the picture must exist.
    image::Result<std::vector<std::uint8_t>> BmpFile(bool processed, double fWidth, double fHeight) const;
    // Takes a loaded picture; false (and no picture) when loading failed.
    bool TakePicture(image::Result<DibBlock> loaded);
    void FreePicture();

    DibBlock picture_;
    // Bright, contrast, image type, dither mode, DPI, inversion, mirror flags and rotation.
    ImageSettings settings_;
};

}  // namespace ux
