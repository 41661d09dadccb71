#pragma once
// Picture-file readers of the splash window: CImage is the reader interface, CBmpReader reads
// Windows bitmap files into a CDibPicture.
//
// A bitmap file is checked whole before anything of it is used: its headers, colour table and
// every pixel row must lie inside the file, at the pixel-data offset the file names, with rows of
// ((width × bits + 31) / 32) × 4 bytes. 1, 4, 8, 24 and 32 bits per pixel are read (32 bits also
// with colour masks); compressed bitmaps are refused. A refused file is reported once as a wrong
// format and leaves the picture as it was.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/Result.h"
#include "shell/widgets/CDibPicture.h"
#include "shell/widgets/FileError.h"

namespace shell {

class CImage {
public:
    virtual ~CImage() = default;
    // 1 when the reader knows the file's format; 0 here.
    virtual int Recognize(const std::filesystem::path& /*file*/) { return 0; }
    // Reads the file into the picture: 1 on success, 0 on failure; 0 here.
    virtual int Load(const std::filesystem::path& /*file*/, CDibPicture& /*picture*/) { return 0; }
};

// What a bitmap file holds, ready for CDibPicture::SetPicture.
struct PackedBitmap {
    std::vector<std::uint8_t> memory;       // header, colour masks, colour table and rows in one block
    std::optional<LogicalPalette> palette;  // for pictures of 8 bits or fewer
    std::uint16_t colorCount = 0;
};

// Reads the bytes of a whole bitmap file; kFileBadFormat for anything that is not a bitmap this
// reader takes or that does not fit in the bytes.
platform::Result<PackedBitmap, FileErrorCode> ParseBitmapFile(std::span<const std::uint8_t> file);

class CBmpReader : public CImage {
public:
    // Not asked by the splash, which loads without asking; answers by the file's first bytes.
    int Recognize(const std::filesystem::path& file) override;
    // Reports a failure through ReportFileError: a file that cannot be opened quietly, a refused
    // one as a wrong format, a failed allocation as a memory error.
    int Load(const std::filesystem::path& file, CDibPicture& picture) override;
};

}  // namespace shell
