/*
 * Shows the library's live debug text in a small widget and writes it to a dump file on request.
 * NoteLibraryCall builds the widget on the application's thread, publishes it in `window` and then
 * registers PostRefresh as the text receiver. From there a counter update on any thread goes
 * through PostRefresh to a queued RefreshText, which builds the text on the widget's thread.
 * windowMutex guards the shared pointer. DestroyDebugWindow takes the setup apart, receiver first,
 * and allows a later window.
 */
#include "controller/DebugWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

#include "controller/DebugText.h"
#include "controller/ErrorReport.h"
#include "controller/LibraryState.h"
#include "controller/kmx40ls.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/DataFolder.h"
#include "platform/win/Registry.h"

namespace kmx {

namespace {

constexpr int kCancelId = 10;
constexpr int kTextId = 11;
constexpr int kProgressId = 12;
constexpr int kSaveId = 13;
constexpr int kStartWidth = 390;
constexpr int kStartHeight = 130;
constexpr int kLines = 6;
constexpr int kTextWidth = 600;
constexpr int kMargin = 10;
constexpr int kButtonGap = 3;
constexpr const char* kPositionKey = "Software\\kmx40ls\\Settings";

QString ControlName(int id) { return QStringLiteral("control%1").arg(id); }

class DebugWidget : public QWidget {
public:
    DebugWidget()
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        // Step calls show() in the middle of the program's work, so the window must not take the
        // keyboard focus when it appears.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("kmx40ls debug window"));
        resize(kStartWidth, kStartHeight);
        text_ = new QLabel(this);
        text_->setObjectName(ControlName(kTextId));
        text_->setTextFormat(Qt::PlainText);
        text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text_->setWordWrap(false);
        progress_ = new QProgressBar(this);
        progress_->setObjectName(ControlName(kProgressId));
        progress_->setTextVisible(false);
        cancel_ = new QPushButton(QString::fromUtf8(" 取消 "), this);
        cancel_->setObjectName(ControlName(kCancelId));
        save_ = new QPushButton(QString::fromUtf8(" 保存 "), this);
        save_->setObjectName(ControlName(kSaveId));
        connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
        connect(save_, &QPushButton::clicked, this, [this] { Save(); });
        // LayOut fixes the size first, because PlaceWindow centres the window by its width and
        // height.
        LayOut(kLines, kTextWidth);
        PlaceWindow();
    }

    void SetRange(int low, int high, int step) {
        low_ = low;
        high_ = high;
        step_ = step;
        progress_->setRange(low, high);
    }

    // Advances by step_ and stops at high_. With the range 0 to 100 and step 1 the first call
    // gives position 1 and the title "Debug Window [1%]". An empty range counts as 0 percent,
    // which avoids a division by zero.
    void Step() {
        position_ = std::min(position_ + step_, high_);
        progress_->setValue(position_);
        if (!cancelled_) show();
        const int percent = high_ > low_ ? position_ * 100 / (high_ - low_) : 0;
        if (percent == lastPercent_) return;
        lastPercent_ = percent;
        setWindowTitle(QString::asprintf("%s [%d%%]", kDebugWindowTitle, percent));
    }

    void ShowText(const std::string& text) { text_->setText(QString::fromStdString(text)); }
    std::string Text() const { return text_->text().toStdString(); }

    void SavePosition() const {
        // A negative coordinate survives the unsigned registry value: -5 is stored as 0xFFFFFFFB,
        // and PlaceWindow casts it back to -5.
        win::RegSetDword(win::RegistryRoot::CurrentUser, kPositionKey, "X", static_cast<uint32_t>(pos().x()));
        win::RegSetDword(win::RegistryRoot::CurrentUser, kPositionKey, "Y", static_cast<uint32_t>(pos().y()));
    }

private:
    // Works from right to left: for width 600 the client is 620 wide, Cancel ends at x 610, Save
    // sits 3 to its left, and the progress bar stops 10 before Save. The order of the setGeometry
    // calls matters, since Save reads Cancel's x() and the progress bar reads Save's.
    void LayOut(int lines, int width) {
        const QFontMetrics metrics(font());
        const int textHeight = metrics.height() * lines;
        const QRect textRect(kMargin, kMargin, width, textHeight);
        const int ex = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int ey = ex;
        const auto buttonSize = [&](const QPushButton* button) {
            const QSize caption = metrics.size(Qt::TextSingleLine, button->text() + QStringLiteral("  "));
            return QSize(caption.width() + 4 * ex, caption.height() + 3 * ey);
        };
        const QSize cancelSize = buttonSize(cancel_), saveSize = buttonSize(save_);
        const int buttonTop = textRect.bottom() + 1 + kMargin;
        const int clientWidth = width + 2 * kMargin;
        text_->setGeometry(textRect);
        cancel_->setGeometry(clientWidth - kMargin - cancelSize.width(), buttonTop, cancelSize.width(),
                             cancelSize.height());
        save_->setGeometry(cancel_->x() - kButtonGap - saveSize.width(), buttonTop, saveSize.width(),
                           saveSize.height());
        progress_->setGeometry(kMargin, buttonTop + ey, save_->x() - kMargin - kMargin, saveSize.height() - 2 * ey);
        setFixedSize(clientWidth, textHeight + std::max(cancelSize.height(), saveSize.height()) + 3 * kMargin);
    }

    // The saved place, or the middle of the screen when none is saved or it lies off the screen.
    void PlaceWindow() {
        const auto x = win::RegGetDword(win::RegistryRoot::CurrentUser, kPositionKey, "X");
        const auto y = win::RegGetDword(win::RegistryRoot::CurrentUser, kPositionKey, "Y");
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        if (x && y) {
            const QPoint saved(static_cast<int32_t>(*x), static_cast<int32_t>(*y));
            if (area.contains(saved)) {
                move(saved);
                return;
            }
        }
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

    void Cancel() {
        // The widget lives on and still receives text; the flag keeps Step from showing it again.
        cancelled_ = true;
        hide();
        if (QWidget* main = QApplication::activeWindow()) main->raise();
    }

    void Save() {
        const std::filesystem::path path = DebugDumpPath();
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << DebugDumpText(Text());
        // Closing flushes the last bytes, so a write error shows in `file` before the message is
        // chosen.
        file.close();
        const std::string message = file ? "调试窗口DebugWindow的数据已经被保存到 " + path.string()
                                         : "调试窗口DebugWindow的数据未能保存到 " + path.string();
        MessageBox(this, QString::fromStdString(message), QString::fromLatin1(kDebugWindowTitle),
                   MB_OK | (file ? MB_ICONINFORMATION : MB_ICONERROR));
    }

    QLabel* text_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    int low_ = 0, high_ = 100, step_ = 1, position_ = 0, lastPercent_ = -1;
    bool cancelled_ = false;
};

std::mutex windowMutex;
QPointer<DebugWidget> window;
std::atomic<bool> attempted{false};

// Runs on the window's thread.
void RefreshText() {
    // The window may be gone since the refresh was queued, so it is looked up again.
    // BuildDebugText runs under this lock, which is not recursive: nothing it calls may take
    // windowMutex, as DebugWindow() does.
    std::lock_guard lock(windowMutex);
    if (window) window->ShowText(BuildDebugText());
}

// Every 1001st counter update, from any thread: the window refreshes on its own thread.
void PostRefresh() {
    QPointer<DebugWidget> target;
    {
        std::lock_guard lock(windowMutex);
        target = window;
    }
    if (!target) return;
    // Queued even on the window's own thread, so the code that changed a counter does not build
    // the text itself. Qt drops calls still pending for a deleted receiver.
    QMetaObject::invokeMethod(
        target.data(), [] { RefreshText(); }, Qt::QueuedConnection);
}

}  // namespace

std::filesystem::path DebugDumpPath() { return win::DataFolder() / kDebugDumpFile; }

std::string DebugDumpText(const std::string& text) {
    std::string dump = "[KMX40-RC 调试信息]\n\n";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char line[256];
    std::snprintf(line, sizeof line, "日期： %d - %d - %d    时间：%d : %d : %d\n\n", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    dump += line;
    char sn[16] = {};
    get_sn(sn);
    uint32_t words[4];
    // The 16 bytes are read as four machine words: on a little-endian processor the bytes 01 02 03
    // 04 print as 04030201. The buffer starts zeroed, so bytes that get_sn leaves alone print as
    // 0.
    std::memcpy(words, sn, sizeof words);
    std::snprintf(line, sizeof line, "%08x   %08x %08x %08x %08x\n\n", static_cast<unsigned>(get_lib_ver()), words[0],
                  words[1], words[2], words[3]);
    dump += line;
    return dump + text;
}

void NoteLibraryCall() {
    // The cheap tests come first because this runs at library calls. A refusal here or in the next
    // test leaves `attempted` false, so a later call can still make the window.
    if (attempted.load(std::memory_order_relaxed) || State().debug_switch == 0) return;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !application->inherits("QApplication") || QThread::currentThread() != application->thread())
        return;
    if (attempted.exchange(true)) return;
    auto* widget = new DebugWidget;
    QObject::connect(application, &QCoreApplication::aboutToQuit, widget, [] { DestroyDebugWindow(); });
    {
        std::lock_guard lock(windowMutex);
        window = widget;
    }
    widget->SetRange(0, 100, 1);
    widget->ShowText("");
    widget->Step();
    // Registered last, so that a refresh finds the window published and set up.
    SetDebugTextReceiver(PostRefresh);
}

QWidget* DebugWindow() {
    std::lock_guard lock(windowMutex);
    return window.data();
}

void DestroyDebugWindow() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) return;
    // The receiver goes first to stop new refreshes, then the pointer is cleared under the lock so
    // that a refresh already queued finds nothing. The widget is deleted after that, outside the
    // lock.
    SetDebugTextReceiver(nullptr);
    DebugWidget* widget = nullptr;
    {
        std::lock_guard lock(windowMutex);
        widget = window.data();
        window = nullptr;
    }
    if (widget) {
        widget->SavePosition();
        delete widget;
    }
    attempted = false;
}

}  // namespace kmx
