/*
 * Turns an image embedded in an Illustrator document into a BMP file. The image line yields an
 * AiRasterHeader, whose size and depth fix the stride that sizes the bitmap. AiHexDecoder gathers
 * hexadecimal data into bytes, and AiRasterRows turns file rows into a padded, bottom-up bitmap
 * that WriteAiRasterBitmap passes to the picture manager. ReserveAiRasterFile claims a name by
 * leaving an empty file under it. Only the decoder keeps state between calls.
 */
#include "commands/formats/postscript/AiRaster.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/formats/io/PathInterpreter.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/com/Runtime.h"
#include "platform/com/Variant.h"

namespace kestrix {

namespace {

std::string_view AiWithoutFirst(std::string_view token) { return token.empty() ? token : token.substr(1); }
std::string_view AiWithoutLast(std::string_view token) {
    return token.empty() ? token : token.substr(0, token.size() - 1);
}

int AiHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

std::optional<AiRasterHeader> ParseAiRasterHeader(const std::vector<std::string>& tokens, double divisor) {
    if (tokens.size() < 18) return std::nullopt;
    AiRasterHeader header;
    // Token numbers count from 1 here, so integer(11) reads tokens[10]; the direct accesses below
    // count from 0.
    const auto integer = [&](size_t number) { return PathInteger(tokens[number - 1]); };
    const auto number = [&](std::string_view token) { return PathNumber(token) / divisor; };
    int32_t bitsPerComponent = 0;
    int32_t components = 0;
    // With the bracket joined on, "[0.24" loses its first character and the sixth token its last
    // before they are read as numbers; a bracket of its own moves the four lengths one token on.
    if (tokens[0] != "[") {
        header.a = number(AiWithoutFirst(tokens[0]));
        header.d = number(tokens[3]);
        header.tx = number(tokens[4]);
        header.ty = number(AiWithoutLast(tokens[5]));
        bitsPerComponent = integer(13);
        components = integer(14);
    } else {
        if (tokens.size() < 16) return std::nullopt;
        header.a = number(tokens[1]);
        header.d = number(tokens[4]);
        header.tx = number(tokens[5]);
        header.ty = number(tokens[6]);
        bitsPerComponent = integer(15);
        components = integer(16);
    }
    header.width = integer(11);
    header.height = integer(12);
    // Multiplied in 64 bits, since both factors come from the document. 8 bits by 3 components
    // give 24; a product outside 1 to 64 becomes -1, which AiRasterStride refuses.
    const int64_t bpp = int64_t{bitsPerComponent} * components;
    header.bpp = bpp > 0 && bpp <= 64 ? static_cast<int32_t>(bpp) : -1;
    return header;
}

int64_t AiRasterStride(const AiRasterHeader& header) {
    if (header.width <= 0 || header.height <= 0 || header.bpp <= 0) return -1;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, so 32 bytes for 30 bytes of pixels.
    const int64_t stride = (int64_t{header.width} * header.bpp + 31) / 32 * 4;
    // Dividing the cap by the height avoids a product of stride and height that could overflow.
    if (stride > kAiRasterByteCap / header.height) return -1;
    return stride;
}

std::optional<std::vector<uint8_t>> AiRasterRows(const AiRasterHeader& header, std::string_view fileRows,
                                                 int64_t rowBytes) {
    const int64_t stride = AiRasterStride(header);
    // A file row longer than the stride would run over the next bitmap row, or past the buffer for
    // the first file row, which is copied to the very end.
    if (stride < 0 || rowBytes <= 0 || rowBytes > stride) return std::nullopt;
    if (static_cast<int64_t>(fileRows.size()) < rowBytes * header.height) return std::nullopt;
    std::vector<uint8_t> rows(static_cast<size_t>(stride * header.height), 0);
    for (int64_t row = 0; row < header.height; ++row) {
        const char* source = fileRows.data() + row * rowBytes;
        uint8_t* target = rows.data() + (header.height - 1 - row) * stride;
        std::memcpy(target, source, static_cast<size_t>(rowBytes));
        if (header.bpp == 24) {
            // Only whole pixels are swapped; one or two bytes left at the end of a row stay as
            // they are.
            for (int64_t pixel = 0; pixel + 2 < rowBytes; pixel += 3) std::swap(target[pixel], target[pixel + 2]);
        }
    }
    return rows;
}

void AiHexDecoder::Append(std::string_view hex) {
    taken_ += hex.size();
    for (const char digit : hex) {
        // The first digit waits in high_ until its partner comes, even in a later call: "4" and
        // then "1" give the byte 0x41. A last digit without a partner yields no byte.
        if (high_ < 0) {
            high_ = AiHexValue(digit);
            continue;
        }
        bytes_.push_back(static_cast<char>(high_ << 4 | AiHexValue(digit)));
        high_ = -1;
    }
}

std::optional<std::string> ReserveAiRasterFile(const std::string& base, int number) {
    const std::string stem = base + "_" + std::to_string(number);
    for (int suffix = 0; suffix < 10000; ++suffix) {
        const std::string path = suffix == 0 ? stem + ".bmp" : stem + "_" + std::to_string(suffix) + ".bmp";
        // O_EXCL makes the test for an existing file and its creation one step, so two importers
        // cannot claim the same name.
        const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            ::close(descriptor);
            return path;
        }
        // Only a taken name is worth another suffix; any other error, such as a missing folder,
        // ends the search at once.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

bool WriteAiRasterBitmap(const std::string& path, const AiRasterHeader& header, std::vector<uint8_t> rows) {
    com::ComPtr<IImageDibManage> picture;
    if (FAILED(com::CreateInstance(CLSID_ImageDibManage, &picture)) || !picture) return false;
    com::Variant data;
    data.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(rows.size()));
    if (!data.parray) return false;
    data.vt = VT_ARRAY | VT_UI1;
    void* bytes = nullptr;
    if (FAILED(SafeArrayAccessData(data.parray, &bytes))) return false;
    std::memcpy(bytes, rows.data(), rows.size());
    SafeArrayUnaccessData(data.parray);
    // Swapping with an empty vector really frees the memory, which clear() need not do; otherwise
    // two copies of a large bitmap would be held while the picture is built.
    std::vector<uint8_t>().swap(rows);
    if (FAILED(picture->ConstructDib(header.width, header.height, static_cast<SHORT>(header.bpp), data))) return false;
    VARIANT_BOOL written = VARIANT_FALSE;
    return SUCCEEDED(picture->SaveFile(com::Bstr::FromUtf8(path).Get(), VARIANT_FALSE, 0.0, 0.0, &written)) &&
           written != VARIANT_FALSE;
}

}  // namespace kestrix
