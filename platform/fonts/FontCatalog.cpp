/*
 * Lists the installed outline fonts through fontconfig and picks the face that draws a font
 * description. LoadState builds a configuration and a sorted font list as one State;
 * InstalledFonts and Resolve lock the mutex, let RefreshIfStale replace that State when fontconfig
 * finds it out of date, and then read it. The lookups by family, face name and file work on the
 * copy that InstalledFonts returns and so take no lock of their own. Resolve leaves the choice to
 * fontconfig and then looks up the chosen face in the list.
 */
#include "platform/fonts/FontCatalog.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <unordered_set>

#include "platform/fonts/FontError.h"
#include "platform/fonts/detail/Fontconfig.h"

namespace fonts {

using detail::PatternPtr;

struct FontCatalog::State {
    detail::ConfigPtr config;
    std::vector<InstalledFont> fonts;
};

namespace {

constexpr int kSyntheticBoldFrom = 600;

// An empty optional equals neither name, so a font without a stated format is Other.
OutlineFormat FormatNamed(const std::optional<std::string>& name) {
    if (name == "TrueType") return OutlineFormat::TrueType;
    if (name == "CFF") return OutlineFormat::Cff;
    return OutlineFormat::Other;
}

std::optional<InstalledFont> ReadInstalledFont(const FcPattern* pattern) {
    InstalledFont font;
    font.familyNames = detail::StringValues(pattern, FC_FAMILY);
    const auto file = detail::StringValue(pattern, FC_FILE);
    if (font.familyNames.empty() || !file) return std::nullopt;
    font.file = *file;
    font.styleName = detail::StringValue(pattern, FC_STYLE).value_or("");
    // Without a stated full name the family and style are joined: "Sans" and "Bold" give "Sans
    // Bold", and an empty style leaves "Sans".
    font.fullName = detail::StringValue(pattern, FC_FULLNAME)
                        .value_or(font.FamilyName() + (font.styleName.empty() ? "" : " " + font.styleName));
    font.faceIndex = static_cast<int>(detail::NumberValue(pattern, FC_INDEX).value_or(0));
    // Fontconfig has its own weight scale, where regular is 80 and bold 200; converted these are
    // 400 and 700, the scale requests use.
    if (const auto weight = detail::NumberValue(pattern, FC_WEIGHT))
        font.weight = static_cast<int>(FcWeightToOpenTypeDouble(*weight));
    // Oblique counts as italic too; a missing slant counts as upright.
    font.italic = detail::NumberValue(pattern, FC_SLANT).value_or(FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
    font.format = FormatNamed(detail::StringValue(pattern, FC_FONTFORMAT));
    return font;
}

using SortKeyType = std::tuple<std::string, int, bool, std::string, std::filesystem::path, int>;

SortKeyType SortKey(const InstalledFont& font) {
    return {detail::FoldCase(font.FamilyName()), font.weight, font.italic, font.styleName, font.file, font.faceIndex};
}

std::vector<InstalledFont> ListOutlineFonts(FcConfig* config) {
    PatternPtr pattern(FcPatternBuild(nullptr, FC_OUTLINE, FcTypeBool, FcTrue, FC_SCALABLE, FcTypeBool, FcTrue,
                                      static_cast<char*>(nullptr)));
    // The listed patterns carry only the properties named here, so each one that ReadInstalledFont
    // or the loop below reads must be in this list. The null pointer ends the arguments.
    detail::ObjectSetPtr objects(FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE, FC_INDEX, FC_WEIGHT,
                                                  FC_SLANT, FC_FONTFORMAT, FC_VARIABLE, static_cast<char*>(nullptr)));
    if (!pattern || !objects) throw FontError("out of memory listing fonts");
    detail::FontSetPtr set(FcFontList(config, pattern.get(), objects.get()));
    std::vector<std::pair<SortKeyType, InstalledFont>> keyed;
    for (int i = 0; set && i < set->nfont; ++i) {
        // A variable font is listed once more as a whole, beside its named instances.
        if (detail::BoolValue(set->fonts[i], FC_VARIABLE).value_or(false)) continue;
        if (auto font = ReadInstalledFont(set->fonts[i])) keyed.emplace_back(SortKey(*font), std::move(*font));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<InstalledFont> fonts;
    fonts.reserve(keyed.size());
    for (auto& entry : keyed) fonts.push_back(std::move(entry.second));
    return fonts;
}

// Font by font rather than as a font folder: fontconfig would leave a cache file behind for every
// folder it scans, in the shared cache folder.
void AddFontsOfFolder(FcConfig* config, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::skip_permission_denied, error);
    if (error || !fs::is_directory(folder, error))
        throw FontError("cannot read the fonts in '" + folder.string() + "'");
    for (; entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        if (error) throw FontError("cannot read the fonts in '" + folder.string() + "'");
        // Files that are not fonts are passed over.
        if (entries->is_regular_file(error))
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(entries->path().c_str()));
    }
}

// The generic family that stands in when the named face is missing, from the logical font's
// pitch and family.
const char* GenericFamily(std::uint8_t pitchAndFamily) {
    // The low two bits give the pitch and the high four the family. Fixed pitch is tested first,
    // so a fixed-pitch roman font falls back to "monospace", not "serif".
    if ((pitchAndFamily & 0x03) == kFixedPitch) return "monospace";
    switch (pitchAndFamily & 0xF0) {
    case kFamilyRoman:
        return "serif";
    case kFamilyModern:
        return "monospace";
    case kFamilyScript:
        return "cursive";
    case kFamilyDecorative:
        return "fantasy";
    default:
        return "sans-serif";
    }
}

// The language a character set is for, so that a face covering it is preferred.
const char* LanguageOfCharset(std::uint8_t charset) {
    switch (charset) {
    case kShiftJisCharset:
        return "ja";
    case kHangulCharset:
        return "ko";
    case kGb2312Charset:
        return "zh-cn";
    case kChineseBig5Charset:
        return "zh-tw";
    case kGreekCharset:
        return "el";
    case kTurkishCharset:
        return "tr";
    case kHebrewCharset:
        return "he";
    case kArabicCharset:
        return "ar";
    case kRussianCharset:
        return "ru";
    case kThaiCharset:
        return "th";
    default:
        return nullptr;
    }
}

PatternPtr MatchPattern(const FontDescription& description) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) throw FontError("out of memory matching a font");
    FcPattern* p = pattern.get();
    const auto addString = [p](const char* object, const char* value) {
        FcPatternAddString(p, object, reinterpret_cast<const FcChar8*>(value));
    };
    // Fontconfig prefers families added earlier, so the requested name goes before the generic
    // one.
    if (!description.faceName.empty()) addString(FC_FAMILY, description.faceName.c_str());
    addString(FC_FAMILY, GenericFamily(description.pitchAndFamily));
    // Zero or less becomes the normal weight; 1200 is cut to 1000, the top of the OpenType scale.
    const int weight = description.weight <= 0 ? kWeightNormal : std::min(description.weight, 1000);
    FcPatternAddDouble(p, FC_WEIGHT, FcWeightFromOpenTypeDouble(weight));
    FcPatternAddInteger(p, FC_SLANT, description.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (const char* language = LanguageOfCharset(description.charset)) addString(FC_LANG, language);
    // These two are preferences in a match, not filters, so Resolve tests FC_OUTLINE again on the
    // result.
    FcPatternAddBool(p, FC_OUTLINE, FcTrue);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    return pattern;
}

// The name among the font's names that the request names, if any.
std::optional<std::string> NameAnswering(const InstalledFont& font, const std::string& requested) {
    if (requested.empty()) return std::nullopt;
    for (const std::string& family : font.familyNames)
        if (detail::EqualIgnoringCaseAndBlanks(family, requested)) return family;
    if (detail::EqualIgnoringCaseAndBlanks(font.fullName, requested)) return font.fullName;
    return std::nullopt;
}

// Bytes outside A to Z stay as they are, so UTF-8 names are not damaged and the locale plays no
// part.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

std::unique_ptr<FontCatalog::State> FontCatalog::LoadState(const std::vector<std::filesystem::path>& extraFolders) {
    auto state = std::make_unique<FontCatalog::State>();
    // This is a configuration of its own, not fontconfig's current one, so the extra folders added
    // to it do not show elsewhere. They must be added before the fonts are listed.
    state->config.reset(FcInitLoadConfigAndFonts());
    if (!state->config) throw FontError("the font configuration cannot be loaded");
    for (const auto& folder : extraFolders) AddFontsOfFolder(state->config.get(), folder);
    state->fonts = ListOutlineFonts(state->config.get());
    return state;
}

FontCatalog::FontCatalog() : FontCatalog(std::vector<std::filesystem::path>{}) {}

// LoadState reads the member, as the parameter has been moved from; extraFolders_ must therefore
// be declared before state_.
FontCatalog::FontCatalog(std::vector<std::filesystem::path> extraFolders)
    : extraFolders_(std::move(extraFolders)), state_(LoadState(extraFolders_)) {}

FontCatalog::~FontCatalog() = default;

std::shared_ptr<const FontCatalog> FontCatalog::System() {
    static const std::shared_ptr<const FontCatalog> catalog = std::make_shared<const FontCatalog>();
    return catalog;
}

// Needs the mutex held, since it replaces state_. The assignment happens only after LoadState has
// succeeded, so a failed reload leaves the old state whole and the next call tries again.
void FontCatalog::RefreshIfStale() const {
    if (FcConfigUptoDate(state_->config.get())) return;
    try {
        state_ = LoadState(extraFolders_);
    } catch (const FontError&) {
        // Keep answering from the fonts known so far.
    }
}

std::vector<InstalledFont> FontCatalog::InstalledFonts() const {
    std::lock_guard lock(mutex_);
    RefreshIfStale();
    return state_->fonts;
}

std::vector<std::string> FontCatalog::FamilyNames() const {
    std::vector<std::string> names;
    // Names differing only in case are given once, in the spelling met first in the sorted list.
    std::unordered_set<std::string> seen;
    for (const InstalledFont& font : InstalledFonts())
        for (const std::string& family : font.familyNames)
            if (seen.insert(detail::FoldCase(family)).second) names.push_back(family);
    return names;
}

std::optional<ResolvedFace> FontCatalog::Resolve(const FontDescription& description) const {
    std::lock_guard lock(mutex_);
    RefreshIfStale();
    FcConfig* config = state_->config.get();
    PatternPtr pattern = MatchPattern(description);
    // Fontconfig expects its rules and then its defaults to be applied to a pattern before
    // matching.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    if (!match || !detail::BoolValue(match.get(), FC_OUTLINE).value_or(false)) return std::nullopt;
    auto matched = ReadInstalledFont(match.get());
    if (!matched) return std::nullopt;
    // The listed entry, so that a resolved face reads the same as in the font list.
    const auto listed = std::find_if(state_->fonts.begin(), state_->fonts.end(), [&](const InstalledFont& font) {
        return font.file == matched->file && font.faceIndex == matched->faceIndex;
    });
    ResolvedFace face;
    face.font = listed != state_->fonts.end() ? *listed : *matched;
    const auto answering = NameAnswering(face.font, description.faceName);
    // A fallback is a face that bears the requested name neither among its family names nor as its
    // full name; an empty request also ends as one.
    face.fallback = !answering;
    face.familyName = answering.value_or(face.font.FamilyName());
    // Bold is made up only where the font lacks it: a request for 700 thickens a face of 400 but
    // not one of 600, and a request for 500 thickens none.
    face.synthesis.bold = description.weight >= kSyntheticBoldFrom && face.font.weight < kSyntheticBoldFrom;
    face.synthesis.italic = description.italic && !face.font.italic;
    return face;
}

std::optional<InstalledFont> FontCatalog::FindFontFile(std::string_view faceName) const {
    const std::string name(faceName);
    const auto fonts = InstalledFonts();
    // All full names are tried before any family name, so an exact face wins over a family that
    // sorts earlier.
    for (const InstalledFont& font : fonts)
        if (detail::EqualIgnoringCase(font.fullName, name)) return font;
    std::optional<InstalledFont> best;
    const auto distanceFromRegular = [](const InstalledFont& font) {
        // Tuples compare italic first, so an upright font of weight 900 beats an italic of normal
        // weight. Equal distances keep the font that was listed first.
        return std::make_tuple(font.italic, std::abs(font.weight - kWeightNormal));
    };
    for (const InstalledFont& font : fonts) {
        const bool named =
            std::any_of(font.familyNames.begin(), font.familyNames.end(),
                        [&](const std::string& family) { return detail::EqualIgnoringCase(family, name); });
        if (named && (!best || distanceFromRegular(font) < distanceFromRegular(*best))) best = font;
    }
    return best;
}

std::optional<InstalledFont> FontCatalog::FindFontByFile(std::string_view fileName) const {
    const std::filesystem::path wanted(fileName);
    if (wanted.empty()) return std::nullopt;
    // A bare name such as "song.ttf" matches in any folder and ignores ASCII case; with a folder,
    // the whole path must match as written, apart from "." and ".." parts, which are resolved in
    // the text alone.
    const bool bareName = !wanted.has_parent_path();
    const std::string wantedName = AsciiLower(wanted.filename().string());
    std::optional<InstalledFont> found;
    for (const InstalledFont& font : InstalledFonts()) {
        const bool same = bareName ? AsciiLower(font.file.filename().string()) == wantedName
                                   : font.file.lexically_normal() == wanted.lexically_normal();
        // One file may hold several faces; the lowest index wins, and on a tie the font listed
        // first.
        if (same && (!found || font.faceIndex < found->faceIndex)) found = font;
    }
    return found;
}

}  // namespace fonts
