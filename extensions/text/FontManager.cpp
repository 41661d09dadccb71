/*
 * Keeps one current choice of engine, face and big font, and routes outline and list requests to
 * the engines it owns. Engine does the range check for the other methods, so a bad index becomes a
 * null pointer that each caller tests. The font dialog works on the same engine objects, and its
 * result comes back through SetFont like any other change.
 */
#include "extensions/text/FontManager.h"

#include <utility>

#include "extensions/text/FontSelectDialog.h"
#include "extensions/text/ShxFontEngine.h"
#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/ui/ModalRunner.h"

namespace marrowby {

namespace {

std::vector<std::unique_ptr<CFontEngine>> StandardEngines() {
    // The position in this vector is the engine index, so the order must match kTrueTypeEngine (0)
    // and kShxEngine (1).
    std::vector<std::unique_ptr<CFontEngine>> engines;
    engines.push_back(std::make_unique<CTrueTypeFontEngine>());
    engines.push_back(std::make_unique<CShxFontEngine>());
    return engines;
}

}  // namespace

CFontManager::CFontManager() : CFontManager(StandardEngines()) {}

CFontManager::CFontManager(std::vector<std::unique_ptr<CFontEngine>> engines) : engines_(std::move(engines)) {}

CFontManager::~CFontManager() = default;

CFontEngine* CFontManager::Engine(std::int32_t index) const {
    // With the two standard engines, 0 and 1 pass, while -1 and 2 give null.
    if (index < 0 || index >= EngineCount()) return nullptr;
    return engines_[static_cast<std::size_t>(index)].get();
}

void CFontManager::SetFont(std::int32_t engineIndex, const std::string& face, const std::string& bigFont) {
    CFontEngine* engine = Engine(engineIndex);
    if (!engine) return;
    currentEngine_ = engineIndex;
    face_ = face;
    bigFont_ = bigFont;
    engine->SetFont(face_, bigFont_);
}

BOOL CFontManager::GetFont(std::int32_t& engineIndex, std::string& face, std::string& bigFont) const {
    engineIndex = currentEngine_;
    face = face_;
    bigFont = bigFont_;
    return TRUE;
}

BOOL CFontManager::GetCharOutline(std::string_view character, ISet** outline) {
    CFontEngine* engine = Engine(currentEngine_);
    if (!engine) return FALSE;
    // The names are handed over again before each outline: the constructor stores "Arial" without
    // telling the engine, and Engine gives callers direct access to change its font.
    engine->SetFont(face_, bigFont_);
    return engine->GetOutline(character, outline);
}

BOOL CFontManager::GetFontCount(std::int32_t engineIndex, std::int32_t listFlag, std::int32_t& count) {
    count = 0;
    CFontEngine* engine = Engine(engineIndex);
    if (!engine) return FALSE;
    return engine->GetFontCount(listFlag, count);
}

BOOL CFontManager::GetFontName(std::int32_t engineIndex, std::int32_t listFlag, std::int32_t index, std::string& name) {
    CFontEngine* engine = Engine(engineIndex);
    if (!engine) return FALSE;
    // The engine's answer is dropped: for an SHX index past the list, the name keeps what the
    // caller put in it.
    engine->GetFontName(listFlag, index, name);
    return TRUE;
}

int CFontManager::SelectFontDialog(QWidget* parent) {
    CFontSelectDlg dialog(engines_, parent);
    dialog.fontType = currentEngine_;
    dialog.fontName = face_;
    dialog.bigFontName = bigFont_;
    // A failed creation counts as a cancel, so the stored font stays.
    if (!dialog.Create() || ui::RunModal(dialog) != IDOK) return IDCANCEL;
    SetFont(dialog.fontType, dialog.fontName, dialog.bigFontName);
    return IDOK;
}

const std::string& CFontManager::LastError() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    const CFontEngine* engine = Engine(currentEngine_);
    return engine ? engine->LastError() : kNone;
}

}  // namespace marrowby
