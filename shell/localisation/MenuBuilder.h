#pragma once
// Menus built from a module's menu templates: every command item is a QAction carrying its
// command number (ControlNumbers.h), every popup a QMenu.
#include "shell/localisation/ResourceCatalogue.h"

class QAction;
class QWidget;

namespace shell {

// Appends the template's items to a menu bar or a menu.
void BuildMenu(QWidget* menu, const MenuTemplate& menuTemplate);

// The command item with that number anywhere in the menu tree; null when there is none.
QAction* FindMenuCommand(const QWidget* menu, int number);

}  // namespace shell
