#pragma once
// Reading and writing picture files, from and to paths or memory.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/image/Format.h"
#include "platform/image/Image.h"

namespace image {

struct LoadOptions {
    // Files that claim more pixels are refused before anything is allocated.
    std::int64_t maxPixels = kMaxPixels;
    // Only the hinted format is tried: data of another format fails like undecodable data, for
    // callers whose file names promise one format (an Unknown hint then decodes nothing).
    bool hintedFormatOnly = false;
};

enum class TiffCompression { None, Lzw, PackBits, Deflate, Jpeg, CcittGroup3, CcittGroup4 };

struct SaveOptions {
    int jpegQuality = 90;  // 1..100, for JPEG and for TIFF with JPEG compression
    // CCITT compressions apply to 1-bit pictures only (others are refused); JPEG compression
    // writes a grey or 24-bit picture.
    TiffCompression tiffCompression = TiffCompression::Lzw;
    bool pnmAscii = false;  // PBM/PGM/PPM as text (P1/P2/P3) instead of binary (P4/P5/P6)
    // JPEG 2000: 0 is lossless; otherwise the compression ratio (e.g. 20 for 20:1).
    int jpeg2000Ratio = 0;
    bool runLengthEncoding = false;  // TGA and Sun raster: write run-length encoded pixels
};

// Decodes a picture. The hinted format is tried first; when it is Unknown or fails, the format
// the bytes' signature names is tried, then every other format. The error is that of the
// format the file looked like, or UnknownFormat.
Result<Image> DecodeImage(std::span<const std::uint8_t> data, ImageFormat hint = ImageFormat::Unknown,
                          const LoadOptions& options = {});
// The same for a file; an Unknown hint takes the format of the file's extension.
Result<Image> LoadImage(const std::filesystem::path& file, ImageFormat hint = ImageFormat::Unknown,
                        const LoadOptions& options = {});

// Encodes a picture in a format. Each format writes the depths it holds and converts the others
// (for instance GIF reduces a 24-bit picture to 256 colours, JPEG writes palette pictures as
// 24-bit or grey, WBMP thresholds to black and white).
Result<std::vector<std::uint8_t>> EncodeImage(const Image& picture, ImageFormat format,
                                              const SaveOptions& options = {});
// Writes the file anew; an Unknown format takes that of the file's extension. The bytes go to a
// temporary file beside it that is then renamed over it (win::ReplaceFileAtomically): on failure
// an existing file stays as it was and no partial file is left behind. A read-only file is not
// replaced (FileError).
Status SaveImage(const Image& picture, const std::filesystem::path& file, ImageFormat format = ImageFormat::Unknown,
                 const SaveOptions& options = {});

// A whole file's bytes (refused above 2 GiB).
Result<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file);

}  // namespace image
