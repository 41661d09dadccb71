/*
 * Lays out a complete .bmp file in one byte vector, which Save then writes as it stands. Create
 * drops the old picture first and fills the vector only after its checks pass, so an empty vector
 * marks an object without a picture, and Save refuses it. Pixels are set through StoredRow between
 * the two calls.
 */
#include "app/technics/raster/DibImage.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/win/FileDescriptor.h"

namespace technics {

namespace {

constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kInfoHeaderSize = 40;

// Stores the low byte first whatever the host's byte order or the alignment of the target: 0x4D42
// becomes 0x42, 0x4D.
void PutU16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t value) {
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}

}  // namespace

bool DibImage::Create(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel) {
    Release();
    if (width < 1 || height < 1 || (bitsPerPixel != 1 && bitsPerPixel != 24)) return false;
    const std::int64_t colours = bitsPerPixel == 1 ? 2 : 0;
    // Rounds the row up to whole 32-bit words: 33 pixels of 1 bit give 64 / 32 * 4 = 8 bytes, 5
    // pixels of 24 bits give 151 / 32 * 4 = 16.
    rowLength_ = (static_cast<std::int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    bitsOffset_ = kFileHeaderSize + kInfoHeaderSize + 4 * colours;
    const std::int64_t imageSize = rowLength_ * height;
    const std::int64_t fileSize = bitsOffset_ + imageSize;
    // The header's size field has 32 bits, so a larger file is refused before memory is taken.
    if (fileSize > 0xFFFFFFFFll) return false;
    // The zero fill also supplies each header field not set below, such as compression and
    // resolutions.
    bytes_.assign(static_cast<std::size_t>(fileSize), 0);
    std::uint8_t* at = bytes_.data();
    PutU16(at, 0x4D42);  // "BM"
    PutU32(at + 2, static_cast<std::uint32_t>(fileSize));
    PutU32(at + 10, static_cast<std::uint32_t>(bitsOffset_));
    at += kFileHeaderSize;
    PutU32(at, kInfoHeaderSize);
    PutU32(at + 4, static_cast<std::uint32_t>(width));
    PutU32(at + 8, static_cast<std::uint32_t>(height));
    PutU16(at + 12, 1);
    PutU16(at + 14, static_cast<std::uint32_t>(bitsPerPixel));
    PutU32(at + 20, static_cast<std::uint32_t>(imageSize));
    PutU32(at + 32, static_cast<std::uint32_t>(colours));
    if (colours == 2) PutU32(at + kInfoHeaderSize + 4, 0x00FFFFFF);  // entry 1 white; entry 0 stays black
    width_ = width;
    height_ = height;
    return true;
}

void DibImage::Release() {
    // Swapping with a temporary gives the memory back; clear would keep the capacity.
    std::vector<std::uint8_t>().swap(bytes_);
    width_ = height_ = 0;
    rowLength_ = bitsOffset_ = 0;
}

bool DibImage::Save(const std::filesystem::path& path) const {
    if (bytes_.empty()) return false;
    win::FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file.IsOpen()) return false;
    // A write error may surface only on close, so both must succeed before the file is kept.
    if (win::WriteAll(file.get(), bytes_) == 0 && file.Close()) return true;
    ::unlink(path.c_str());
    return false;
}

}  // namespace technics
