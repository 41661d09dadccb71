#pragma once
// The system's own cursors, loaded by their Windows identifiers. Their handles are the small
// identifiers themselves, so that they also travel in 32-bit values (ISelection::QueryCursor);
// SetCursor knows them apart from the handles of cursors that tools make.
#include "platform/ui/Cursor.h"

constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;

// Only system cursors (instance null) are known; anything else gives 0.
HCURSOR LoadCursor(void* instance, int cursorId);

namespace ui {

// The system cursor a stock handle stands for, or null for any other handle.
const QCursor* StockCursor(HCURSOR handle);

}  // namespace ui
