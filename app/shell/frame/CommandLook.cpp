/*
 * Looks up by command number the icon, texts and shortcut that buttons and menu items show, and
 * changes an action's tool-tip while its command is unavailable. Texts pass from ProgramText
 * through SplitCommandText to CommandName and CommandPrompt, and CommandToolTip adds the key found
 * in the accelerator table. Icons come from one static table and are loaded either from the theme
 * or from the compiled-in resource, each made ready just before use. SetCommandTexts and
 * ShowAvailability share a property on the action that holds its tool-tip without the unavailable
 * note.
 */
#include "app/shell/frame/CommandLook.h"

#include <QAction>
#include <QColor>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <map>

#include "app/shell/program/ProgramResources.h"

// Resources are registered from the global namespace; a static library's are not registered at
// load time.
static void RegisterFrameIcons() { Q_INIT_RESOURCE(frame_icons); }

namespace shell {}

namespace orvane {

using namespace ::shell;

namespace {

constexpr const char* kIconTheme = "breeze";
// The key table of the program's frame, where the shortcuts shown in tool-tips come from.
constexpr int kKeyTable = 248;
constexpr int kUnavailableText = 61542;
// The property that keeps an action's own tool-tip while the action says it is unavailable.
constexpr const char* kOwnToolTip = "orvaneToolTip";

// A theme icon name, or a picture of our own (":" names a compiled-in resource).
const std::map<int, const char*>& IconNames() {
    // Built once, at the first lookup. A map holds one entry per key, so a number listed twice
    // would lose one of its pictures without any error.
    static const std::map<int, const char*> names = {
        {6030, "document-new"},
        {6060, "document-open"},
        {6040, "document-save"},
        {7104, "document-import"},
        {7114, "view-refresh"},
        {7007, "edit-select"},
        {7014, "zoom-in"},
        {7013, "zoom-out"},
        {7015, "transform-browse"},
        {7010, "zoom-fit-page"},
        {7009, "zoom-fit-drawing"},
        {7029, "edit-undo"},
        {7030, "edit-redo"},
        {7037, ":/orvane/icons/technics.svg"},
        {7040, ":/orvane/icons/laser-origin.svg"},
        {7100, ":/orvane/icons/table-array.svg"},
        {6070, ":/orvane/icons/simulate.svg"},
        {6110, "speedometer"},
        {6090, "chronometer"},
        {7099, "draw-line"},
        {7017, ":/orvane/icons/envelope.svg"},
        {7098, "draw-polyline"},
        {7024, "draw-ellipse"},
        {7050, "draw-text"},
        {7097, "object-rotate-right"},
        {7103, "object-flip-vertical"},
        {7035, "object-flip-horizontal"},
        {7512, "edit-node"},
        {7033, "transform-scale"},
        {7096, "dialog-tile-clones"},
        {7510, ":/orvane/icons/centre-on-table.svg"},
        {7076, "color-mode-invert-image"},
        {7315, "path-outset"},
        {7311, "path-simplify"},
        {7053, "align-horizontal-left"},
        {7054, "align-horizontal-right"},
        {7055, "align-vertical-top"},
        {7056, "align-vertical-bottom"},
        // 7057 puts the centres on one horizontal line, 7058 on one vertical line.
        {7057, "align-vertical-center"},
        {7058, "align-horizontal-center"},
        {7059, "snap-bounding-box-center"},
        {7625, "dialog-layers"},
    };
    return names;
}

CommandTexts TextsOf(int number) { return SplitCommandText(QString::fromStdString(ProgramText(number))); }

}  // namespace

CommandTexts SplitCommandText(const QString& text) {
    // For "Open a file\nOpen" the break is at 11, so the prompt is the first 11 characters and the
    // name starts at 12. Further line breaks stay in the name.
    const qsizetype lineBreak = text.indexOf(u'\n');
    if (lineBreak < 0) return {text, text};
    return {text.left(lineBreak), text.mid(lineBreak + 1)};
}

void UseProgramIconTheme() {
    // CommandIcon comes here for each theme icon, so the folder search below is skipped once the
    // theme is set.
    if (QIcon::themeName() == QLatin1String(kIconTheme)) return;
    // Only some platforms say where themes live; the data folders of the system always hold them.
    QStringList paths = QIcon::themeSearchPaths();
    // Found folders go after the paths already set, which keep their precedence, and the paths are
    // in place before the theme is named.
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
        if (!paths.contains(folder)) paths << folder;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(kIconTheme));
}

QIcon CommandIcon(int number) {
    const auto found = IconNames().find(number);
    if (found == IconNames().end()) return {};
    const QString name = QString::fromLatin1(found->second);
    if (name.startsWith(u':')) {
        // The static's initialiser runs once, at the first compiled-in picture, so the resource is
        // registered before QIcon opens a path in it.
        static const bool registered = (RegisterFrameIcons(), true);
        (void)registered;
        return QIcon(name);
    }
    UseProgramIconTheme();
    return QIcon::fromTheme(name);
}

QIcon ColorSwatchIcon(uint32_t colorRef, int size) {
    QPixmap swatch(size, size);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::darkGray);
    // A COLORREF has red in its lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The
    // top byte is ignored.
    painter.setBrush(QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF));
    // The one-pixel outline reaches one pixel beyond the given width and height. At size 16 the
    // rectangle covers pixels 1 to 14, which leaves a transparent border of one pixel on each
    // side.
    painter.drawRect(1, 1, size - 3, size - 3);
    return QIcon(swatch);
}

QString CommandName(int number) {
    const QString name = TextsOf(number).name;
    // The number also stands in when a text ends right at its line break, since its name is then
    // empty.
    return name.isEmpty() ? QString::number(number) : name;
}

QString CommandPrompt(int number) { return TextsOf(number).prompt; }

QString CommandShortcut(int number) {
    const AcceleratorTable* table = OrvaneResources().FindAccelerators(kKeyTable);
    if (!table) return {};
    // The first entry for the command wins when several keys run it.
    for (const Accelerator& accelerator : table->entries)
        if (accelerator.command == number)
            return QKeySequence(QString::fromStdString(accelerator.keys)).toString(QKeySequence::NativeText);
    return {};
}

QString CommandToolTip(int number) {
    const QString shortcut = CommandShortcut(number);
    return shortcut.isEmpty() ? CommandName(number) : CommandName(number) + " (" + shortcut + ")";
}

void SetCommandTexts(QAction& action, const QString& toolTip, const QString& prompt) {
    action.setToolTip(toolTip);
    action.setStatusTip(prompt);
    action.setProperty(kOwnToolTip, toolTip);
}

void ShowAvailability(QAction& action, bool available) {
    QString ownToolTip = action.property(kOwnToolTip).toString();
    // An action that did not get its texts from SetCommandTexts has no stored tool-tip yet, so its
    // current one is kept here. Later calls build on the stored tip, not on one that already
    // carries the note.
    if (ownToolTip.isEmpty()) {
        ownToolTip = action.toolTip();
        action.setProperty(kOwnToolTip, ownToolTip);
    }
    if (available) {
        action.setToolTip(ownToolTip);
        return;
    }
    action.setEnabled(false);
    action.setToolTip(ownToolTip + " (" + QString::fromStdString(ProgramText(kUnavailableText)) + ")");
}

}  // namespace orvane
