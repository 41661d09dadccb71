#pragma once
// The SHX outline service: the object through which the core's text layout, and the text tools of
// this library, get the outline of one character in an SHX font, and the kind of a font file.
//
// Fonts lie in the "shx" folder of the data folder, or in the one beside the program that holds
// the default font, and are named by their file titles. A name that is not a bare file title (a
// folder, "..", a leading ".", a drive) draws nothing: the service reads only inside those
// folders, whatever a style, a setting or a drawing file hands it.
//
// Outlines are one unit high with the character's origin at (0, 0): core polylines for the strokes
// and Bezier chains for the arcs, in the order in which the shape draws them. Nothing is cached
// between calls; the big font is read only for a character the small font lacks.
#include <filesystem>
#include <vector>

#include "commands/base/library/KestrixClasses.h"
#include "commands/base/library/KestrixInterfaces.h"
#include "commands/base/library/KestrixModule.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/LibraryContracts.h"
#include "core/interfaces/TextStyleInterfaces.h"

namespace kestrix {

// The folder the operator's fonts lie in: "shx" in the data folder.
std::filesystem::path ShxFontFolder();
// Every folder fonts are looked for in, the first first: ShxFontFolder(), then the program's.
std::vector<std::filesystem::path> ShxFontFolders();

class ShxExternObj final : public com::Object<KestrixModule, IShxExternObj, IUxExternObj> {
public:
    // S_OK with a new set of curves; S_FALSE with a null set when neither font of the style has
    // the character; E_POINTER for a null out-pointer or style.
    HRESULT CalShxOutline(LONG nChar, IUxShxTextStyle* pStyle, ISet** pRes) override;
    // S_OK with 0 (small or Unicode font), 1 (big font) or -1 (anything else, or unreadable) for the
    // path exactly as given: a name without a folder is found in the process's current folder.
    HRESULT GetShxFileType(BSTR strShxFile, LONG* pRes) override;
};

}  // namespace kestrix
