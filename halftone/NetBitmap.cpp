/*
 * Builds the 62-byte header of a 1-bit bitmap and streams the bitmap to disk under a temporary
 * name. Create opens the file and sends the header through the same WriteRow that later takes the
 * rows, so bytes land in call order. A failed write is remembered and makes Commit delete the file
 * instead of renaming it over the target. Destruction without a Commit deletes it too.
 */
#include "halftone/NetBitmap.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "halftone/OutputLayout.h"

namespace halftone {

namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;

// Appends header fields at a single running position, so the order of the calls is the layout on
// disk and the field sizes must add up to kNetHeaderSize.
class HeaderWriter {
public:
    explicit HeaderWriter(std::array<std::uint8_t, kNetHeaderSize>& bytes) : bytes_(bytes) {}
    HeaderWriter& u16(std::uint32_t value) { return put(value, 2); }
    HeaderWriter& u32(std::uint32_t value) { return put(value, 4); }
    HeaderWriter& text(const char* two) {
        bytes_[at_++] = static_cast<std::uint8_t>(two[0]);
        bytes_[at_++] = static_cast<std::uint8_t>(two[1]);
        return *this;
    }

private:
    HeaderWriter& put(std::uint32_t value, int size) {
        // Lowest byte first, whatever the host's byte order: 62 in four bytes becomes 3E 00 00 00.
        for (int i = 0; i < size; ++i) bytes_[at_++] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    std::array<std::uint8_t, kNetHeaderSize>& bytes_;
    std::size_t at_ = 0;
};

std::uint32_t DotsPerMetre(std::int64_t dots, double millimetres) {
    // For example, 1000 dots over 300 mm give trunc(3333.33) = 3333. The clamp must come before
    // the cast, because converting an out-of-range double to an integer is undefined.
    const double perMetre = std::trunc(static_cast<double>(dots) * 1000 / millimetres);
    return static_cast<std::uint32_t>(std::clamp(perMetre, 0.0, double{std::numeric_limits<std::int32_t>::max()}));
}

}  // namespace

std::array<std::uint8_t, kNetHeaderSize> NetBitmapHeader(const OutputLayout& layout, double widthMm, double heightMm) {
    std::array<std::uint8_t, kNetHeaderSize> bytes{};
    // The narrowing loses nothing for a layout that ComputeLayout accepted, as it refuses files
    // above 32 bits.
    const auto rowsSize = static_cast<std::uint32_t>(layout.stride * layout.height);
    HeaderWriter(bytes)
        .text("BM")
        .u32(static_cast<std::uint32_t>(layout.FileSize()))
        .u16(0)
        .u16(0)
        .u32(kNetHeaderSize)
        .u32(40)
        .u32(static_cast<std::uint32_t>(layout.width))
        .u32(static_cast<std::uint32_t>(layout.height))
        .u16(1)
        .u16(1)
        .u32(0)
        .u32(rowsSize)
        .u32(DotsPerMetre(layout.width, widthMm))
        .u32(DotsPerMetre(layout.height, heightMm))
        .u32(0)
        .u32(0)
        .u32(0x00FFFFFF)  // white
        .u32(0);          // black
    return bytes;
}

std::unique_ptr<NetBitmapFile> NetBitmapFile::Create(const std::filesystem::path& folder,
                                                     std::span<const std::uint8_t> header) {
    // mkstemp overwrites the X's in place, so the string holds the real name afterwards. Using the
    // target's own folder lets Commit finish with a plain rename.
    std::string pattern = (folder / ".net.bmp.XXXXXX").string();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) return nullptr;
    std::FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        // Without a stream nothing owns the descriptor or the name yet, so both are released by
        // hand.
        close(descriptor);
        unlink(pattern.c_str());
        return nullptr;
    }
    // Has to come before the first write to the stream.
    std::setvbuf(file, nullptr, _IOFBF, kWriteBuffer);
    std::unique_ptr<NetBitmapFile> bitmap(new NetBitmapFile(file, pattern, folder / kNetBitmapName));
    // On failure the destructor closes and removes the file.
    if (!bitmap->WriteRow(header)) return nullptr;
    return bitmap;
}

NetBitmapFile::NetBitmapFile(std::FILE* file, std::filesystem::path temporary, std::filesystem::path target)
    : file_(file), temporary_(std::move(temporary)), target_(std::move(target)) {}

NetBitmapFile::~NetBitmapFile() { Discard(); }

bool NetBitmapFile::WriteRow(std::span<const std::uint8_t> row) {
    if (!failed_ && file_ && std::fwrite(row.data(), 1, row.size(), file_) != row.size()) failed_ = true;
    return !failed_ && file_;
}

bool NetBitmapFile::Commit() {
    if (!file_) return false;
    // Buffered rows may fail to reach the disk only here or in fclose, so both results count. The
    // stream is closed even after a failed write.
    const bool written = !failed_ && std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    std::error_code error;
    if (written && closed) std::filesystem::rename(temporary_, target_, error);
    if (!written || !closed || error) {
        std::filesystem::remove(temporary_, error);
        return false;
    }
    // The empty path tells Discard that nothing is left to remove.
    temporary_.clear();
    return true;
}

void NetBitmapFile::Discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    if (!temporary_.empty()) std::filesystem::remove(temporary_, ignored);
    temporary_.clear();
}

}  // namespace halftone
