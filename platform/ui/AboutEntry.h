#pragma once
// The About entry of a tool's window. The window manager owns the title bar's menu here, so the
// separator and the entry that a Windows tool added to its system menu go to the window's own
// menu (its context menu); the entry opens the About box (template 100: the program's name and
// version) through the modal door.
#include <QString>

class QAction;
class QWidget;

namespace ui {

// `entry` is the menu text ("关于 Ostrel(&A)..."); the box takes it as its title without the
// accelerator and the dots, and shows "<program> Version <version>".
QAction* AddAboutEntry(QWidget& window, const QString& entry, const QString& program, const QString& version);

}  // namespace ui
