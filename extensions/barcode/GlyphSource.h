#pragma once
// The glyphs of the human-readable lines: one character at a time from the TrueType outline
// engine with the face "Arial", in cell units (1 high, the bottom of the descent at y = 0).
#include <memory>

#include "core/interfaces/CollectionInterfaces.h"
#include "platform/com/ComPtr.h"

namespace marrowby::barcode {

class GlyphSource {
public:
    GlyphSource();
    ~GlyphSource();
    GlyphSource(const GlyphSource&) = delete;
    GlyphSource& operator=(const GlyphSource&) = delete;

    // The outline of the one byte, or none for a character without a shape (a space). A font that
    // cannot be read raises com::ComError with the engine's description: a line must never come
    // out blank without a word.
    com::ComPtr<ISet> Outline(char character);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace marrowby::barcode
