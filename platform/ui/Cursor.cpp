/*
 * Keeps one current cursor handle and one target widget for the whole program, so a cursor set
 * before a window registers is shown once it does.
 */
#include "platform/ui/Cursor.h"

#include "platform/ui/StockCursors.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace {

struct CursorState {
    HCURSOR current = 0;
    QPointer<QWidget> window;
};

CursorState& State() {
    static CursorState state;
    return state;
}

void ShowOn(QWidget* window, HCURSOR cursor) {
    if (!window) return;
    // Stock handles are looked up first; any other nonzero handle is dereferenced as a QCursor
    // pointer and must still be alive.
    if (const QCursor* stock = ui::StockCursor(cursor))
        window->setCursor(*stock);
    else if (cursor)
        window->setCursor(*ui::ToCursor(cursor));
    else
        window->unsetCursor();
}

}  // namespace

HCURSOR GetCursor() { return State().current; }

HCURSOR SetCursor(HCURSOR cursor) {
    auto& state = State();
    const HCURSOR previous = state.current;
    state.current = cursor;
    ShowOn(state.window, cursor);
    return previous;
}

namespace ui {

void SetCursorWindow(QWidget* window) {
    auto& state = State();
    if (state.window == window) return;
    // The window registered before keeps the cursor it last got.
    state.window = window;
    ShowOn(window, state.current);
}

QWidget* CursorWindow() { return State().window; }

}  // namespace ui
