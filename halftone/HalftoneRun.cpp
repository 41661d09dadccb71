#include "halftone/HalftoneRun.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "halftone/CHalftoneProgressWnd.h"
#include "halftone/DotScreen.h"
#include "halftone/HalftoneMessages.h"
#include "halftone/HalftoneState.h"
#include "platform/image/Convert.h"
#include "platform/image/ImageFile.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"

namespace halftone {

namespace {

struct Reader {
    const char* extension;
    image::ImageFormat format;
};

// The readers the extension may choose; every other extension is refused, whatever the file
// holds, and so is a file whose content is of another format than its extension names.
constexpr Reader kReaders[] = {{".bmp", image::ImageFormat::Bmp},
                               {".jpg", image::ImageFormat::Jpeg},
                               {".jpeg", image::ImageFormat::Jpeg},
                               {".gif", image::ImageFormat::Gif},
                               {".tga", image::ImageFormat::Tga}};

std::optional<image::ImageFormat> ReaderOfExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Reader& reader : kReaders)
        if (extension == reader.extension) return reader.format;
    return std::nullopt;
}

int Fail(const std::string& text, unsigned icon = MB_ICONEXCLAMATION) {
    ShowHalftoneBox(text, icon);
    return kFailed;
}

void build_gray_plane(HalftoneState& state) {
    const image::Image& picture = state.picture;
    const auto width = static_cast<std::size_t>(picture.width());
    state.greyPlane.assign(width * static_cast<std::size_t>(picture.height()), 0);
    for (std::int32_t line = 0; line < picture.height(); ++line) {
        const std::uint8_t* pixel = picture.storedRow(line);
        std::uint8_t* grey = state.greyPlane.data() + static_cast<std::size_t>(line) * width;
        for (std::size_t x = 0; x < width; ++x, pixel += 3)
            grey[x] = static_cast<std::uint8_t>((pixel[0] + pixel[1] + pixel[2]) / 3);
    }
}

// Writes the dot rows of source line `line` (from the top) that the decimation keeps: rows
// q = line x n ... line x n + n - 1 with q mod m = 0. The others are never screened.
bool screen_row(const HalftoneState& state, const DotScreen& screen, std::int64_t line,
                std::vector<std::uint8_t>& packed, NetBitmapFile& output) {
    const OutputLayout& layout = state.layout;
    const auto width = static_cast<std::size_t>(state.picture.width());
    const std::int64_t storedLine = state.picture.height() - 1 - line;
    const std::span<const std::uint8_t> grey(state.greyPlane.data() + static_cast<std::size_t>(storedLine) * width,
                                             width);
    const std::int64_t first = line * layout.rowRepeat;
    const std::int64_t end = first + layout.rowRepeat;
    for (std::int64_t q = (first + layout.rowStep - 1) / layout.rowStep * layout.rowStep; q < end;
         q += layout.rowStep) {
        std::fill(packed.begin(), packed.end(), 0);
        screen.screen_row(q, grey, layout.columnRepeat, packed);
        if (!output.WriteRow(packed)) return false;
    }
    return true;
}

// The data folder, or nothing when even the program's own folder cannot be found.
std::optional<std::filesystem::path> OutputFolder() {
    try {
        std::filesystem::path folder = win::DataFolder();
        if (!folder.empty()) return folder;
    } catch (const std::filesystem::filesystem_error&) {}
    return std::nullopt;
}

std::unique_ptr<CHalftoneProgressWnd> OpenProgress(int height) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto window = std::make_unique<CHalftoneProgressWnd>();
    if (!window->Create(nullptr, QStringLiteral("Calculating data, please wait...."), true)) return nullptr;
    window->SetRange(0, height, 1);
    return window;
}

}  // namespace

int load_image(const char* path, double widthMm, double heightMm) {
    if (!IsPositiveSize(widthMm) || !IsPositiveSize(heightMm))
        return Fail(ComputeLayout({1, 1, widthMm, heightMm, 1, 1, 1}).error);
    if (!path) return Fail(kUnknownImage);
    const std::filesystem::path file(path);
    const std::optional<image::ImageFormat> format = ReaderOfExtension(file);
    if (!format) return Fail(kUnknownImage);
    image::LoadOptions options;
    options.hintedFormatOnly = true;
    auto decoded = image::LoadImage(file, *format, options);
    if (!decoded || decoded->isNull()) return Fail(kUnknownImage);
    auto converted = image::ConvertBitDepth(*decoded, 24);
    if (!converted) return Fail(kUnknownImage);

    // A new picture ends whatever the last run left, a bitmap half written included.
    ForgetRun();
    HalftoneState& state = State();
    state.picture = std::move(*converted);
    state.widthMm = widthMm;
    state.heightMm = heightMm;
    return kDone;
}

int init_halftone(float dotsPerMmX, float dotsPerMmY, float scanGapMm) {
    HalftoneState& state = State();
    state.output.reset();
    const std::optional<std::filesystem::path> folder = OutputFolder();
    if (!folder) return Fail(kNoFolder, MB_ICONERROR);
    // An old bitmap would pass for the result of this run if this one failed.
    std::error_code ignored;
    std::filesystem::remove(*folder / kNetBitmapName, ignored);
    if (state.picture.isNull()) return Fail(kNoPictureLoaded);

    state.dotsPerMmX = dotsPerMmX;
    state.dotsPerMmY = dotsPerMmY;
    state.scanGapMm = scanGapMm;
    const LayoutResult computed = ComputeLayout({state.picture.width(), state.picture.height(), state.widthMm,
                                                 state.heightMm, dotsPerMmX, dotsPerMmY, scanGapMm});
    if (!computed.error.empty()) return Fail(computed.error);
    state.layout = computed.layout;

    const auto header = NetBitmapHeader(state.layout, state.widthMm, state.heightMm);
    auto output = NetBitmapFile::Create(*folder, header);
    if (!output) return kFailed;
    build_gray_plane(state);
    state.output = std::move(output);
    return kDone;
}

int run_halftone(int dotSize) {
    HalftoneState& state = State();
    if (!state.output) return Fail(state.picture.isNull() ? kNoPictureLoaded : kNotSetUp);
    // The bitmap belongs to this call alone, refused or not: another HT_HalfTone needs a new
    // HT_Init, and a refused one leaves no partial file behind.
    const std::unique_ptr<NetBitmapFile> output = std::move(state.output);
    if (dotSize < 1 || dotSize > 3) return Fail(kBadDotSize);
    state.dotSize = dotSize;

    const DotScreen screen(state.dotsPerMmX, state.dotsPerMmY, dotSize);
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(state.layout.stride));
    const std::int32_t height = state.picture.height();
    const std::unique_ptr<CHalftoneProgressWnd> progress = OpenProgress(height);
    for (std::int32_t line = 0; line < height; ++line) {
        if (!screen_row(state, screen, line, packed, *output))
            return Fail(kNotWritten + output->TargetPath().string(), MB_ICONERROR);
        if (!progress) continue;
        progress->StepIt();
        progress->PumpMessages(true);
        if (progress->Cancelled()) {
            // The partial bitmap goes with the state; the next run starts with a new picture.
            ForgetRun();
            return kCancelled;
        }
    }
    if (progress) progress->OnCancel();
    if (!output->Commit()) return Fail(kNotWritten + output->TargetPath().string(), MB_ICONERROR);
    return kDone;
}

}  // namespace halftone
