#pragma once
// Slots, timers and dialog handlers of the program run their bodies through GuardSlot: nothing
// they throw escapes into the event loop. A failure that carries a description (a failed call
// with error info, or any other error) is reported once through the message box, caption 174,
// with a warning icon; a plain refusal without error info is not reported. The program goes on.
class QWidget;

namespace shell {}

namespace orvane {

using namespace ::shell;

// Reports the exception being handled; call it only from a catch block.
void ReportCurrentFailure(QWidget* parent) noexcept;

template <class Body>
void GuardSlot(QWidget* parent, Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        ReportCurrentFailure(parent);
    }
}

}  // namespace orvane
