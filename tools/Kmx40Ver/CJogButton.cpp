/*
 * Turns a held left mouse button into a pair of codes sent through the bound library: the press
 * code once at the start, the stop code once at the end. held_ ties the two together, so the
 * several events that can end one hold send a single stop between them.
 */
#include "tools/Kmx40Ver/CJogButton.h"

#include <QMouseEvent>

namespace kmx40ver {

namespace {

struct JogKind {
    const char* caption;
    int pressCode;
};

// Indexed by kind minus 1. The codes skip 12, which is kStopCode.
constexpr JogKind kJogKinds[] = {{"Y+", 8}, {"Y-", 9}, {"X-", 10}, {"X+", 11}, {"Z+", 13}, {"Z-", 14}};

// A kind outside 1 to 6 is taken as 1; kind 4 gives index 3, "X+" with code 11.
const JogKind& KindEntry(int kind) { return kJogKinds[(kind >= 1 && kind <= 6 ? kind : 1) - 1]; }

}  // namespace

int CJogButton::PressCode(int kind) { return KindEntry(kind).pressCode; }
const char* CJogButton::Caption(int kind) { return KindEntry(kind).caption; }

CJogButton::CJogButton(int kind, QWidget* parent, const std::filesystem::path& libraryFolder)
    : QPushButton(QString::fromLatin1(Caption(kind)), parent), kind_(kind) {
    setObjectName(QString::fromLatin1(Caption(kind)));
    binder_.Bind(libraryFolder);
}

// Must be done here: events sent while the base class is being destroyed no longer reach this
// class's handlers.
CJogButton::~CJogButton() { EndHold(); }

void CJogButton::Send(int code) {
    if (binder_.control_func) binder_.control_func(code);
}

void CJogButton::EndHold() {
    if (!held_) return;
    // Cleared before sending, so an end of hold arriving during the call does not send a second
    // stop.
    held_ = false;
    Send(kStopCode);
}

void CJogButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QPushButton::mousePressEvent(event);
    if (!held_) {
        held_ = true;
        Send(PressCode(kind_));
    }
    // The base handler is not called for the left button, so the pressed look is set by hand.
    setDown(true);
    grabMouse();
    event->accept();
}

void CJogButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QPushButton::mouseReleaseEvent(event);
    setDown(false);
    releaseMouse();
    EndHold();
    event->accept();  // the click stays with the button
}

void CJogButton::focusOutEvent(QFocusEvent* event) {
    EndHold();
    QPushButton::focusOutEvent(event);
}

void CJogButton::hideEvent(QHideEvent* event) {
    EndHold();
    QPushButton::hideEvent(event);
}

bool CJogButton::event(QEvent* event) {
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) EndHold();
    return QPushButton::event(event);
}

}  // namespace kmx40ver
