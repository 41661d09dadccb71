#pragma once
// The file net.bmp: a 1-bit bitmap with a white and a black palette entry, whose rows are
// written top line first while the screen runs, and which takes its name only once complete.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace halftone {

struct OutputLayout;

constexpr int kNetHeaderSize = 62;
inline constexpr const char* kNetBitmapName = "net.bmp";

// File header, information header and palette (white, then black) of the layout. The dots per
// metre are trunc(L x 1000 / Wmm) and trunc(Hout x 1000 / Hmm), held to what the signed 32-bit
// fields can say.
std::array<std::uint8_t, kNetHeaderSize> NetBitmapHeader(const OutputLayout& layout, double widthMm, double heightMm);

// The bitmap being written. It lives under a temporary name beside net.bmp until Commit renames
// it; dropped before that, it removes itself, so net.bmp is never partial.
class NetBitmapFile {
public:
    // Starts the file in `folder` with its header; null when the file cannot be made or written.
    static std::unique_ptr<NetBitmapFile> Create(const std::filesystem::path& folder,
                                                 std::span<const std::uint8_t> header);
    ~NetBitmapFile();
    NetBitmapFile(const NetBitmapFile&) = delete;
    NetBitmapFile& operator=(const NetBitmapFile&) = delete;

    // False once any write has failed (the failure sticks).
    bool WriteRow(std::span<const std::uint8_t> row);
    // Flushes and closes the file, then puts it in net.bmp's place; false when a step failed,
    // and the temporary file is gone either way.
    bool Commit();

    const std::filesystem::path& TargetPath() const { return target_; }

private:
    NetBitmapFile(std::FILE* file, std::filesystem::path temporary, std::filesystem::path target);
    void Discard();

    std::FILE* file_;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    bool failed_ = false;
};

}  // namespace halftone
