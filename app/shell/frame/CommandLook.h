#pragma once
// How a command shows itself on buttons and menu items: its picture, its name and shortcut in
// the tool-tip, its prompt in the status bar, and whether it is there at all.
//
// Names and prompts are the program's texts under the command's number, written as
// "prompt\nname" (a text without a line break is both). Pictures come from the Breeze icon theme,
// which the program uses whatever the desktop's theme is, and from the program's own pictures
// for what no theme draws.
#include <QIcon>
#include <QString>

#include <cstdint>

class QAction;

namespace shell {}

namespace orvane {

using namespace ::shell;

// Makes Breeze the icon theme of the process. Safe to repeat.
void UseProgramIconTheme();

// The picture of a command's button; null for a number without one.
QIcon CommandIcon(int number);
// A swatch of a layer's colour (a COLORREF), the picture of a layers-bar button.
QIcon ColorSwatchIcon(uint32_t colorRef, int size);

struct CommandTexts {
    QString prompt;
    QString name;
};
// A "prompt\nname" text split at its first line break.
CommandTexts SplitCommandText(const QString& text);

// The name is the number itself when the program has no text for it.
QString CommandName(int number);
QString CommandPrompt(int number);
// The key of the program's key table that runs the command, as text; empty when none.
QString CommandShortcut(int number);
// "name (shortcut)", or the name alone.
QString CommandToolTip(int number);

// Gives a button or item its tool-tip and prompt, and remembers the tool-tip for
// ShowAvailability.
void SetCommandTexts(QAction& action, const QString& toolTip, const QString& prompt);
// Greys an action whose command is not in this build and says so in its tool-tip; an action
// whose command is there gets its own tool-tip back (its enabled state is the caller's).
void ShowAvailability(QAction& action, bool available);

}  // namespace orvane
