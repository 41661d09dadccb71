#pragma once
// Fonts and glyph outlines kept for reuse: a text is laid out again on every change, character by
// character, and each character would otherwise open its font and read its outline anew. Faces are
// kept per font file, sized fonts per face, size and made-up style, outlines per sized font,
// character and options. Safe to use from several threads.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "platform/fonts/FontCatalog.h"
#include "platform/fonts/FontDescription.h"
#include "platform/fonts/GlyphOutline.h"
#include "platform/fonts/ScaledFont.h"
#include "platform/fonts/TextMetrics.h"

namespace fonts {

class FontCache {
public:
    explicit FontCache(std::shared_ptr<const FontCatalog> catalog);
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The cache the program shares, over the installed fonts.
    static FontCache& Shared();

    const FontCatalog& Catalog() const { return *catalog_; }

    // The face that draws the description (see FontCatalog::Resolve).
    std::optional<ResolvedFace> Resolve(const FontDescription& description);
    // None when no face can be opened for the description or its height is out of range.
    std::optional<TextMetrics> Metrics(const FontDescription& description);

    // The outline of the character in the description's face and size; never null. Its status
    // says whether the font has the character and whether the font could be read.
    std::shared_ptr<const GlyphOutline> Outline(const FontDescription& description, char32_t character,
                                                const OutlineOptions& options = {});
    // The same for a character code of the ANSI code page (see AnsiCode.h); a code that names no
    // character gives MissingGlyph.
    std::shared_ptr<const GlyphOutline> OutlineOfAnsiCode(const FontDescription& description, std::uint32_t code,
                                                          const OutlineOptions& options = {});

    // Forgets every face, font and outline (for instance after fonts were installed).
    void Clear();
    std::size_t OutlineCount() const;

    // Outlines kept at most; past it the outline cache starts afresh.
    static constexpr std::size_t kMaxOutlines = 100000;

private:
    struct FontEntry {
        std::optional<ResolvedFace> face;
        std::shared_ptr<const ScaledFont> font;  // null when the face could not be opened
    };
    struct DescriptionHash {
        std::size_t operator()(const FontDescription& description) const;
    };
    struct OutlineKey {
        const ScaledFont* font = nullptr;
        char32_t character = 0;
        bool keepCubics = false;
        friend bool operator==(const OutlineKey&, const OutlineKey&) = default;
    };
    struct OutlineKeyHash {
        std::size_t operator()(const OutlineKey& key) const;
    };
    struct CachedOutline {
        std::shared_ptr<const ScaledFont> font;  // keeps the key's font (and its address) alive
        std::shared_ptr<const GlyphOutline> outline;
    };
    using SizedFontKey = std::tuple<const FontFace*, std::int32_t, bool, bool>;

    // With the mutex held.
    const std::shared_ptr<const FontEntry>& EntryFor(const FontDescription& description);
    FontEntry MakeEntry(const FontDescription& description);
    std::shared_ptr<const FontFace> FaceFor(const InstalledFont& font);
    std::shared_ptr<const ScaledFont> SizedFontFor(std::shared_ptr<const FontFace> face, std::int32_t height,
                                                   Synthesis synthesis);

    std::shared_ptr<const FontCatalog> catalog_;
    mutable std::mutex mutex_;
    std::unordered_map<FontDescription, std::shared_ptr<const FontEntry>, DescriptionHash> entries_;
    std::map<std::pair<std::filesystem::path, int>, std::shared_ptr<const FontFace>> faces_;
    std::map<SizedFontKey, std::shared_ptr<const ScaledFont>> sizedFonts_;
    std::unordered_map<OutlineKey, CachedOutline, OutlineKeyHash> outlines_;
};

}  // namespace fonts
