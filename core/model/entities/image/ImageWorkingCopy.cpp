/*
 * Turns a stored picture and its settings into the picture to be shown or saved, in a fixed order:
 * resampling, brightness and contrast, colour treatment, inversion, mirroring, rotation. The steps
 * up to inversion go through the image kit and are skipped together when the settings ask for none
 * of them; mirroring and rotation then work on the packed copy. The loading functions end in
 * PictureFromImage, the same conversion that the kit's steps end in. The source picture is read,
 * never changed.
 */
#include "core/model/entities/image/ImageWorkingCopy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/model/entities/image/DibTransform.h"
#include "platform/image/Adjust.h"
#include "platform/image/Convert.h"
#include "platform/image/Dither.h"
#include "platform/image/ImageFile.h"
#include "platform/image/PackedDib.h"

namespace ux {

namespace {

constexpr double kInchesPerMillimetre = 0.03937007874015748;
constexpr std::uint8_t kThresholdLevel = 128;

image::Error InvalidSettings(std::string message) {
    return image::MakeError(image::ErrorKind::InvalidArgument, std::move(message));
}

// Must stay in step with the test in ResampledSize: if this one says no and nothing else needs the
// kit, that function is not reached at all.
bool Resamples(const ImageSettings& settings, double widthMm, double heightMm) {
    return widthMm > 0.001 && heightMm > 0.001 && settings.dpi > 0;
}

// When this is false the packed bytes are copied as they are, without a round trip through
// decoding.
bool NeedsTheKit(const ImageSettings& settings, double widthMm, double heightMm) {
    return settings.bright != 0 || settings.contrast != 0 || settings.imageType != 0 || settings.reverseColour ||
           Resamples(settings, widthMm, heightMm);
}

void ApplyColourTreatment(image::Image& picture, const ImageSettings& settings) {
    switch (settings.imageType) {
    case 1:
        picture = image::ConvertToGrey(picture);
        break;
    case 2:
        picture = image::Dither(picture, image::DitherMethodFromCode(settings.ditherMode));
        break;
    case 3:
        picture = image::Threshold(picture, kThresholdLevel);
        break;
    default:
        break;
    }
    // Inversion comes after the treatment, so it swaps the finished black and white instead of
    // shifting what the threshold or dithering sees.
    if (settings.reverseColour) image::Invert(picture);
}

// Brightness and contrast, resampling, colour treatment, inversion. Resampling takes the
// nearest pixel and the colour adjustment works pixel by pixel, so resampling the packed picture
// first gives the same result and spares decoding the whole of a large picture that is drawn
// at a lower resolution.
image::Result<DibBlock> ProcessWithKit(DibBytes dib, const ImageSettings& settings, double widthMm, double heightMm) {
    auto size = ResampledSize(settings.dpi, widthMm, heightMm);
    if (!size) return size.error();
    DibBlock resampled;
    // Two separate tests: the result above may be an error, or a success holding no size, which
    // means that no resampling is wanted.
    if (*size) {
        auto made = ResampleDIB(dib, (*size)->width, (*size)->height);
        if (!made) return made;
        resampled = std::move(*made);
        // The view now points into resampled, which is declared outside this block so that it is
        // still alive when the kit decodes it.
        dib = resampled;
    }
    auto decoded = image::ImageFromPackedDib(dib);
    if (!decoded) return decoded.error();
    image::Image& picture = *decoded;
    // Done before the treatment, so brightness can decide which pixels end up on either side of
    // the threshold.
    image::AdjustBrightnessContrast(picture, settings.bright, settings.contrast);
    ApplyColourTreatment(picture, settings);
    return PictureFromImage(picture);
}

image::Status Mirror(DibBlock& dib, const ImageSettings& settings) {
    // Leaves early so that a picture whose rows cannot be mirrored still passes when no mirroring
    // is asked for.
    if (!settings.upsideDown && !settings.leftRight) return {};
    const auto layout = UncompressedLayout(dib);
    const auto rows = FindDIBBits(std::span<std::uint8_t>(dib));
    // Both flags may be set; the two flips in turn then equal a half turn.
    for (const auto& [wanted, across] : {std::pair{settings.upsideDown, false}, std::pair{settings.leftRight, true}}) {
        if (!wanted) continue;
        if (!layout || !FlipDIB(rows, layout->width, layout->height, layout->bitCount, across))
            return image::MakeError(image::ErrorKind::Unsupported, "the picture's rows cannot be mirrored");
    }
    return {};
}

// Whole degrees, counter-clockwise for a positive angle: the rows turn the other way round.
image::Result<DibBlock> Rotate(DibBlock dib, double angle) {
    // Must come before the cast below, since converting an infinite or NaN value to int is
    // undefined.
    if (!std::isfinite(angle))
        return InvalidSettings("the rotation angle " + std::to_string(angle) + " is not a number");
    // 90.7 is cut to 90 and negated to -90, which RotateDIB reads as 270 clockwise, that is 90
    // counter-clockwise. The remainder is taken before the cast, so a huge angle still fits an
    // int, and 0.9 gives no turn.
    const int turn = static_cast<int>(std::fmod(-std::trunc(angle), 360.0));
    if (turn == 0) return dib;
    return RotateDIB(dib, turn);
}

}  // namespace

image::Result<DibBlock> PictureFromImage(const image::Image& picture) {
    // 32-bit pictures are brought down to 24 bits, so the packed picture carries no alpha channel;
    // other depths are packed as they are.
    if (picture.bitsPerPixel() != 32) return image::PackedDibFromImage(picture);
    auto opaque = image::ConvertBitDepth(picture, 24);
    if (!opaque) return opaque.error();
    return image::PackedDibFromImage(*opaque);
}

image::Result<DibBlock> LoadPicture(const std::filesystem::path& file, int imageType) {
    auto loaded = image::LoadImage(file, static_cast<image::ImageFormat>(imageType));
    if (!loaded) return loaded.error();
    return PictureFromImage(*loaded);
}

image::Result<DibBlock> DecodePicture(std::span<const std::uint8_t> bytes) {
    auto decoded = image::DecodeImage(bytes);
    if (!decoded) return decoded.error();
    return PictureFromImage(*decoded);
}

image::Result<std::optional<PixelSize>> ResampledSize(std::int32_t dpi, double widthMm, double heightMm) {
    // Written as a negated "greater than" so that a NaN size also means no resampling.
    if (!(widthMm > 0.001 && heightMm > 0.001 && dpi > 0)) return std::optional<PixelSize>{};
    const double perMillimetre = dpi * kInchesPerMillimetre;
    // 300 DPI is about 11.811 pixels per millimetre, so 50 mm gives 590.55 and is cut to 590. A
    // side that comes out below one pixel is raised to 1.
    const double width = std::max(1.0, std::trunc(perMillimetre * widthMm));
    const double height = std::max(1.0, std::trunc(perMillimetre * heightMm));
    // Compared as doubles before any cast. As both sides are at least 1, a product within the
    // limit also keeps each side within 32 bits.
    if (!(width * height <= static_cast<double>(image::kMaxPixels)))
        return InvalidSettings("at " + std::to_string(dpi) + " DPI, " + std::to_string(widthMm) + " x " +
                               std::to_string(heightMm) + " mm would take " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels, more than a picture may have");
    return std::optional<PixelSize>{PixelSize{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)}};
}

image::Result<DibBlock> BuildWorkingCopy(DibBytes picture, const ImageSettings& settings, double widthMm,
                                         double heightMm) {
    auto copy = NeedsTheKit(settings, widthMm, heightMm) ? ProcessWithKit(picture, settings, widthMm, heightMm)
                                                         : image::Result<DibBlock>(CopyHandle(picture));
    if (!copy) return copy;
    // Mirroring must precede the turn: after a single mirroring, the reverse order would show the
    // picture turned the opposite way.
    if (auto mirrored = Mirror(*copy, settings); !mirrored) return mirrored.error();
    return Rotate(std::move(*copy), settings.rotateAngle);
}

}  // namespace ux
