#include "extensions/marktext/MarkTextFonts.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/com/Bstr.h"
#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/ShxFontName.h"
#include "platform/win/DataFolder.h"

namespace marrowby {

namespace {

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

thread_local CFontManager* g_fontManagerOverride = nullptr;

}  // namespace

void UseFontManager(CFontManager* manager) { g_fontManagerOverride = manager; }

CFontManager& SharedFontManager() {
    if (g_fontManagerOverride) return *g_fontManagerOverride;
    thread_local std::map<std::filesystem::path, std::unique_ptr<CFontManager>> managers;
    std::unique_ptr<CFontManager>& manager = managers[win::DataFolder()];
    if (!manager) manager = std::make_unique<CFontManager>();
    return *manager;
}

namespace {

std::string LookUpTrueTypeFace(std::string_view fileName) {
    try {
        const auto font = fonts::FontCatalog::System()->FindFontByFile(fileName);
        if (!font) return {};
        return font->fullName.empty() ? font->FamilyName() : font->fullName;
    } catch (const std::exception&) {
        // Without a font configuration no file names a face.
        return {};
    }
}

// How long a file's face is kept: a drawing of thousands of texts asks for the same few files,
// each text once a line, and every question to the font list checks its folders. A font
// installed since is found a second later.
constexpr auto kFaceLifetime = std::chrono::seconds(1);

struct KnownFace {
    std::string face;
    std::chrono::steady_clock::time_point found;
};

}  // namespace

std::string FindTrueTypeFace(std::string_view fileName) {
    if (fileName.empty() || fileName.find_first_of("/\\") != std::string_view::npos) return {};
    thread_local std::map<std::string, KnownFace> known;
    const auto now = std::chrono::steady_clock::now();
    KnownFace& entry = known[AsciiLower(fileName)];
    if (entry.found == std::chrono::steady_clock::time_point{} || now - entry.found > kFaceLifetime)
        entry = {LookUpTrueTypeFace(fileName), now};
    return entry.face;
}

bool ShxFileExists(std::string_view name) {
    if (name.empty() || !fonts::IsBareShxFontName(com::Bstr::FromUtf8(name).View())) return false;
    return fonts::FindShxFontFile(fonts::ShxFontFolders(), name).has_value();
}

}  // namespace marrowby
