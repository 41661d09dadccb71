#pragma once
// The font look-ups of mark text: the font manager its layouts share, the face of a TrueType font
// file, and whether an SHX font file is in one of the SHX font folders.
#include <string>
#include <string_view>

#include "extensions/text/FontManager.h"

namespace marrowby {

// One font manager per thread and data folder, made at its first use: making one lists the
// installed families and scans the SHX folder, which each layout of each text would otherwise
// repeat. The engines find their fonts anew at every outline, so fonts added since are drawn.
CFontManager& SharedFontManager();
// For tests: the layouts of this thread use `manager` instead until it is reset with null.
void UseFontManager(CFontManager* manager);

// The face name the system's font list gives a font file name ("DejaVuSans.ttf" → "DejaVu
// Sans"), compared without regard to case; empty when no installed font has that file.
std::string FindTrueTypeFace(std::string_view fileName);

// Whether the name is a bare file name (fonts::IsBareShxFontName) of a file in one of the SHX font
// folders (fonts::ShxFontFolders), compared without regard to case. No extension is added. Names
// that could reach anything outside the folders are refused.
bool ShxFileExists(std::string_view name);

}  // namespace marrowby
