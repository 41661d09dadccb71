#include "extensions/text/ShxFontEngine.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "commands/draw/shx/ShxFontFile.h"
#include "platform/com/Bstr.h"
#include "platform/fonts/ShxFontName.h"
#include "platform/ui/ModalRunner.h"

namespace marrowby {

namespace {

constexpr std::string_view kShxExtension = ".shx";

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

bool IsBareName(const std::string& name) {
    const com::Bstr wide = com::Bstr::FromUtf8(name);
    return fonts::IsBareShxFontName(wide.View());
}

// The folder's regular files, by name without regard to case: Linux lists a folder in no fixed
// order, and the operator's lists must not change between runs.
std::vector<std::filesystem::path> FontFilesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError)) continue;
        const std::string name = it->path().filename().string();
        if (AsciiLower(name).ends_with(kShxExtension)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        const std::string left = a.filename().string(), right = b.filename().string();
        const std::string lowLeft = AsciiLower(left), lowRight = AsciiLower(right);
        return lowLeft != lowRight ? lowLeft < lowRight : left < right;
    });
    return files;
}

// Where a font name leads: no file for an empty name, else the file of the first folder that the
// name (with ".shx" added when it holds none) names without regard to case, or why there is none.
struct FontLookup {
    std::optional<std::filesystem::path> file;
    std::string error;
};

std::string FolderList(const std::vector<std::filesystem::path>& folders) {
    std::string list;
    for (const std::filesystem::path& folder : folders) list += (list.empty() ? "\"" : "\", \"") + folder.string();
    return list + "\"";
}

FontLookup FindFont(const std::vector<std::filesystem::path>& folders, const std::string& name) {
    if (name.empty()) return {};
    if (!IsBareName(name))
        return {std::nullopt,
                "The SHX font name \"" + name + "\" is refused: it is not a file name of the font folder."};
    std::string fileName = name;
    if (AsciiLower(fileName).find(kShxExtension) == std::string::npos) fileName += kShxExtension;
    if (auto file = fonts::FindShxFontFile(folders, fileName)) return {std::move(file), {}};
    return {std::nullopt, "The SHX font \"" + name + "\" is not in the font folder " + FolderList(folders) + "."};
}

const std::filesystem::path* PathOf(const FontLookup& lookup) { return lookup.file ? &*lookup.file : nullptr; }

}  // namespace

CShxFontEngine::CShxFontEngine() : CShxFontEngine(fonts::ShxFontFolders()) {}

CShxFontEngine::CShxFontEngine(std::filesystem::path folder)
    : CShxFontEngine(std::vector<std::filesystem::path>{std::move(folder)}) {}

CShxFontEngine::CShxFontEngine(std::vector<std::filesystem::path> folders) : folders_(std::move(folders)) {
    ScanFolder();
}

void CShxFontEngine::ScanFolder() {
    std::vector<std::string> earlier;
    for (const std::filesystem::path& folder : folders_) {
        std::vector<std::string> here;
        for (const std::filesystem::path& file : FontFilesOf(folder)) {
            // A title the outline would refuse is never offered.
            const std::string title = file.stem().string();
            if (!IsBareName(title)) continue;
            // The outline takes an earlier folder's file of a title: the list offers that one.
            const std::string key = AsciiLower(title);
            if (std::find(earlier.begin(), earlier.end(), key) != earlier.end()) continue;
            here.push_back(key);
            switch (kestrix::ShxFontFile::GetFileKind(file)) {
            case 0:
                smallFonts_.push_back(title);
                break;
            case 1:
                bigFonts_.push_back(title);
                break;
            default:
                break;
            }
        }
        earlier.insert(earlier.end(), here.begin(), here.end());
    }
    const auto byTitle = [](const std::string& a, const std::string& b) {
        const std::string lowA = AsciiLower(a), lowB = AsciiLower(b);
        return lowA != lowB ? lowA < lowB : a < b;
    };
    std::sort(smallFonts_.begin(), smallFonts_.end(), byTitle);
    std::sort(bigFonts_.begin(), bigFonts_.end(), byTitle);
}

BOOL CShxFontEngine::GetOutline(std::string_view character, ISet** outline) {
    if (!outline) return FALSE;
    SetLastError({});
    const FontLookup small = FindFont(folders_, fontName_);
    if (!small.error.empty()) {
        SetLastError(small.error);
        return FALSE;
    }
    const FontLookup big = FindFont(folders_, bigFontName_);
    const auto code = static_cast<std::uint32_t>(CharacterCode(character));
    kestrix::ShxCoreOutline found = kestrix::CalcShxCoreOutline(PathOf(small), PathOf(big), code);
    // One box for the call, however many curves the reader made of a kind we do not know.
    if (found.unknownCurves > 0) MessageBox(nullptr, QStringLiteral("非法"), QString(), MB_OK);
    // A broken font must not quietly drop the operator's text from the mark: unlike a character
    // the font lacks, it fails and names the file.
    if (found.unreadableFont) {
        SetLastError("The SHX font file \"" + found.unreadableFont->string() + "\" cannot be read.");
        return FALSE;
    }
    if (!found.curves && !big.error.empty()) {
        SetLastError(big.error);
        return FALSE;
    }
    if (found.curves) *outline = found.curves.Detach();
    return TRUE;
}

void CShxFontEngine::SetFont(const std::string& fontName, const std::string& bigFontName) {
    fontName_ = fontName;
    bigFontName_ = bigFontName;
}

BOOL CShxFontEngine::GetFontName(std::int32_t listFlag, std::int32_t index, std::string& name) {
    const std::vector<std::string>& list = List(listFlag);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return FALSE;
    name = list[static_cast<std::size_t>(index)];
    return TRUE;
}

BOOL CShxFontEngine::GetFontCount(std::int32_t listFlag, std::int32_t& count) {
    count = static_cast<std::int32_t>(List(listFlag).size());
    return TRUE;
}

BOOL CShxFontEngine::GetEngineType(std::int32_t& type) {
    type = kShxEngine;
    return TRUE;
}

}  // namespace marrowby
