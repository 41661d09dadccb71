/*
 * Builds Qt menus from a template tree and finds their commands again by number, both by recursion
 * through the popups. Only command items are given a number.
 */
#include "shell/localisation/MenuBuilder.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "shell/localisation/ControlNumbers.h"

namespace shell {

namespace {

void AddItems(QWidget* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        const QString text = QString::fromStdString(item.text);
        if (item.kind == MenuItem::Kind::Popup) {
            auto* popup = new QMenu(text, menu);
            // The popup's own action links it into the parent menu, and FindMenuCommand gets back
            // to the popup through that action's menu(). Being a child of the parent menu, the
            // popup is deleted with it.
            menu->addAction(popup->menuAction());
            AddItems(popup, item.items);
            continue;
        }
        auto* action = new QAction(text, menu);
        if (item.kind == MenuItem::Kind::Separator) {
            action->setSeparator(true);
        } else {
            SetControlNumber(action, item.number);
        }
        menu->addAction(action);
    }
}

}  // namespace

void BuildMenu(QWidget* menu, const MenuTemplate& menuTemplate) { AddItems(menu, menuTemplate.items); }

// Searches depth first in menu order: a popup is searched to its end before the items after it,
// and the first match wins.
QAction* FindMenuCommand(const QWidget* menu, int number) {
    if (!menu) return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu()) {
            if (QAction* found = FindMenuCommand(popup, number)) return found;
        } else if (!action->isSeparator() && ControlNumber(action) == number) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace shell
