#pragma once
// The reader of raster pictures (extensions JPG, JPEG, GIF, PNG, TIF, TIFF, TGA and PCX): the
// core's picture holder reads the file only to learn its size, and the file becomes one image item
// placed from the origin, its pixels loaded again by the entity the import makes of it. The item
// and the summary take the same size, by the bitmap reader's rule (BmpPictureSize): the picture's
// own resolution when it has one, else 10 pixels per millimetre, in inches when UnitType is 1.
//
// A picture that cannot be read, or has no pixels, is refused with one message; one larger than a
// picture may be (PictureTooLarge) with another that gives its size.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/formats/model/ImportModel.h"
#include "commands/formats/pictures/BmpImporter.h"

namespace kestrix {

// The message of a picture that gives no pixels.
inline constexpr int kUnreadablePictureText = 487;

// The picture's size in drawing units, or why it is refused: its size in pixels when it is larger
// than a picture may be (`tooLarge`), else nothing when it cannot be read or has no pixels.
std::optional<PictureSize> ReadPictureSize(const std::string& path, int32_t unitType, std::string& tooLarge);

class ImageImporter final : public FileFormatHandler {
public:
    ImageImporter();

    // MaxCurveNumber ("1500") of FileFormatCfg_BMP and UnitType of IMPORTFILE.
    int LoadSettings() override;
    // 0 when the file cannot be opened or gives no picture.
    int ReadInfo(ImportData* summary) override;
    // The mode is not used; one image item naming the handler's file, colour key 0.
    int ReadItems(int mode, GeoEntityList& items) override;
    int Import(ImportData* summary, GeoEntityList& items) override { return ImportWithMode(summary, items, -1); }
    int ReadAll(GeoEntityList& items) override { return ReadAllWithMode(items, -1); }

    int32_t unitType = 0;

private:
    // The size of the handler's file, with the file's one message when it gives no picture.
    std::optional<PictureSize> Size();
};

}  // namespace kestrix
