/*
 * Turns one character of an installed outline font into a core set of Beziers. SetFont only stores
 * the face name; GetOutline converts the character to a code, reads its glyph through the font
 * cache and copies the contours into core objects. The family list is filled once, at
 * construction, and serves the name and count queries from then on. Nothing checks the stored face
 * name against that list.
 */
#include "extensions/text/TrueTypeFontEngine.h"

#include <exception>

#include "commands/base/library/CoreCalls.h"
#include "core/interfaces/BezierInterfaces.h"
#include "core/model/entities/text/TrueTypeOutline.h"
#include "platform/fonts/FontCache.h"

namespace marrowby {

namespace {

using kestrix::Call;
using kestrix::CreateCoreObject;

com::ComPtr<IUxGeBezier> BezierOf(const ux::text::BezierChain& chain) {
    auto bezier = CreateCoreObject<IUxGeBezier>(CLSID_UxGeBezier);
    for (const ux::text::ChainPoint& point : chain) Call(bezier, &IUxGeBezier::Add, point.x, point.y);
    return bezier;
}

// One Bezier per contour, in contour order. Each BezierOf result is a temporary that drops its
// reference once Add returns, so the set has to hold its own.
com::ComPtr<ISet> SetOf(const std::vector<ux::text::BezierChain>& contours) {
    auto set = CreateCoreObject<ISet>(CLSID_Set);
    for (const ux::text::BezierChain& chain : contours) Call(set, &ISet::Add, BezierOf(chain).Get());
    return set;
}

std::string UnreadableFontMessage(const ux::text::TrueTypeGlyphRead& read) {
    if (read.file.empty()) return "No font can be found for the face \"" + read.faceName + "\".";
    return "The font \"" + read.faceName + "\" cannot be read from \"" + read.file.string() + "\".";
}

}  // namespace

CTrueTypeFontEngine::CTrueTypeFontEngine() : CTrueTypeFontEngine(fonts::FontCache::Shared()) {}

CTrueTypeFontEngine::CTrueTypeFontEngine(fonts::FontCache& cache) : cache_(cache) { EnumTrueTypeFamilies(); }

void CTrueTypeFontEngine::EnumTrueTypeFamilies() {
    // Without a font configuration there is nothing to list; every outline then fails and says so.
    try {
        families_ = cache_.Catalog().FamilyNames();
    } catch (const std::exception&) {
        families_.clear();
    }
}

BOOL CTrueTypeFontEngine::GetOutline(std::string_view character, ISet** outline) {
    if (!outline) return FALSE;
    SetLastError({});
    const ux::text::TrueTypeGlyphRead read = ux::text::ReadTrueTypeGlyph(cache_, faceName_, CharacterCode(character));
    // A damaged font must not quietly drop the operator's text from the mark: unlike a character
    // the font lacks, it fails, naming the font and its file.
    if (read.status == fonts::GlyphStatus::Failed) {
        SetLastError(UnreadableFontMessage(read));
        return FALSE;
    }
    // A character without a glyph and a glyph without contours both leave *outline as passed, so
    // the caller has to set it to null first to recognise them. Detach hands the reference to the
    // caller, who must release it.
    if (read.status == fonts::GlyphStatus::Found && !read.glyph.contours.empty())
        *outline = SetOf(read.glyph.contours).Detach();
    return TRUE;
}

void CTrueTypeFontEngine::SetFont(const std::string& fontName, const std::string& /*bigFontName*/) {
    faceName_ = fontName;
}

BOOL CTrueTypeFontEngine::GetFontName(std::int32_t listFlag, std::int32_t index, std::string& name) {
    // The index is checked before the flag, and its sign before the cast, which would turn -1 into
    // a huge position.
    if (families_.empty() || index < 0 || static_cast<std::size_t>(index) >= families_.size()) return FALSE;
    name.clear();
    if (listFlag != 0) name = families_[static_cast<std::size_t>(index)];
    return TRUE;
}

BOOL CTrueTypeFontEngine::GetFontCount(std::int32_t listFlag, std::int32_t& count) {
    count = listFlag != 0 ? static_cast<std::int32_t>(families_.size()) : 0;
    return TRUE;
}

BOOL CTrueTypeFontEngine::GetEngineType(std::int32_t& type) {
    type = kTrueTypeEngine;
    return TRUE;
}

}  // namespace marrowby
