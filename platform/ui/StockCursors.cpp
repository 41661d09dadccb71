/*
 * Translates Windows cursor identifiers into Qt cursors through one switch. LoadCursor hands the
 * identifier back as the handle, and StockCursor later turns that handle into a shared QCursor.
 */
#include "platform/ui/StockCursors.h"

#include <QCursor>
#include <map>

namespace {

Qt::CursorShape ShapeOf(int cursorId) {
    switch (cursorId) {
    case IDC_ARROW:
        return Qt::ArrowCursor;
    case IDC_IBEAM:
        return Qt::IBeamCursor;
    case IDC_WAIT:
        return Qt::WaitCursor;
    case IDC_CROSS:
        return Qt::CrossCursor;
    case IDC_SIZENWSE:
        return Qt::SizeFDiagCursor;
    case IDC_SIZENESW:
        return Qt::SizeBDiagCursor;
    case IDC_SIZEWE:
        return Qt::SizeHorCursor;
    case IDC_SIZENS:
        return Qt::SizeVerCursor;
    case IDC_SIZEALL:
        return Qt::SizeAllCursor;
    case IDC_NO:
        return Qt::ForbiddenCursor;
    case IDC_HAND:
        return Qt::PointingHandCursor;
    default:
        return Qt::BitmapCursor;  // none
    }
}

}  // namespace

HCURSOR LoadCursor(void* instance, int cursorId) {
    if (instance || ShapeOf(cursorId) == Qt::BitmapCursor) return 0;
    return cursorId;
}

namespace ui {

const QCursor* StockCursor(HCURSOR handle) {
    if (handle < IDC_ARROW || handle > IDC_HAND) return nullptr;
    const Qt::CursorShape shape = ShapeOf(static_cast<int>(handle));
    // The range test alone is not enough, because the identifiers have gaps: 32647 lies inside it
    // but has no shape.
    if (shape == Qt::BitmapCursor) return nullptr;
    // Each cursor is built on first request; map nodes never move, so pointers already handed out
    // stay valid as others are added.
    static std::map<HCURSOR, QCursor> cursors;
    return &cursors.try_emplace(handle, shape).first->second;
}

}  // namespace ui
