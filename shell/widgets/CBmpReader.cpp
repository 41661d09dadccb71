/*
 * Turns a bitmap file into the packed block that CDibPicture draws from. Load reads the whole file
 * into memory and passes it to ParseBitmapFile, which has ReadLayout check sizes and offsets
 * against the file's length before any part is copied. The picture is touched last, by SetPicture,
 * so a failure on the way leaves the old one in place. Failures travel as error codes up to Load,
 * which reports them and returns 0.
 */
#include "shell/widgets/CBmpReader.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>

#include "platform/gdi/Dib.h"

namespace shell {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"

// Puts the bytes together in little-endian order, whatever their alignment. The caller must make
// sure that four bytes exist at the position.
std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// The fields of the headers that decide where everything lies.
struct BitmapLayout {
    std::uint64_t pixelOffset = 0;  // from the start of the file
    std::uint64_t infoSize = 0;     // header and colour masks
    std::uint64_t colorCount = 0;   // entries of the colour table
    std::uint64_t rowsSize = 0;
    int bitCount = 0;
};

bool AcceptedDepth(int bits, std::uint32_t compression) {
    if (compression == gdi::BI_BITFIELDS) return bits == 32;
    return compression == gdi::BI_RGB && (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
}

std::optional<BitmapLayout> ReadLayout(std::span<const std::uint8_t> file) {
    // The file header plus the smallest accepted info header, 54 bytes, must be there before any
    // field is read.
    if (file.size() < kFileHeaderSize + 40) return std::nullopt;
    if ((file[0] | file[1] << 8) != kBitmapSignature) return std::nullopt;
    gdi::BITMAPINFOHEADER header;
    std::memcpy(&header, file.data() + kFileHeaderSize, sizeof header);
    if (header.biSize < 40 || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == std::numeric_limits<std::int32_t>::min() ||
        !AcceptedDepth(header.biBitCount, header.biCompression))
        return std::nullopt;
    BitmapLayout layout;
    layout.bitCount = header.biBitCount;
    layout.pixelOffset = ReadU32(file, 10);
    layout.infoSize = header.biSize;
    // With a 40-byte header the three colour masks of 4 bytes follow it; larger headers hold them
    // within their own size.
    if (header.biSize == 40 && header.biCompression == gdi::BI_BITFIELDS) layout.infoSize += 12;
    layout.colorCount = header.biClrUsed;
    if (layout.bitCount <= 8) {
        const std::uint64_t most = std::uint64_t{1} << layout.bitCount;
        // A count of 0 means a full table: 16 entries at 4 bits, 256 at 8.
        if (layout.colorCount == 0) layout.colorCount = most;
        if (layout.colorCount > most) return std::nullopt;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives
    // 16 bytes. The 64-bit type matters, as width times depth can exceed 32 bits.
    const std::uint64_t stride = (std::uint64_t(header.biWidth) * layout.bitCount + 31) / 32 * 4;
    const std::int64_t height = header.biHeight;
    // A negative height means rows stored from the top down; only its magnitude counts for the
    // size.
    layout.rowsSize = stride * std::uint64_t(height < 0 ? -height : height);
    const std::uint64_t tableEnd = kFileHeaderSize + layout.infoSize + 4 * layout.colorCount;
    // The order matters: the offset is known to lie within the file before it is subtracted, so
    // the unsigned difference cannot wrap.
    if (tableEnd > file.size() || layout.pixelOffset < tableEnd || layout.pixelOffset > file.size() ||
        layout.rowsSize > file.size() - layout.pixelOffset)
        return std::nullopt;
    return layout;
}

LogicalPalette MakePalette(std::span<const std::uint8_t> table) {
    LogicalPalette palette;
    // The file stores blue, green, red and a spare byte, so the bytes 10, 20, 30, 0 become red 30,
    // green 20, blue 10.
    for (std::size_t at = 0; at + 4 <= table.size(); at += 4)
        palette.palPalEntry.push_back({table[at + 2], table[at + 1], table[at], 0});
    return palette;
}

}  // namespace

platform::Result<PackedBitmap, FileErrorCode> ParseBitmapFile(std::span<const std::uint8_t> file) {
    const auto layout = ReadLayout(file);
    if (!layout) return kFileBadFormat;
    const std::size_t headerAndTable = std::size_t(layout->infoSize + 4 * layout->colorCount);
    PackedBitmap bitmap;
    bitmap.memory.reserve(headerAndTable + std::size_t(layout->rowsSize));
    const auto info = file.subspan(kFileHeaderSize, headerAndTable);
    const auto rows = file.subspan(std::size_t(layout->pixelOffset), std::size_t(layout->rowsSize));
    bitmap.memory.assign(info.begin(), info.end());
    // The rows go directly behind the colour table, so any gap the file leaves before its pixel
    // data is dropped.
    bitmap.memory.insert(bitmap.memory.end(), rows.begin(), rows.end());
    // The drawing layer's own reader has the last word, because SetPicture would empty the picture
    // if it refused the block.
    if (!gdi::DibReader::OpenPacked(bitmap.memory)) return kFileBadFormat;
    bitmap.colorCount = static_cast<std::uint16_t>(layout->colorCount);
    // The info part ends with the colour table, so what follows the header and masks is exactly 4
    // bytes per colour.
    if (layout->bitCount <= 8) bitmap.palette = MakePalette(info.subspan(std::size_t(layout->infoSize)));
    return bitmap;
}

int CBmpReader::Recognize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[2] = {};
    // A file that is missing or shorter than two bytes fails the read and gives 0. A 1 does not
    // promise that Load will accept the file.
    return in.read(signature, 2) && signature[0] == 'B' && signature[1] == 'M' ? 1 : 0;
}

int CBmpReader::Load(const std::filesystem::path& file, CDibPicture& picture) {
    std::error_code error;
    std::ifstream in;
    // The error-code form keeps a missing file from throwing. Directories and devices are never
    // opened and are reported as not opened.
    if (std::filesystem::is_regular_file(file, error)) in.open(file, std::ios::binary);
    if (!in.is_open()) {
        ReportFileError(kFileNotOpened);
        return 0;
    }
    // Covers both the file's bytes and the packed copy, which exist side by side for a while.
    try {
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto bitmap = ParseBitmapFile(bytes);
        if (!bitmap) {
            ReportFileError(bitmap.error());
            return 0;
        }
        picture.SetPicture(std::move(bitmap->memory), std::move(bitmap->palette), bitmap->colorCount);
        return 1;
    } catch (const std::bad_alloc&) {
        ReportFileError(kFileOutOfMemory);
        return 0;
    }
}

}  // namespace shell
