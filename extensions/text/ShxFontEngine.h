#pragma once
// The SHX outline engine (engine 1 of the font manager): characters of the compiled shape fonts in
// the SHX font folders (the data folder's "shx", then the program's), one unit high above the base
// line, as core curves (arcs as Bezier chains) made by the walk the command library's outline
// service uses too.
//
// Font names are bare file names, with or without ".shx" in any case, looked up among the folders'
// files without regard to case, the first folder first. Whatever hands a name in (Default.ini, a project, an inline
// font code of a text, the font dialog), a name that could reach a file outside the folder is refused here, before any
// file is opened, and LastError says so.
#include <filesystem>
#include <string>
#include <vector>

#include "commands/draw/shx/ShxCoreOutline.h"
#include "extensions/text/FontEngine.h"

namespace marrowby {

using kestrix::ShxCurveConverter;

class CShxFontEngine : public CFontEngine {
public:
    // Over the SHX font folders (fonts::ShxFontFolders).
    CShxFontEngine();
    // Over a folder of the caller's.
    explicit CShxFontEngine(std::filesystem::path folder);
    // Over folders of the caller's, the first first.
    explicit CShxFontEngine(std::vector<std::filesystem::path> folders);

    // FALSE for a null out pointer, a refused name, a font missing from the folder, and a font that
    // cannot be opened or is broken (it loads empty); LastError names it. A character that neither
    // sound font draws answers TRUE with no set. Reader curves of an unknown kind add nothing and
    // show one "非法" box for the call.
    BOOL GetOutline(std::string_view character, ISet** outline) override;
    void SetFont(const std::string& fontName, const std::string& bigFontName) override;
    // Flag non-zero the small fonts, 0 the big fonts, as titles sorted without regard to case; a
    // title of an earlier folder hides the same title of a later one.
    BOOL GetFontName(std::int32_t listFlag, std::int32_t index, std::string& name) override;
    BOOL GetFontCount(std::int32_t listFlag, std::int32_t& count) override;
    BOOL GetEngineType(std::int32_t& type) override;

    const std::string& FontName() const { return fontName_; }
    const std::string& BigFontName() const { return bigFontName_; }

private:
    void ScanFolder();
    const std::vector<std::string>& List(std::int32_t listFlag) const {
        return listFlag != 0 ? smallFonts_ : bigFonts_;
    }

    std::vector<std::filesystem::path> folders_;
    std::string fontName_;
    std::string bigFontName_;
    std::vector<std::string> smallFonts_;
    std::vector<std::string> bigFonts_;
};

}  // namespace marrowby
