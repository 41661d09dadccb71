/*
 * Keeps one packed picture and its settings behind a COM interface. Loading and ConstructDib first
 * clear the old picture, then fill picture_; the setters just store values. Draw and a save with
 * changes hand both to BuildWorkingCopy and use its result, so the stored picture is not altered
 * by being shown or saved. An empty picture_ means that there is no picture. Work that may fail or
 * throw runs inside com::GuardCall, and image errors reach the caller as HRESULTs through Failure.
 */
#include "core/model/entities/image/ImageDibManage.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "core/base/ResultHelpers.h"
#include "core/interfaces/DeviceHandles.h"
#include "core/model/entities/image/DibFile.h"
#include "core/model/entities/image/DibPainting.h"
#include "core/model/entities/image/ImageTypeCodes.h"

namespace ux {

namespace {

constexpr std::string_view kDibSource = "Ux.ImageDibManage";

// Records the error text and hands the code back, so that a method can refuse in a single return
// statement.
HRESULT RefuseDib(HRESULT hr, std::string_view description) {
    com::SetErrorDescription(description, kDibSource, IID_IImageDibManage);
    return hr;
}

// Translates the image kit's error kinds: too large becomes E_OUTOFMEMORY, a bad argument
// E_INVALIDARG and the rest E_FAIL, with the kit's message kept as the description.
HRESULT Failure(const image::Error& error) {
    switch (error.kind) {
    case image::ErrorKind::TooLarge:
        return RefuseDib(E_OUTOFMEMORY, error.message);
    case image::ErrorKind::InvalidArgument:
        return RefuseDib(E_INVALIDARG, error.message);
    default:
        return RefuseDib(E_FAIL, error.message);
    }
}

// The shared body of the simple getters, which refuses a null pointer before writing. T is deduced
// from both arguments, so their types must agree unless the call names T, as GetImageBit does.
template <class T>
HRESULT GetValue(T value, T* out) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

std::filesystem::path DibPathOf(BSTR text) { return std::filesystem::path(com::BstrToUtf8(text)); }

// The image type code that a file's name suggests: that of the text after its last dot, or of
// the whole name when it has none.
int ImageTypeOfName(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    // "scan.old.PNG" yields "PNG" and so code 4, a bare "bmp" yields 1, and "photo." yields an
    // empty text and so 0.
    return ImageTypeFromExtension(dot == std::string::npos ? name : name.substr(dot + 1));
}

// The bytes of a one-dimensional array of bytes held in a variant, with the array locked while
// they are read.
class LockedByteArray {
public:
    explicit LockedByteArray(const VARIANT& value) {
        // The type must match exactly, so an array passed by reference is not accepted. Any early
        // return leaves array_ null, and IsByteArray then says false.
        if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return;
        SAFEARRAY* array = value.parray;
        // With one dimension, the count in rgsabound[0] is the whole length, and elements of one
        // byte make it the length in bytes.
        if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1) return;
        void* data = nullptr;
        if (FAILED(SafeArrayAccessData(array, &data))) return;
        // Set only after the lock has succeeded, so the destructor unlocks exactly what was locked
        // here.
        array_ = array;
        bytes_ = {static_cast<const std::uint8_t*>(data), array->rgsabound[0].cElements};
    }
    ~LockedByteArray() {
        if (array_) SafeArrayUnaccessData(array_);
    }
    // A copy would unlock the same array a second time.
    LockedByteArray(const LockedByteArray&) = delete;
    LockedByteArray& operator=(const LockedByteArray&) = delete;

    bool IsByteArray() const { return array_ != nullptr; }
    // Points into the array's own memory and must not be used after this object is gone.
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

private:
    SAFEARRAY* array_ = nullptr;
    std::span<const std::uint8_t> bytes_;
};

// A packed DIB from raw rows: black and white for 1 bit, 256 greys for 8 bits, no table for 24.
DibBlock PictureFromRows(std::int32_t width, std::int32_t height, int bitCount, std::span<const std::uint8_t> rows) {
    // The count of colour table entries also fixes where the pixels start: 8 bits put 256 * 4 =
    // 1024 bytes between header and rows. The rows must already be padded as DIBRowBytes counts
    // them, and the positive height declares them bottom-up.
    const std::size_t entries = bitCount == 1 ? 2 : bitCount == 8 ? 256 : 0;
    DibBlock block(kInfoHeaderSize + 4 * entries + rows.size(), 0);
    gdi::BITMAPINFOHEADER header;
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = static_cast<std::uint16_t>(bitCount);
    StoreInfoHeader(block, header);
    std::uint8_t* table = block.data() + kInfoHeaderSize;
    for (std::size_t i = 0; i < entries; ++i) {
        // For 1 bit, entry 0 is black and entry 1 is 255 * 1, white; for 8 bits, entry i is grey
        // level i.
        const auto level = static_cast<std::uint8_t>(entries == 2 ? 255 * i : i);
        // Blue, green and red get the same level; the entry's fourth byte stays 0 from the block's
        // fill.
        std::memset(table + 4 * i, level, 3);
    }
    std::memcpy(table + 4 * entries, rows.data(), rows.size());
    return block;
}

}  // namespace

HRESULT ImageDibManage::ReadFile(BSTR strFile, VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    // The old picture goes before loading is tried, so a failed load leaves the manager empty.
    Clear();
    return com::GuardCall([&] {
        const std::filesystem::path file = DibPathOf(strFile);
        // A picture that cannot be loaded still returns S_OK; the caller learns of it from pVal.
        // The name's extension supplies the format code for the kit.
        if (TakePicture(LoadPicture(file, ImageTypeOfName(file)))) *pVal = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT ImageDibManage::ReadFromBytes(std::span<const std::uint8_t> file, VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    Clear();
    return com::GuardCall([&] {
        // There is no file name here, so the decoder gets the bytes alone. Failure shows in pVal,
        // as in ReadFile.
        if (TakePicture(DecodePicture(file))) *pVal = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT ImageDibManage::SaveFile(BSTR strFile, VARIANT_BOOL bSaveChange, double fWidth, double fHeight,
                                 VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = VARIANT_FALSE;
    // Nothing to save is no error: S_OK with pVal still false. SaveToBytes answers S_FALSE in the
    // same case.
    if (picture_.empty()) return S_OK;
    return com::GuardCall([&] {
        // The whole file is built in memory first, so a failure in processing leaves a file
        // already on disk untouched.
        const auto file = BmpFile(bSaveChange != VARIANT_FALSE, fWidth, fHeight);
        if (!file) return Failure(file.error());
        // A failed write is reported through pVal, while a failed build returns an error code.
        if (WriteWholeFile(DibPathOf(strFile), *file)) *pVal = VARIANT_TRUE;
        return S_OK;
    });
}

HRESULT ImageDibManage::SaveToBytes(VARIANT_BOOL bSaveChange, double fWidth, double fHeight,
                                    std::vector<std::uint8_t>* file) {
    if (!file) return E_POINTER;
    file->clear();
    if (picture_.empty()) return S_FALSE;
    return com::GuardCall([&] {
        auto bytes = BmpFile(bSaveChange != VARIANT_FALSE, fWidth, fHeight);
        // On failure the caller's vector stays empty, as it was cleared above.
        if (!bytes) return Failure(bytes.error());
        *file = std::move(*bytes);
        return S_OK;
    });
}

HRESULT ImageDibManage::GetImageSize(LONG* nImageWidth, LONG* nImageHeight) {
    // Both pointers are checked before either is written, so a refusal leaves both outputs alone.
    if (!nImageWidth || !nImageHeight) return E_POINTER;
    *nImageWidth = picture_.empty() ? 0 : DIBWidth(picture_);
    *nImageHeight = picture_.empty() ? 0 : DIBHeight(picture_);
    return S_OK;
}

HRESULT ImageDibManage::Transpose() { return S_OK; }

HRESULT ImageDibManage::Rotate(double) { return S_OK; }

HRESULT ImageDibManage::Draw(OLE_HANDLE ndc, LONG left, LONG right, LONG top, LONG bottom, double fWidth,
                             double fHeight) {
    // Without a picture the call succeeds before the device context is even looked at.
    if (picture_.empty()) return S_OK;
    gdi::DeviceContext* dc = ToDeviceContext(ndc);
    if (!dc) return RefuseDib(E_INVALIDARG, "there is no device context to draw the picture into");
    return com::GuardCall([&] {
        const auto copy = BuildWorkingCopy(picture_, settings_, fWidth, fHeight);
        if (!copy) return Failure(copy.error());
        // The parameters arrive as left, right, top, bottom, but RECT takes left, top, right,
        // bottom. The source is the whole working copy, whose size may differ from the stored
        // picture's after resampling or turning.
        PaintDIB(*dc, gdi::RECT{left, top, right, bottom}, *copy, gdi::RECT{0, 0, DIBWidth(*copy), DIBHeight(*copy)});
        return S_OK;
    });
}

HRESULT ImageDibManage::ConstructDib(LONG nWidth, LONG nHeight, SHORT nBit, VARIANT hdib) {
    // Every refusal below therefore leaves the manager without a picture.
    Clear();
    // Another depth returns S_OK with no picture made, which GetImageSize then shows as 0 x 0.
    if (nBit != 1 && nBit != 8 && nBit != 24) return S_OK;
    return com::GuardCall([&] {
        // The product is taken in 64 bits: 50000 x 50000 is 2,500,000,000 and would overflow a
        // 32-bit LONG.
        if (nWidth < 1 || nHeight < 1 || std::int64_t{nWidth} * nHeight > image::kMaxPixels)
            return RefuseDib(E_INVALIDARG, "a picture of " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                                               " pixels cannot be made");
        const LockedByteArray array(hdib);
        if (!array.IsByteArray())
            return RefuseDib(E_INVALIDARG, "the picture's pixels must come as a one-dimensional array of bytes");
        // Counts padded rows: 10 x 3 pixels at 24 bits take 30 bytes a row, padded to 32, so 96 in
        // total.
        const std::uint64_t needed = DIBRowBytes(nWidth, nBit) * static_cast<std::uint64_t>(nHeight);
        if (array.Bytes().size() < needed)
            return RefuseDib(E_INVALIDARG, "the array holds " + std::to_string(array.Bytes().size()) + " bytes; " +
                                               std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                                               " pixels at " + std::to_string(nBit) + " bits need " +
                                               std::to_string(needed));
        // Bytes beyond the rows are ignored. The pixels are copied, so the picture does not depend
        // on the array once it is unlocked.
        picture_ = PictureFromRows(nWidth, nHeight, nBit, array.Bytes().first(static_cast<std::size_t>(needed)));
        return S_OK;
    });
}

HRESULT ImageDibManage::GetImageBit(LONG* pVal) {
    return GetValue<LONG>(picture_.empty() ? 0 : DIBBitCount(picture_), pVal);
}

HRESULT ImageDibManage::get_bReverseColor(VARIANT_BOOL* pVal) {
    return GetValue(ToVariantBool(settings_.reverseColour), pVal);
}

HRESULT ImageDibManage::put_bReverseColor(VARIANT_BOOL newVal) {
    // Any non-zero value counts as true, not just VARIANT_TRUE.
    settings_.reverseColour = newVal != VARIANT_FALSE;
    return S_OK;
}

HRESULT ImageDibManage::get_MirrorHor(VARIANT_BOOL* pVal) {
    return GetValue(ToVariantBool(settings_.upsideDown), pVal);
}

HRESULT ImageDibManage::put_MirrorHor(VARIANT_BOOL newVal) {
    // Horizontal here means about a horizontal axis: the order of the rows is reversed, top to
    // bottom.
    settings_.upsideDown = newVal != 0;
    return S_OK;
}

HRESULT ImageDibManage::get_MirrorVer(VARIANT_BOOL* pVal) { return GetValue(ToVariantBool(settings_.leftRight), pVal); }

HRESULT ImageDibManage::put_MirrorVer(VARIANT_BOOL newVal) {
    // The counterpart about a vertical axis: pixels are reversed within each row, left to right.
    settings_.leftRight = newVal != 0;
    return S_OK;
}

HRESULT ImageDibManage::get_RotateAngle(double* pVal) { return GetValue(settings_.rotateAngle, pVal); }

HRESULT ImageDibManage::put_RotateAngle(double newVal) {
    // Stored unchecked and with its fraction. BuildWorkingCopy cuts it to whole degrees and
    // refuses an angle that is not finite, so such a value shows up as an error at the next Draw
    // or processed save.
    settings_.rotateAngle = newVal;
    return S_OK;
}

// Brightness, contrast, image type, dither mode and DPI are kept, so they carry over to the next
// picture loaded. Angle, inversion and mirroring belong to the picture and start afresh.
HRESULT ImageDibManage::Clear() {
    FreePicture();
    settings_.rotateAngle = 0;
    settings_.reverseColour = false;
    settings_.upsideDown = false;
    settings_.leftRight = false;
    return S_OK;
}

HRESULT ImageDibManage::get_Bright(SHORT* pVal) { return GetValue(settings_.bright, pVal); }

HRESULT ImageDibManage::put_Bright(SHORT newVal) {
    settings_.bright = newVal;
    return S_OK;
}

HRESULT ImageDibManage::get_Contrast(SHORT* pVal) { return GetValue(settings_.contrast, pVal); }

HRESULT ImageDibManage::put_Contrast(SHORT newVal) {
    settings_.contrast = newVal;
    return S_OK;
}

HRESULT ImageDibManage::get_ImageType(SHORT* pVal) { return GetValue(settings_.imageType, pVal); }

HRESULT ImageDibManage::put_ImageType(SHORT newVal) {
    // A colour treatment, not a file format code: 1 makes grey, 2 dithers, 3 applies a threshold,
    // and other values leave the colours alone.
    settings_.imageType = newVal;
    return S_OK;
}

HRESULT ImageDibManage::get_DitherMode(SHORT* pVal) { return GetValue(settings_.ditherMode, pVal); }

HRESULT ImageDibManage::put_DitherMode(SHORT newVal) {
    // Has an effect only while the image type is 2.
    settings_.ditherMode = newVal;
    return S_OK;
}

HRESULT ImageDibManage::get_DPI(LONG* pVal) { return GetValue(settings_.dpi, pVal); }

HRESULT ImageDibManage::put_DPI(LONG newVal) {
    // A value of 0 or less switches resampling off.
    settings_.dpi = newVal;
    return S_OK;
}

HRESULT ImageDibManage::InterfaceSupportsErrorInfo(REFIID riid) { return riid == IID_IImageDibManage ? S_OK : S_FALSE; }

image::Result<std::vector<std::uint8_t>> ImageDibManage::BmpFile(bool processed, double fWidth, double fHeight) const {
    // The unprocessed path ignores the settings and both sizes.
    if (!processed) return SaveDIB(picture_);
    const auto copy = BuildWorkingCopy(picture_, settings_, fWidth, fHeight);
    if (!copy) return copy.error();
    return SaveDIB(*copy);
}

// Drops the error's details. On failure picture_ is not touched; it is empty then because both
// callers have called Clear.
bool ImageDibManage::TakePicture(image::Result<DibBlock> loaded) {
    if (!loaded) return false;
    picture_ = std::move(*loaded);
    return true;
}

// Swapping with an empty temporary releases the memory at once, where clearing could keep the
// capacity of a large picture.
void ImageDibManage::FreePicture() { DibBlock().swap(picture_); }

void ImageDibManage::CopyFrom(const ImageDibManage& source) {
    // The copy that may throw is made before any member changes; the move and the settings follow
    // once it has succeeded.
    DibBlock picture = source.picture_;
    picture_ = std::move(picture);
    settings_ = source.settings_;
}

}  // namespace ux
