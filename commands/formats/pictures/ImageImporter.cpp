#include "commands/formats/pictures/ImageImporter.h"

#include <fstream>
#include <regex>
#include <string_view>
#include <vector>

#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/image/ImageFile.h"

namespace kestrix {

namespace {

bool PictureFileOpens(const std::string& path) { return std::ifstream(path, std::ios::binary).is_open(); }

// The image kit's refusal ("\"file\": PNG picture of W x H pixels is too large") as the file it
// names and the size, in the library's words; the kit's own words where it names no size.
std::string SizeOfRefusal(const std::string& refusal) {
    static const std::regex size(R"((\d{1,18}) x (\d{1,18}))");
    std::smatch found;
    if (!std::regex_search(refusal, found, size)) return refusal;
    const std::size_t named = refusal.rfind("\": ", static_cast<std::size_t>(found.position(0)));
    const std::string file = named == std::string::npos ? std::string() : refusal.substr(0, named + 3);
    return file + PictureSizeText(std::stoll(found[1].str()), std::stoll(found[2].str()));
}

// The stored picture's resolution as its bitmap header gives it (0 when it has none).
void TakePictureResolution(const com::ComPtr<IImageDibManage>& picture, BmpHeader& header) {
    const auto transfer = picture.As<IImageDibTransfer>();
    std::vector<std::uint8_t> bytes;
    if (!transfer || FAILED(transfer->SaveToBytes(VARIANT_FALSE, 0.0, 0.0, &bytes))) return;
    const BmpHeaderRead read =
        ReadBmpHeader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (read.result != BmpHeaderRead::Result::Bitmap) return;
    header.xPelsPerMetre = read.header.xPelsPerMetre;
    header.yPelsPerMetre = read.header.yPelsPerMetre;
}

}  // namespace

std::optional<PictureSize> ReadPictureSize(const std::string& path, int32_t unitType, std::string& tooLarge) {
    tooLarge.clear();
    com::ComPtr<IImageDibManage> picture;
    if (FAILED(com::CreateInstance(CLSID_ImageDibManage, &picture)) || !picture) return std::nullopt;
    VARIANT_BOOL read = VARIANT_FALSE;
    LONG width = 0;
    LONG height = 0;
    if (FAILED(picture->ReadFile(com::Bstr::FromUtf8(path).Get(), &read)) ||
        FAILED(picture->GetImageSize(&width, &height)) || width <= 0 || height <= 0) {
        // The holder keeps no reason; the kit tells a picture past its size from its header
        // before it decodes a pixel, so asking it again costs a refused file little.
        const auto again = image::LoadImage(path);
        if (!again && again.error().kind == image::ErrorKind::TooLarge) tooLarge = SizeOfRefusal(again.error().message);
        return std::nullopt;
    }
    if (auto beyond = PictureTooLarge(width, height)) {
        tooLarge = std::move(*beyond);
        return std::nullopt;
    }
    BmpHeader header;
    header.width = width;
    header.height = height;
    TakePictureResolution(picture, header);
    return BmpPictureSize(header, unitType);
}

ImageImporter::ImageImporter() {
    formatName = "BMP";
    maxCurveNumber = 1500;
}

int ImageImporter::LoadSettings() {
    LoadMaxCurveNumber();
    unitType = LoadUnitType();
    return 1;
}

std::optional<PictureSize> ImageImporter::Size() {
    std::string tooLarge;
    std::optional<PictureSize> size = ReadPictureSize(filePath, unitType, tooLarge);
    if (!size && !tooLarge.empty()) ReportOnce(kPictureTooLargeText, tooLarge);
    if (!size && tooLarge.empty()) ReportOnce(kUnreadablePictureText);
    return size;
}

int ImageImporter::ReadInfo(ImportData* summary) {
    if (!summary || !PictureFileOpens(filePath)) return 0;
    summary->colours.clear();
    summary->ResetBounds();
    summary->itemCount = 0;
    summary->fileLength = FileLengthOf(filePath);
    const std::optional<PictureSize> size = Size();
    if (!size) return 0;
    summary->xmin = 0.0;
    summary->ymin = 0.0;
    summary->xmax = size->width;
    summary->ymax = size->height;
    summary->itemCount = 1;
    summary->colours = {0};
    return 1;
}

int ImageImporter::ReadItems(int, GeoEntityList& items) {
    if (!PictureFileOpens(filePath)) return 0;
    const std::optional<PictureSize> size = Size();
    if (!size) return 0;
    auto item = std::make_unique<GeoImageEntity>(filePath);
    item->colourKey = 0;
    item->SetBounds(0.0, size->width, 0.0, size->height);
    items.push_back(std::move(item));
    return 1;
}

}  // namespace kestrix
