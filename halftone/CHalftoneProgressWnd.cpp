/*
 * Shows the progress of a long calculation that runs on the user-interface thread. Create builds
 * the controls, lays them out and places the window; the caller then sets the range, moves the
 * position with SetPos or StepIt, and calls PumpMessages so that clicks and Escape get through.
 * Both ways of cancelling end in OnCancel, which sets a flag for the caller to read and stops
 * nothing itself. DestroyProgress saves the place and hides the window.
 */
#include "halftone/CHalftoneProgressWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "platform/win/DataFolder.h"
#include "platform/win/Profile.h"
#include "shell/localisation/ControlNumbers.h"
#include "shell/settings/MessagePump.h"

namespace halftone {

namespace {

constexpr int kMargin = 10;
constexpr int kEdge = 2;  // the system's edge size, across and down
const char* const kSection = "Settings";
const char* const kProfileName = "halftone.ini";

QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the area is empty, so no saved place passes the test in RestorePosition.
    return screen ? screen->geometry() : QRect(0, 0, 0, 0);
}

}  // namespace

CHalftoneProgressWnd::CHalftoneProgressWnd() = default;

CHalftoneProgressWnd::~CHalftoneProgressWnd() { DestroyProgress(); }

QString CHalftoneProgressWnd::ProfileFile() {
    return QString::fromStdString((win::DataFolder() / kProfileName).string());
}

bool CHalftoneProgressWnd::Create(QWidget* parent, const QString& caption, bool smooth) {
    if (created_) return false;
    // A popup with a caption and a dialog frame but no close box: only the button cancels.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    // The flags are passed again because setParent with the parent alone clears the window type,
    // and the window would become a child area inside the parent. With a parent set, Qt deletes
    // this object along with it.
    if (parent) setParent(parent, windowFlags());
    setAttribute(Qt::WA_ShowWithoutActivating);
    setCursor(Qt::BusyCursor);
    // The background is erased with the button face.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFont(QApplication::font("QMessageBox"));
    setGeometry(0, 0, kWidth, kHeight);
    setWindowTitle(caption);

    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(false);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(!smooth);
    cancel_ = new QPushButton(cancelLabel_, this);
    cancel_->setFocusPolicy(Qt::TabFocus);
    shell::SetControlNumber(text_, kTextArea);
    shell::SetControlNumber(bar_, kProgressBar);
    shell::SetControlNumber(cancel_, kCancelButton);
    connect(cancel_, &QPushButton::clicked, this, [this] { OnCancel(); });

    created_ = true;
    // The layout comes before the placing, since centring needs the final size.
    LayoutControls(textLines_, kWidth);
    RestorePosition();
    Show();
    return true;
}

// Before Create there is no bar, and only the fields take the values.
void CHalftoneProgressWnd::SetRange(int lower, int upper, int step) {
    lower_ = lower;
    upper_ = upper;
    step_ = step;
    if (bar_) bar_->setRange(lower, upper);
}

int CHalftoneProgressWnd::SetStep(int step) {
    const int previous = step_;
    step_ = step;
    return previous;
}

void CHalftoneProgressWnd::StepIt() { SetPos(position_ + step_); }

void CHalftoneProgressWnd::SetPos(int position) {
    if (!created_) return;
    Show();
    position_ = position;
    // Multiplies in 64 bits, since a position above 21,474,836 times 100 would overflow an int.
    // With a range of 0 to 200, position 50 gives 25 percent; an empty or reversed range gives 0.
    const int percent =
        lower_ < upper_ ? static_cast<int>(static_cast<long long>(position) * 100 / (upper_ - lower_)) : 0;
    // The title is rewritten only when the whole percentage changes, not at every step. As
    // lastPercent_ starts at 0, the caption given to Create stays until another percentage is
    // reached.
    if (percent != lastPercent_) {
        lastPercent_ = percent;
        setWindowTitle(QStringLiteral("%1 [%2%]").arg(title_).arg(percent));
    }
    // QProgressBar ignores a value outside its range, so the position is clamped to keep the bar
    // moving to its end. position_ keeps the unclamped value for the next StepIt.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
}

void CHalftoneProgressWnd::PumpMessages(bool cancelOnEscape) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || cancelled_) return;
    escapeCancels_ = cancelOnEscape;
    // The filter sits on the whole application only while events are pumped, so Escape keeps its
    // usual meaning at other times.
    application->installEventFilter(this);
    shell::PumpWaitingMessages();
    application->removeEventFilter(this);
    escapeCancels_ = false;
}

// Escape pressed in any window of the thread cancels while the events are pumped, as the
// character did in the thread's message queue.
bool CHalftoneProgressWnd::eventFilter(QObject* watched, QEvent* event) {
    if (escapeCancels_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        OnCancel();
        // Consumes the key, so that the focused window does not act on the same Escape.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Nothing in this class clears cancelled_ again, and from here on PumpMessages returns at once.
// The caller should test Cancelled() before its next SetPos, which would show the window again.
void CHalftoneProgressWnd::OnCancel() {
    cancelled_ = true;
    Hide();
    // Brings the first visible main window to the front, so that the operator is back in the
    // program once this window is hidden.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible()) {
            window->raise();
            window->activateWindow();
            break;
        }
    }
}

void CHalftoneProgressWnd::Show() {
    if (!created_ || isVisible()) return;
    show();
    update();
}

void CHalftoneProgressWnd::Hide() {
    if (isVisible()) hide();
}

void CHalftoneProgressWnd::DestroyProgress() {
    // Makes a second call do nothing, such as the destructor's after an explicit one, so the place
    // is saved once.
    if (!created_) return;
    SavePosition();
    created_ = false;
    hide();
}

// Sizes the window from the font: one "M" per line gives the height of the text area, and the
// button and the bar share the row below it. For width 390 the text runs from x = 10 to 399, the
// button ends at 399 as well, and the window becomes 410 wide.
void CHalftoneProgressWnd::LayoutControls(int lines, int width) {
    QString sample = QStringLiteral("M");
    for (int i = 1; i < lines; ++i) sample += QStringLiteral("\nM");
    const QFontMetrics metrics(font());
    const QRect measured = metrics.boundingRect(QRect(kMargin, kMargin, width - 2 * kMargin, 120),
                                                Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, sample);
    const QRect textRect(kMargin, kMargin, width, measured.height());

    const QSize label = metrics.size(Qt::TextSingleLine, cancelLabel_ + QStringLiteral("  "));
    const QSize button(label.width() + 4 * kEdge, label.height() + 3 * kEdge);
    const QRect buttonRect(QPoint(textRect.right() - button.width() + 1, textRect.bottom() + 1 + kMargin), button);
    // QRect corners are inclusive, hence the extra 1: it leaves exactly kMargin free pixels
    // between bar and button.
    const QRect barRect(QPoint(textRect.left(), buttonRect.top() + kEdge),
                        QPoint(buttonRect.left() - kMargin - 1, buttonRect.bottom() - kEdge));

    resize(textRect.width() + 2 * kMargin, textRect.height() + button.height() + 3 * kMargin);
    bar_->setGeometry(barRect);
    cancel_->setGeometry(buttonRect);
    text_->setGeometry(textRect);
}

void CHalftoneProgressWnd::RestorePosition() {
    const std::filesystem::path file = ProfileFile().toStdString();
    const int x = win::GetPrivateProfileInt(kSection, "X", -1, file);
    const int y = win::GetPrivateProfileInt(kSection, "Y", -1, file);
    const QRect screen = ScreenArea();
    // A missing key reads as -1 and fails this test, so a first run ends in the centred place
    // below.
    if (x >= 0 && x < screen.width() && y >= 0 && y < screen.height()) {
        move(x, y);
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(screen.center());
    move(frame.topLeft());
}

void CHalftoneProgressWnd::SavePosition() {
    const std::filesystem::path file = ProfileFile().toStdString();
    // Takes the corner of the frame, title bar included, which is also what move() sets for a
    // window.
    const QPoint place = frameGeometry().topLeft();
    win::WritePrivateProfileString(kSection, "X", std::to_string(place.x()), file);
    win::WritePrivateProfileString(kSection, "Y", std::to_string(place.y()), file);
}

}  // namespace halftone
