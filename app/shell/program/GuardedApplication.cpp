/*
 * Delivers each event inside a catch-all; an escaped exception is reported over the active window
 * and the event counts as unhandled.
 */
#include "app/shell/program/GuardedApplication.h"

#include "app/shell/program/SlotGuard.h"

namespace orvane {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportCurrentFailure(activeWindow());
        return false;
    }
}

}  // namespace orvane
