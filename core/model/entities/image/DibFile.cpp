/*
 * Converts between the bytes of a bitmap file and a packed DIB. Reading fills one BmpLayout in
 * three steps, headers, then colour table, then pixels, each relying on fields set by the one
 * before; AssembleBlock then copies the located pieces into a new block. Writing builds the whole
 * file in memory with SaveDIB before WriteWholeFile touches the disk. Both directions report
 * failure as an image error with a reason, while ReadBmpResolution stands apart, reads just the
 * leading headers and answers with a bool.
 */
#include "core/model/entities/image/DibFile.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "platform/image/Image.h"
#include "platform/image/ImageFile.h"

namespace ux {

namespace {

constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"

using image::ErrorKind;
using image::MakeError;

// Copies the bytes instead of casting the pointer, because file fields such as the one at offset
// 10 are not aligned for their type. The caller must have checked that offset + sizeof(T) lies
// within the bytes.
template <class T>
T ReadAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <class T>
void WriteAt(std::vector<std::uint8_t>& bytes, std::size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

image::Error Corrupt(const std::string& what) { return MakeError(ErrorKind::Corrupt, "bitmap file: " + what); }

// The size test comes first, so the two signature bytes are read only from a file that has them.
bool HasBmpSignature(std::span<const std::uint8_t> file) {
    return file.size() >= kBmpFileHeaderSize && ReadAt<std::uint16_t>(file, 0) == kBmpSignature;
}

// What the file's headers say, checked against each other and against the file's size.
struct BmpLayout {
    // Its biHeight is made positive while reading; topDown keeps the sign.
    gdi::BITMAPINFOHEADER info;
    std::uint32_t fileHeaderSize = 0;  // of the info header as stored in the file
    bool topDown = false;
    std::size_t masksAt = 0;  // 0: no colour masks
    // Entries the table really has, with a biClrUsed of 0 already replaced by the full count for
    // the depth.
    std::uint32_t colours = 0;
    std::size_t tableAt = 0;
    std::uint64_t pixelBytes = 0;
    std::size_t pixelsAt = 0;
};

std::optional<image::Error> CheckDepthAndCompression(const gdi::BITMAPINFOHEADER& info, bool topDown) {
    const int bits = info.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Corrupt(std::to_string(bits) + " bits per pixel is not a bitmap depth");
    const std::uint32_t compression = info.biCompression;
    const bool allowed = compression == gdi::BI_RGB || (compression == gdi::BI_RLE8 && bits == 8) ||
                         (compression == gdi::BI_RLE4 && bits == 4) ||
                         (compression == gdi::BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!allowed)
        return MakeError(ErrorKind::Unsupported, "bitmap file: compression " + std::to_string(compression) + " with " +
                                                     std::to_string(bits) + " bits per pixel");
    // Run-length data has no fixed row size, so AssembleBlock could not reverse its rows; this
    // refusal lets it divide the pixel bytes evenly by the height.
    if (topDown && compression != gdi::BI_RGB && compression != gdi::BI_BITFIELDS)
        return Corrupt("a top-down bitmap cannot be run-length encoded");
    return std::nullopt;
}

std::optional<image::Error> ReadInfoHeader(std::span<const std::uint8_t> file, BmpLayout& layout) {
    if (!HasBmpSignature(file)) return MakeError(ErrorKind::UnknownFormat, "not a bitmap file: no \"BM\" signature");
    // Four more bytes are needed to read the header's own size field, which decides how the rest
    // is judged.
    if (file.size() < kBmpFileHeaderSize + 4) return Corrupt("the header is cut off");
    layout.fileHeaderSize = ReadAt<std::uint32_t>(file, kBmpFileHeaderSize);
    if (layout.fileHeaderSize == kCoreHeaderSize)
        return MakeError(ErrorKind::Unsupported, "bitmap file: the 12-byte core header is not read");
    if (layout.fileHeaderSize < kInfoHeaderSize)
        return Corrupt("the header size " + std::to_string(layout.fileHeaderSize) + " is invalid");
    // The subtraction cannot wrap, as the file is known to hold at least 18 bytes here. Together
    // with the minimum of 40 bytes above, this covers the copy into layout.info.
    if (file.size() - kBmpFileHeaderSize < layout.fileHeaderSize) return Corrupt("the header is cut off");
    std::memcpy(&layout.info, file.data() + kBmpFileHeaderSize, sizeof layout.info);
    gdi::BITMAPINFOHEADER& info = layout.info;
    // The smallest 32-bit height is refused because its negation below would overflow.
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == std::numeric_limits<std::int32_t>::min())
        return Corrupt("the size " + std::to_string(info.biWidth) + " x " + std::to_string(info.biHeight) +
                       " is empty");
    layout.topDown = info.biHeight < 0;
    if (layout.topDown) info.biHeight = -info.biHeight;
    // Multiplied in 64 bits: 65536 x 65536 would overflow a 32-bit product and slip past the
    // limit.
    if (std::int64_t{info.biWidth} * info.biHeight > image::kMaxPixels)
        return MakeError(ErrorKind::TooLarge, "bitmap file: " + std::to_string(info.biWidth) + " x " +
                                                  std::to_string(info.biHeight) + " pixels is too large");
    return CheckDepthAndCompression(info, layout.topDown);
}

// Colour masks and table: where they are and whether the file holds them.
std::optional<image::Error> LocateColourTable(std::span<const std::uint8_t> file, BmpLayout& layout) {
    const gdi::BITMAPINFOHEADER& info = layout.info;
    const std::uint64_t afterHeader = kBmpFileHeaderSize + std::uint64_t{layout.fileHeaderSize};
    std::uint64_t tableAt = afterHeader;
    if (info.biCompression == gdi::BI_BITFIELDS) {
        // A 40-byte header has its masks behind it; the longer ones hold them at the same place inside.
        layout.masksAt = kBmpFileHeaderSize + kInfoHeaderSize;
        // With a 40-byte header the masks push the table back; with a 108-byte one they lie inside
        // it, at file offset 54, and the table starts at 122.
        if (layout.fileHeaderSize == kInfoHeaderSize) tableAt += kColourMaskBytes;
    }
    // 2, 16 or 256 entries for 1, 4 or 8 bits. Deeper pictures need no table, but one announced by
    // biClrUsed is still located and kept.
    const std::uint32_t byDepth = info.biBitCount <= 8 ? (1u << info.biBitCount) : 0;
    layout.colours = info.biClrUsed != 0 ? info.biClrUsed : byDepth;
    if (info.biBitCount <= 8 && layout.colours > byDepth)
        return Corrupt(std::to_string(layout.colours) + " colours do not fit " + std::to_string(info.biBitCount) +
                       " bits per pixel");
    // Computed in 64 bits, so a huge biClrUsed cannot wrap around to a small end that passes the
    // test.
    const std::uint64_t tableEnd = tableAt + std::uint64_t{layout.colours} * 4;
    if (tableEnd > file.size()) return Corrupt("the colour table is cut off");
    layout.tableAt = static_cast<std::size_t>(tableAt);
    return std::nullopt;
}

std::optional<image::Error> LocatePixels(std::span<const std::uint8_t> file, BmpLayout& layout) {
    const gdi::BITMAPINFOHEADER& info = layout.info;
    const bool encoded = info.biCompression == gdi::BI_RLE8 || info.biCompression == gdi::BI_RLE4;
    // The length of encoded rows cannot be derived from the size, so biSizeImage has to give it.
    // Plain rows are padded to four bytes: 10 x 3 pixels at 24 bits take 32 * 3 = 96 bytes.
    const std::uint64_t needed =
        encoded ? info.biSizeImage : DIBRowBytes(info.biWidth, info.biBitCount) * std::uint64_t(info.biHeight);
    if (needed == 0) return Corrupt("the size of the encoded pixels is missing");
    const std::uint64_t tableEnd = layout.tableAt + std::uint64_t{layout.colours} * 4;
    const std::uint32_t offBits = ReadAt<std::uint32_t>(file, 10);
    // A stored offset of 0 is taken to mean that the pixels follow the table directly. A larger
    // offset may leave a gap, which is not copied.
    const std::uint64_t pixelsAt = offBits != 0 ? offBits : tableEnd;
    if (pixelsAt < tableEnd) return Corrupt("the pixels start inside the headers");
    // The first comparison guards the subtraction, which would wrap for an offset beyond the end
    // of the file.
    if (pixelsAt > file.size() || file.size() - pixelsAt < needed)
        return Corrupt("the file holds " + std::to_string(pixelsAt > file.size() ? 0 : file.size() - pixelsAt) +
                       " bytes of pixels; " + std::to_string(info.biWidth) + " x " + std::to_string(info.biHeight) +
                       " at " + std::to_string(info.biBitCount) + " bits needs " + std::to_string(needed));
    layout.pixelBytes = needed;
    layout.pixelsAt = static_cast<std::size_t>(pixelsAt);
    return std::nullopt;
}

DibBlock AssembleBlock(std::span<const std::uint8_t> file, const BmpLayout& layout) {
    const std::size_t maskBytes = layout.masksAt ? kColourMaskBytes : 0;
    const std::size_t tableBytes = std::size_t{layout.colours} * 4;
    const auto pixelBytes = static_cast<std::size_t>(layout.pixelBytes);
    DibBlock block(kInfoHeaderSize + maskBytes + tableBytes + pixelBytes);
    gdi::BITMAPINFOHEADER header = layout.info;
    header.biSize = kInfoHeaderSize;
    // The stored count must match the table copied below, since a reader of the block finds the
    // pixels by it.
    header.biClrUsed = layout.colours;
    header.biSizeImage = static_cast<std::uint32_t>(pixelBytes);
    StoreInfoHeader(block, header);
    std::uint8_t* out = block.data() + kInfoHeaderSize;
    if (maskBytes) out = std::copy_n(file.data() + layout.masksAt, maskBytes, out);
    out = std::copy_n(file.data() + layout.tableAt, tableBytes, out);
    const std::uint8_t* pixels = file.data() + layout.pixelsAt;
    if (!layout.topDown) {
        std::copy_n(pixels, pixelBytes, out);
        return block;
    }
    // Rows are copied in reverse: with a height of 3, file row 0 becomes row 2, row 1 stays and
    // row 2 becomes row 0.
    const std::size_t rowBytes = pixelBytes / static_cast<std::size_t>(header.biHeight);
    for (std::int32_t row = 0; row < header.biHeight; ++row)
        std::copy_n(pixels + static_cast<std::size_t>(row) * rowBytes, rowBytes,
                    out + static_cast<std::size_t>(header.biHeight - 1 - row) * rowBytes);
    return block;
}

}  // namespace

image::Result<DibBlock> ReadDIBFromFile(std::span<const std::uint8_t> file) {
    BmpLayout layout;
    if (auto error = ReadInfoHeader(file, layout)) return *error;
    if (auto error = LocateColourTable(file, layout)) return *error;
    if (auto error = LocatePixels(file, layout)) return *error;
    return AssembleBlock(file, layout);
}

image::Result<DibBlock> ReadDIBFile(const std::filesystem::path& file) {
    auto bytes = image::ReadFileBytes(file);
    if (!bytes) return bytes.error();
    return ReadDIBFromFile(*bytes);
}

image::Result<std::vector<std::uint8_t>> SaveDIB(DibBytes dib) {
    const auto header = ReadDibHeader(dib);
    if (!header || header->headerSize != kInfoHeaderSize)
        return MakeError(ErrorKind::Unsupported, "only pictures with a 40-byte header are written as bitmap files");
    const auto offset = DIBBitsOffset(dib);
    if (!offset) return Corrupt("the picture's colour table is cut off");
    const bool encoded = header->compression == gdi::BI_RLE8 || header->compression == gdi::BI_RLE4;
    // Widened before negating, so even the smallest 32-bit height has a positive counterpart. The
    // sign matters only for this size: a top-down picture is written with its negative height and
    // row order unchanged.
    const std::int64_t height = header->height < 0 ? -std::int64_t{header->height} : header->height;
    const std::uint64_t pixelBytes =
        encoded ? header->sizeImage : DIBRowBytes(header->width, header->bitCount) * static_cast<std::uint64_t>(height);
    if (pixelBytes == 0) return Corrupt("the picture has no pixels");
    if (dib.size() - *offset < pixelBytes) return Corrupt("the picture's block is shorter than its rows");
    const std::uint64_t fileSize = kBmpFileHeaderSize + *offset + pixelBytes;
    // The file header stores the total size in 32 bits.
    if (fileSize > std::numeric_limits<std::uint32_t>::max())
        return MakeError(ErrorKind::TooLarge, "the picture is too large for a bitmap file");

    // Zero filled, which leaves the reserved bytes 6 to 9 at 0.
    std::vector<std::uint8_t> file(static_cast<std::size_t>(fileSize));
    WriteAt<std::uint16_t>(file, 0, kBmpSignature);
    WriteAt<std::uint32_t>(file, 2, static_cast<std::uint32_t>(fileSize));
    WriteAt<std::uint32_t>(file, 10, static_cast<std::uint32_t>(kBmpFileHeaderSize + *offset));
    // Bytes of the block behind the last pixel are left out.
    std::copy_n(dib.data(), static_cast<std::size_t>(*offset + pixelBytes), file.data() + kBmpFileHeaderSize);
    // Comes after the copy, which would otherwise overwrite it; the caller's block keeps its own
    // value.
    WriteAt<std::uint32_t>(file, kBmpFileHeaderSize + offsetof(gdi::BITMAPINFOHEADER, biSizeImage),
                           static_cast<std::uint32_t>(pixelBytes));
    return file;
}

image::Status WriteWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed explicitly so that an error while flushing the last bytes shows in the stream state
    // and is reported.
    if (out) out.close();
    if (out) return {};
    // Taken before the removal, which may change errno.
    const std::string reason = std::strerror(errno);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return MakeError(ErrorKind::FileError, "cannot write " + file.string() + ": " + reason);
}

image::Status SaveDIBFile(DibBytes dib, const std::filesystem::path& file) {
    auto bytes = SaveDIB(dib);
    // A refused picture returns before the file is opened, so an existing file keeps its contents.
    if (!bytes) return bytes.error();
    return WriteWholeFile(file, *bytes);
}

// Looks at the first 54 bytes only and checks neither depth nor compression, so it can also answer
// for files that ReadDIBFromFile refuses. Either output may be null.
bool ReadBmpResolution(const std::filesystem::path& file, std::int32_t* xPelsPerMeter, std::int32_t* yPelsPerMeter) {
    std::ifstream in(file, std::ios::binary);
    std::uint8_t headers[kBmpFileHeaderSize + kInfoHeaderSize] = {};
    if (!in.read(reinterpret_cast<char*>(headers), sizeof headers)) return false;
    if (!HasBmpSignature(headers) || ReadAt<std::uint32_t>(headers, kBmpFileHeaderSize) < kInfoHeaderSize) return false;
    gdi::BITMAPINFOHEADER info;
    std::memcpy(&info, headers + kBmpFileHeaderSize, sizeof info);
    if (xPelsPerMeter) *xPelsPerMeter = info.biXPelsPerMeter;
    if (yPelsPerMeter) *yPelsPerMeter = info.biYPelsPerMeter;
    return true;
}

}  // namespace ux
