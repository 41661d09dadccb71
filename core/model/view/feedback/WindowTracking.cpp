#include "core/model/view/feedback/WindowTracking.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/WindowMessages.h"

namespace ux {

namespace {

bool IsTrackedMouseMessage(uint32_t message) {
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

// Input that a window takes from the queue when its own loop runs again.
bool IsDeferredInput(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress || type == QEvent::KeyRelease ||
           type == QEvent::Wheel;
}

ClientPoint CursorPosition(QWidget* widget) {
    const QPoint position = widget->mapFromGlobal(QCursor::pos());
    return {position.x(), position.y()};
}

// Sits in front of every object of the application while the loop runs: the tracked window's
// mouse messages and key presses go to the client, other windows' input waits, and shortcuts do
// not fire, so that no command runs in the middle of a track.
class TrackingFilter final : public QObject {
public:
    TrackingFilter(QWidget* widget, TrackingClient& client, QEventLoop& loop)
        : widget_(widget), client_(client), loop_(loop), captured_(QWidget::mouseGrabber() == widget) {
        QObject::connect(widget, &QObject::destroyed, this, [this] { End(TrackingOutcome::WindowGone); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (outcome_) return false;
        // Losing the capture, or the window, ends the track as cancelled instead of waiting for
        // input that will never come.
        if (!widget_) {
            End(TrackingOutcome::WindowGone);
            return false;
        }
        if (captured_ && QWidget::mouseGrabber() != widget_) {
            End(TrackingOutcome::CaptureLost);
            return false;
        }
        if (watched == widget_.data()) return FromTrackedWindow(event);
        if (event->type() == QEvent::Shortcut) return true;
        if (!watched->isWidgetType()) return false;
        if (IsDeferredInput(event->type())) {
            deferred_.emplace_back(watched, event->clone());
            return true;
        }
        // Where the mouse goes over other windows does not matter once the track is over.
        return event->type() == QEvent::MouseMove;
    }

    void End(TrackingOutcome outcome) {
        if (outcome_) return;
        outcome_ = outcome;
        loop_.quit();
    }

    bool HasEnded() const { return outcome_.has_value(); }
    TrackingOutcome Outcome() const {
        return widget_ ? outcome_.value_or(TrackingOutcome::Ended) : TrackingOutcome::WindowGone;
    }

    // Hands the other windows' input that waited to them, in the order it came.
    void PostDeferredInput() {
        for (auto& [receiver, event] : deferred_)
            if (receiver) QCoreApplication::postEvent(receiver.data(), event.release());
        deferred_.clear();
    }

private:
    // True when the event is taken from the window, false when it goes on to it.
    bool FromTrackedWindow(QEvent* event) {
        if (IsMouseEvent(event->type())) return FromMouse(static_cast<const QMouseEvent&>(*event));
        if (event->type() == QEvent::KeyPress) FromKeyPress(static_cast<const QKeyEvent&>(*event));
        return false;
    }

    bool FromMouse(const QMouseEvent& event) {
        for (const ui::WindowMessage& message : ui::ToWindowMessages(event)) {
            if (!IsTrackedMouseMessage(message.message)) continue;
            client_.OnTrackedMessage(message.message, message.wParam,
                                     {ui::PointX(message.lParam), ui::PointY(message.lParam)});
            if (!client_.TrackingEnded()) return true;
            End(TrackingOutcome::Ended);
            return !client_.PassesFinalMessageOn();
        }
        // The middle button and the like are the window's own business.
        return false;
    }

    void FromKeyPress(const QKeyEvent& event) {
        for (const ui::WindowMessage& message : ui::ToWindowMessages(event)) {
            if (message.message != WM_KEYDOWN) continue;
            client_.OnTrackedMessage(message.message, message.wParam, CursorPosition(widget_.data()));
            if (client_.TrackingEnded()) End(TrackingOutcome::Ended);
        }
    }

    QPointer<QWidget> widget_;
    TrackingClient& client_;
    QEventLoop& loop_;
    // A widget kept off the screen is refused the capture; its track still runs.
    bool captured_;
    std::optional<TrackingOutcome> outcome_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> deferred_;
};

}  // namespace

bool IsTrackableWindow(DrawingWindow* window) {
    if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    QWidget* widget = window->Widget();
    // A hidden window takes no input, so a track on it could never end.
    return widget && widget->isVisible();
}

TrackingOutcome TrackWindow(DrawingWindow* window, TrackingClient& client) {
    QWidget* widget = window->Widget();
    if (QWidget* holder = QWidget::mouseGrabber()) holder->releaseMouse();
    widget->grabMouse();
    QPointer<QWidget> guard(widget);

    QEventLoop loop;
    TrackingFilter filter(widget, client, loop);
    QCoreApplication::instance()->installEventFilter(&filter);
    widget->repaint();
    if (guard) {
        client.OnTrackedMessage(WM_LBUTTONDOWN, 0, CursorPosition(widget));
        if (client.TrackingEnded()) filter.End(TrackingOutcome::Ended);
    }
    // A loop told to quit before it runs would run on regardless.
    if (!filter.HasEnded()) loop.exec();
    QCoreApplication::instance()->removeEventFilter(&filter);

    if (guard && QWidget::mouseGrabber() == guard.data()) guard->releaseMouse();
    filter.PostDeferredInput();
    return filter.Outcome();
}

}  // namespace ux
