/*
 * Answers requests for faces, metrics and glyph outlines and keeps the results for reuse. A
 * description leads to an entry with its resolved face and sized font, and the sized font's
 * address then keys the outlines. One mutex guards the four maps and is held while the private
 * helpers run, but metrics and glyphs are read after it is released. An entry without a font is
 * kept as well, so a description whose file could not be opened stays without one until Clear.
 */
#include "platform/fonts/FontCache.h"

#include <functional>
#include <stdexcept>

#include "platform/fonts/AnsiCode.h"
#include "platform/fonts/FontError.h"

namespace fonts {
namespace {

// Shifting the seed makes the result depend on the order of the calls, so two fields that swap
// values usually hash differently.
void CombineHash(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

std::shared_ptr<const GlyphOutline> UncachedOutline(GlyphStatus status, char32_t character) {
    auto outline = std::make_shared<GlyphOutline>();
    outline->status = status;
    outline->character = character;
    return outline;
}

}  // namespace

std::size_t FontCache::DescriptionHash::operator()(const FontDescription& description) const {
    std::size_t seed = std::hash<std::string>{}(description.faceName);
    CombineHash(seed, std::hash<std::int32_t>{}(description.height));
    CombineHash(seed, std::hash<std::int32_t>{}(description.weight));
    CombineHash(seed, description.italic);
    CombineHash(seed, description.charset);
    CombineHash(seed, description.pitchAndFamily);
    return seed;
}

std::size_t FontCache::OutlineKeyHash::operator()(const OutlineKey& key) const {
    std::size_t seed = std::hash<const void*>{}(key.font);
    CombineHash(seed, key.character);
    CombineHash(seed, key.keepCubics);
    return seed;
}

FontCache::FontCache(std::shared_ptr<const FontCatalog> catalog) : catalog_(std::move(catalog)) {
    // Tests the member, as the parameter has been moved from by now.
    if (!catalog_) throw std::invalid_argument("a font cache needs a font catalog");
}

FontCache& FontCache::Shared() {
    static FontCache cache(FontCatalog::System());
    return cache;
}

std::shared_ptr<const FontFace> FontCache::FaceFor(const InstalledFont& font) {
    // The slot is created before Open runs; if Open throws, it stays null and the next description
    // that needs this face tries again.
    auto& face = faces_[{font.file, font.faceIndex}];
    if (!face) face = FontFace::Open(font.file, font.faceIndex);
    return face;
}

std::shared_ptr<const ScaledFont> FontCache::SizedFontFor(std::shared_ptr<const FontFace> face, std::int32_t height,
                                                          Synthesis synthesis) {
    // The key reads the face's address before the pointer is moved into the new font.
    auto& font = sizedFonts_[{face.get(), height, synthesis.bold, synthesis.italic}];
    if (!font) font = std::make_shared<const ScaledFont>(std::move(face), height, synthesis);
    return font;
}

FontCache::FontEntry FontCache::MakeEntry(const FontDescription& description) {
    FontEntry entry;
    entry.face = catalog_->Resolve(description);
    if (!entry.face) return entry;
    try {
        entry.font = SizedFontFor(FaceFor(entry.face->font), description.height, entry.face->synthesis);
    } catch (const FontError&) {
        // A damaged or vanished font file: the description draws nothing, and says so.
    } catch (const std::invalid_argument&) {
        // A height out of range.
    }
    return entry;
}

const std::shared_ptr<const FontCache::FontEntry>& FontCache::EntryFor(const FontDescription& description) {
    // The reference points into entries_ and ends with Clear, so callers copy what they need
    // before unlocking.
    auto& entry = entries_[description];
    if (!entry) entry = std::make_shared<const FontEntry>(MakeEntry(description));
    return entry;
}

std::optional<ResolvedFace> FontCache::Resolve(const FontDescription& description) {
    std::lock_guard lock(mutex_);
    return EntryFor(description)->face;
}

std::optional<TextMetrics> FontCache::Metrics(const FontDescription& description) {
    std::shared_ptr<const ScaledFont> font;
    {
        // Copying the pointer keeps the font alive if another thread clears the cache after the
        // unlock.
        std::lock_guard lock(mutex_);
        font = EntryFor(description)->font;
    }
    if (!font) return std::nullopt;
    return font->Metrics();
}

std::shared_ptr<const GlyphOutline> FontCache::Outline(const FontDescription& description, char32_t character,
                                                       const OutlineOptions& options) {
    std::shared_ptr<const ScaledFont> font;
    {
        std::lock_guard lock(mutex_);
        font = EntryFor(description)->font;
        if (!font) return UncachedOutline(GlyphStatus::Failed, character);
        // Any further option that changes the outline must join the key, or one caller gets
        // another's outline.
        const auto found = outlines_.find(OutlineKey{font.get(), character, options.keepCubics});
        if (found != outlines_.end()) return found->second.outline;
    }
    // Read outside the lock so that other threads keep being served; the face guards itself.
    auto outline = std::make_shared<const GlyphOutline>(font->Outline(character, options));
    // Another thread may have stored the same outline meanwhile; emplace then keeps the first one,
    // which both callers receive.
    std::lock_guard lock(mutex_);
    if (outlines_.size() >= kMaxOutlines) outlines_.clear();
    // Built before the next statement moves font away.
    const OutlineKey key{font.get(), character, options.keepCubics};
    return outlines_.emplace(key, CachedOutline{std::move(font), std::move(outline)}).first->second.outline;
}

std::shared_ptr<const GlyphOutline> FontCache::OutlineOfAnsiCode(const FontDescription& description, std::uint32_t code,
                                                                 const OutlineOptions& options) {
    const auto character = UnicodeFromAnsiCode(code);
    if (!character) return UncachedOutline(GlyphStatus::MissingGlyph, 0);
    return Outline(description, *character, options);
}

void FontCache::Clear() {
    std::lock_guard lock(mutex_);
    // Outlines already handed out stay valid through their own shared pointers.
    outlines_.clear();
    entries_.clear();
    sizedFonts_.clear();
    faces_.clear();
}

std::size_t FontCache::OutlineCount() const {
    std::lock_guard lock(mutex_);
    return outlines_.size();
}

}  // namespace fonts
