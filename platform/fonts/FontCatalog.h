#pragma once
// The installed fonts, through fontconfig: the font list the text dialogs show, the choice of a
// face for a font description (with a stand-in when the named face is not installed), and the
// font list that ties face names to font files.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/FontDescription.h"
#include "platform/fonts/FontFace.h"
#include "platform/fonts/ScaledFont.h"

namespace fonts {

// One installed face with outlines.
struct InstalledFont {
    // The family names the face answers to, its main (usually English) name first; never empty.
    // A face of a style family ("DejaVu Sans Condensed") also lists its wider family ("DejaVu
    // Sans").
    std::vector<std::string> familyNames;
    std::string styleName;  // "Bold Oblique"
    std::string fullName;   // "DejaVu Sans Bold Oblique"
    std::filesystem::path file;
    int faceIndex = 0;  // face within a collection file (and named instance of a variable font)
    int weight = 400;   // 100 to 900
    bool italic = false;
    OutlineFormat format = OutlineFormat::Other;

    const std::string& FamilyName() const { return familyNames.front(); }
    friend bool operator==(const InstalledFont&, const InstalledFont&) = default;
};

struct ResolvedFace {
    InstalledFont font;
    // The name the face is used under: the requested name as the font spells it when the face
    // was found, else the stand-in's family name.
    std::string familyName;
    // The requested face is not installed (or no face was named) and another face stands in: the
    // font configuration's choice for the requested name, in the end the generic family of the
    // description's pitch and family (a sans-serif face for the Swiss family, the default).
    bool fallback = false;
    // Bold or italic asked for but not installed for the face, to be made from it.
    Synthesis synthesis;
};

class FontCatalog {
public:
    // The fonts installed on the system. Throws FontError when fontconfig cannot be loaded.
    FontCatalog();
    // The installed fonts and those in the given folders (fonts shipped with the program, tests).
    // Throws FontError when a folder cannot be read.
    explicit FontCatalog(std::vector<std::filesystem::path> extraFolders);
    ~FontCatalog();
    FontCatalog(const FontCatalog&) = delete;
    FontCatalog& operator=(const FontCatalog&) = delete;

    // The one catalog of installed fonts that the program shares.
    static std::shared_ptr<const FontCatalog> System();

    // Every installed face with outlines, sorted by family name (without regard to case), weight,
    // slant and style. Fonts installed or removed while the program runs show up at the next call
    // once fontconfig notices the change.
    std::vector<InstalledFont> InstalledFonts() const;

    // The family names of InstalledFonts, each once, compared without regard to case, in that
    // order: the list of TrueType fonts the text dialogs offer.
    std::vector<std::string> FamilyNames() const;

    // The face that draws the description, none only when no outline font is installed at all.
    std::optional<ResolvedFace> Resolve(const FontDescription& description) const;

    // Face name to font file, as the system's font list maps them: a full name ("DejaVu Sans
    // Bold") gives that face, a family name its regular face. Without regard to case; no stand-in.
    std::optional<InstalledFont> FindFontFile(std::string_view faceName) const;

    // Font file to face: a bare file name ("DejaVuSans.ttf") is compared with the installed files'
    // names without regard to case, a path with the installed paths exactly. The first face of a
    // collection file answers.
    std::optional<InstalledFont> FindFontByFile(std::string_view fileName) const;

private:
    struct State;

    static std::unique_ptr<State> LoadState(const std::vector<std::filesystem::path>& extraFolders);
    void RefreshIfStale() const;

    std::vector<std::filesystem::path> extraFolders_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<State> state_;
};

}  // namespace fonts
