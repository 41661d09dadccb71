#pragma once
// The mouse cursor as the tools hand it over: a pointer-sized handle that holds a QCursor* its
// owner keeps alive (a tool loads its cursors when it is made and frees them when it goes), or 0
// for none. Windows shows one cursor for the window under the mouse; here that window is the one
// registered as the cursor window, and setting the cursor changes that widget's cursor.
#include <cstdint>

class QCursor;
class QWidget;

using HCURSOR = intptr_t;

// The cursor last set, 0 when none was.
HCURSOR GetCursor();
// Makes the cursor current and shows it on the cursor window (0 gives the window's default
// cursor back); answers the cursor that was current before.
HCURSOR SetCursor(HCURSOR cursor);

namespace ui {

inline HCURSOR ToCursorHandle(const QCursor* cursor) { return reinterpret_cast<HCURSOR>(cursor); }
inline const QCursor* ToCursor(HCURSOR handle) { return reinterpret_cast<const QCursor*>(handle); }

// The widget whose cursor SetCursor changes: the drawing window registers itself when the mouse
// enters it. Null, or a widget that is destroyed, leaves SetCursor recording the cursor only.
void SetCursorWindow(QWidget* window);
QWidget* CursorWindow();

}  // namespace ui
