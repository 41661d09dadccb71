#include "extensions/text/FontManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <mutex>
#include <set>
#include <utility>

#include "extensions/text/FontSelectDialog.h"
#include "extensions/text/MarrowbyModule.h"
#include "extensions/text/ShxFontEngine.h"
#include "extensions/text/TrueTypeFontEngine.h"
#include "platform/ui/ModalRunner.h"

namespace marrowby {

namespace {

std::vector<std::unique_ptr<CFontEngine>> StandardEngines() {
    std::vector<std::unique_ptr<CFontEngine>> engines;
    engines.push_back(std::make_unique<CTrueTypeFontEngine>());
    engines.push_back(std::make_unique<CShxFontEngine>());
    return engines;
}

constexpr int kStandInText = 1009;
constexpr int kStandInCaption = 1000;

// "The font "Arial" is not installed: "DejaVu Sans" stands in for it."
std::string StandInText(const std::string& face, const std::string& standIn) {
    std::string text = LibraryString(kStandInText);
    std::size_t from = 0;
    for (const std::string& argument : {face, standIn}) {
        const std::size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

// The program's main window, where the operator reads the notice; none in a host without one.
QWidget* MainWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget)) return widget;
    return nullptr;
}

}  // namespace

// Once a process for each face and stand-in, in the main window, after the layout that met it:
// a box in the middle of a layout (a paint, a read of the project) would run the event loop
// there. A host without a main window (a tool, a test of the layout) is not told.
void CFontManager::TellStandInOnce(const std::string& face, const std::string& standIn) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>> told;
    QWidget* window = MainWindow();
    if (!window) return;
    {
        std::lock_guard lock(mutex);
        if (!told.insert({face, standIn}).second) return;
    }
    const QString text = QString::fromStdString(StandInText(face, standIn));
    QTimer::singleShot(0, window, [window, text] {
        MessageBox(window, text, QString::fromStdString(LibraryString(kStandInCaption)), MB_OK | MB_ICONINFORMATION);
    });
}

CFontManager::CFontManager() : CFontManager(StandardEngines()) {}

CFontManager::CFontManager(std::vector<std::unique_ptr<CFontEngine>> engines) : engines_(std::move(engines)) {}

CFontManager::~CFontManager() = default;

CFontEngine* CFontManager::Engine(std::int32_t index) const {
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
    engine->SetFont(face_, bigFont_);
    const BOOL result = engine->GetOutline(character, outline);
    if (!engine->StandIn().empty()) TellStandInOnce(face_, engine->StandIn());
    return result;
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
    engine->GetFontName(listFlag, index, name);
    return TRUE;
}

int CFontManager::SelectFontDialog(QWidget* parent) {
    CFontSelectDlg dialog(engines_, parent);
    dialog.fontType = currentEngine_;
    dialog.fontName = face_;
    dialog.bigFontName = bigFont_;
    if (!dialog.Create() || ui::RunModal(dialog) != IDOK) return IDCANCEL;
    SetFont(dialog.fontType, dialog.fontName, dialog.bigFontName);
    return IDOK;
}

const std::string& CFontManager::LastError() const {
    static const std::string kNone;
    const CFontEngine* engine = Engine(currentEngine_);
    return engine ? engine->LastError() : kNone;
}

}  // namespace marrowby
