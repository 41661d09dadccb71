#pragma once
// An outline engine: the glyphs of one kind of font (TrueType, SHX) as core curves in cell units,
// behind one interface, so that the font manager, the mark-text layout and the barcodes' text line
// never know which kind of font draws a character.
//
// Cell units: the character cell (a TrueType cell, or an SHX font's above-baseline height) is 1
// high; the caller scales the curves by the text's height and width. A character without a shape
// gives no set at all.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/Types.h"

namespace marrowby {

class CFontEngine {
public:
    // The engine kinds that GetEngineType answers, which are also the font manager's engine
    // indexes and the mark-text entity's FontType.
    static constexpr std::int32_t kTrueTypeEngine = 0;
    static constexpr std::int32_t kShxEngine = 1;

    // The virtual operations keep this order: destructor, GetOutline, SetFont, GetFontName,
    // GetFontCount, GetEngineType.
    virtual ~CFontEngine() = default;

    // The outline of the first character of the text, in the code page's bytes as the layout cuts
    // it out of a line: one byte, or two when the first has its high bit set (see CharacterCode).
    // FALSE for a null out pointer, and when the font cannot be read (LastError says which font and
    // which file). TRUE otherwise; *outline is then a new set, or stays null when the character
    // has no shape. A failed creation of a core object raises com::ComError.
    virtual BOOL GetOutline(std::string_view character, ISet** outline) = 0;
    // Selects the font by name (UTF-8) and the big font searched for double-byte characters; an
    // engine without big fonts ignores the second name.
    virtual void SetFont(const std::string& fontName, const std::string& bigFontName) = 0;
    // The entry of the engine's font list at the index: flag non-zero the main list, 0 the
    // big-font list. FALSE when the index lies outside the list.
    virtual BOOL GetFontName(std::int32_t listFlag, std::int32_t index, std::string& name) = 0;
    // The length of that list.
    virtual BOOL GetFontCount(std::int32_t listFlag, std::int32_t& count) = 0;
    // kTrueTypeEngine or kShxEngine.
    virtual BOOL GetEngineType(std::int32_t& type) = 0;

    // Why the last GetOutline answered FALSE for a font that could not be read; empty when the
    // last call succeeded. Read it once and report it once.
    const std::string& LastError() const { return lastError_; }

    // The character code of a character's bytes: with first byte b and second byte c,
    // b × 256 + c when b ≥ 128, else b. A missing byte counts as 0.
    static std::int32_t CharacterCode(std::string_view character);

protected:
    CFontEngine() = default;
    CFontEngine(const CFontEngine&) = delete;
    CFontEngine& operator=(const CFontEngine&) = delete;

    void SetLastError(std::string message) { lastError_ = std::move(message); }

private:
    std::string lastError_;
};

inline std::int32_t CFontEngine::CharacterCode(std::string_view character) {
    const auto byteAt = [&](std::size_t i) -> std::int32_t {
        return i < character.size() ? static_cast<unsigned char>(character[i]) : 0;
    };
    const std::int32_t lead = byteAt(0);
    return lead >= 128 ? lead * 256 + byteAt(1) : lead;
}

}  // namespace marrowby
