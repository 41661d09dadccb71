// libFuzzer entry: the input is a whole raster picture file, imported through the factory under
// one of the picture extensions (chosen by the input's size, so that every extension's order of
// decoders is met). An accepted picture is one image item naming the file, placed from the origin
// at a finite size, that the summary repeats; a refused one gives no item and says why.
#include <array>
#include <cmath>
#include <string_view>

#include "commands/formats/FileFormatFactory.h"
#include "commands/formats/pictures/ImageImporter.h"
#include "platform/image/ImageFile.h"
#include "platform/ui/ModalRunner.h"
#include "tests/support/FuzzSupport.h"

namespace {

using fuzz_support::Fault;

constexpr std::array<std::string_view, 8> kPictureExtensions = {".jpg", ".jpeg", ".gif", ".png",
                                                                ".tif", ".tiff", ".tga", ".pcx"};

// A small picture of each depth in every format the picture reader's extensions name, one of them
// with a resolution of its own.
std::vector<fuzz_support::Bytes> Seeds() {
    std::vector<fuzz_support::Bytes> seeds;
    for (const int bits : {1, 8, 24, 32}) {
        std::vector<image::Colour> palette;
        if (bits <= 8)
            for (int i = 0; i < (1 << bits); ++i)
                palette.push_back(
                    image::Colour::Rgb(static_cast<std::uint8_t>(i * 37), 90, static_cast<std::uint8_t>(255 - i)));
        image::Image picture = image::Image::Create(7, 3, bits, palette).value();
        if (bits == 24) picture.setResolution(300.0, 150.0);
        for (const image::ImageFormat format :
             {image::ImageFormat::Jpeg, image::ImageFormat::Gif, image::ImageFormat::Png, image::ImageFormat::Tiff,
              image::ImageFormat::Tga, image::ImageFormat::Pcx}) {
            auto encoded = image::EncodeImage(picture, format);
            if (encoded.ok()) seeds.push_back(std::move(*encoded));
        }
    }
    return seeds;
}

bool Finite(const kestrix::GeoEntity& item) {
    return std::isfinite(item.xMin) && std::isfinite(item.xMax) && std::isfinite(item.yMin) && std::isfinite(item.yMax);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_support::WriteSeedsWhenAsked(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::UsePrivateDataFolder();
    static const std::array<std::filesystem::path, kPictureExtensions.size()> paths = [] {
        std::array<std::filesystem::path, kPictureExtensions.size()> made;
        for (std::size_t i = 0; i < made.size(); ++i) made[i] = fuzz_support::UniqueFile(kPictureExtensions[i]);
        return made;
    }();
    const std::filesystem::path& path = paths[size % paths.size()];
    fuzz_support::WriteFile(path, std::span<const std::uint8_t>(data, size));

    ui::ModalScript::Instance().Start();
    kestrix::FileFormatFactory factory;
    kestrix::ImportData summary;
    kestrix::GeoEntityList items;
    if (!factory.CreateHandler(path.string()) || !dynamic_cast<kestrix::ImageImporter*>(factory.handler.get()))
        Fault("a picture extension chose another reader");
    if (factory.Import(&summary, &items)) {
        if (items.size() != 1) Fault("an accepted picture is not one item");
        const auto* item = dynamic_cast<const kestrix::GeoImageEntity*>(items.front().get());
        if (!item || item->imageFile != path.string()) Fault("the item is no image of the file");
        if (!Finite(*item) || item->xMin != 0.0 || item->yMin != 0.0 || !(item->xMax > 0.0) || !(item->yMax > 0.0))
            Fault("the picture is not placed from the origin at a size");
        if (summary.itemCount != 1 || summary.xmin != item->xMin || summary.xmax != item->xMax ||
            summary.ymin != item->yMin || summary.ymax != item->yMax)
            Fault("the summary disagrees with the item");
    } else {
        if (!items.empty()) Fault("a refused picture kept items");
        if (ui::ModalScript::Instance().Asked().empty()) Fault("a picture was refused without a message");
    }
    kestrix::FreeGeoEntityList(items);
    factory.Release();
    ui::ModalScript::Instance().Stop();
    return 0;
}
