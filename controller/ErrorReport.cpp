/*
 * Keeps the last ten error codes and turns errors into message boxes in Chinese or English.
 * report_fatal_error records the code, decides from messages_on whether to go on, latches an open
 * board as failed where the message table says so, and passes the text to ShowLibraryBox. A
 * version mismatch takes a shorter path, either to the box or to the history. historyMutex guards
 * the history; the switches live in the shared LibraryState.
 */
#include "controller/ErrorReport.h"

#include <QApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <cstdio>
#include <mutex>

#include "controller/LibraryState.h"
#include "platform/ui/ModalRunner.h"
#include "platform/win/TextCodec.h"

namespace kmx {

namespace {

// Compared for equality, so another Chinese variant, such as 1028, gets the English text.
constexpr int kChineseLanguage = 2052;
const char* const kBoxCaption = "kmx40ls";

struct FatalMessage {
    int code;
    const char* english;
    const char* chinese;
    bool endedProgram;  // the program used to end after the box
};

constexpr FatalMessage kFatalMessages[] = {
    {kCriticalSystemError, "Critical  system error, the application will be terminated.",
     "系统发生严重错误，应用程序即将关闭!", true},
    {kOutOfMemory, "The system memory is run out, the application will be terminated.",
     "系统内存严重不足，应用程序即将关闭!", true},
    {kDriverFault, "Default error in the driver, the application will be terminated.",
     "驱动程序内部发生严重错误，应用程序即将关闭!", true},
    {kDriverOpenFailed, "Failed to open driver, make sure the board and the driver have been setup correctly.",
     "打开驱动失败,请检查卡是否插好,并且驱动程序是否正确安装!", true},
    {kDeviceStartFailed, "The device can not be started! Something wrong with the board!",
     "无法启动 KMX40 控制卡!请检查卡是否插好，关机后更换插槽再试。\n若仍有问题，请与供应商联系。", true},
    {kCommandTransferFailed,
     "Failed to send command to the board, the system will be halt. Please save all the data and exit, "
     "then restart the program to retry.\n If the message show again, contact with the product provider.",
     "往 KMX40 控制卡发指令过程发生错误，系统将终止响应，请保存所有数据并退出系统重新启动再试!\n"
     "若仍有问题，请与供应商联系。",
     false},
};

// Gives nullptr for a code without an entry, such as kVersionMismatch, which has its own text.
const FatalMessage* FindFatalMessage(int code) {
    for (const FatalMessage& message : kFatalMessages)
        if (message.code == code) return &message;
    return nullptr;
}

std::mutex historyMutex;
std::array<int, kErrorHistorySize> history{};

// Text beyond 1023 bytes is cut. The values go through C varargs, so each must match its
// specifier, hence the casts at the callers.
std::string Format(const char* format, auto... values) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

// The box belongs to the thread of the application's windows (the modal door is not made for
// other threads); from any other thread it is posted there, so a sender thread never waits for a
// person to answer it.
void ShowLibraryBox(const std::string& text, unsigned icon) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !application->inherits("QApplication")) return;
    const QString message = QString::fromStdString(text);
    // The text is captured by value because a posted box can run after the caller's string is
    // gone.
    const auto show = [message, icon] { MessageBox(nullptr, message, QString::fromLatin1(kBoxCaption), MB_OK | icon); };
    if (QThread::currentThread() == application->thread())
        show();
    else
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
}

void PushErrorCode(int code) {
    std::lock_guard lock(historyMutex);
    // Runs from the back so that each code is copied before it is overwritten: {3, 2, 0, ...} with
    // 1 pushed becomes {1, 3, 2, ...}, and the tenth drops out.
    for (int i = kErrorHistorySize - 1; i > 0; --i) history[i] = history[i - 1];
    history[0] = code;
}

void ClearErrorHistory() {
    std::lock_guard lock(historyMutex);
    history.fill(0);
}

std::array<int, kErrorHistorySize> ErrorHistory() {
    std::lock_guard lock(historyMutex);
    return history;
}

std::string FatalErrorText(int code, int language) {
    const bool chinese = language == kChineseLanguage;
    // 0x10001 prints as 00010001; a code without an entry leaves this line as the whole text.
    std::string text = Format(chinese ? "错误代码：%08x\n" : "Error Code: %08x\n", static_cast<unsigned>(code));
    if (const FatalMessage* message = FindFatalMessage(code)) text += chinese ? message->chinese : message->english;
    return text;
}

std::string VersionMismatchText(uint32_t boardVersion, int language) {
    const char* format =
        language == kChineseLanguage
            ? "错误代码：%08x\n当前函数库版本与KMX40卡版本不匹配！\n当前函数库版本号为V %d.%d.%d.%d ；\n"
              "卡版本为V %d.%d.%d.%d ；\n请与供应商联系升级您的卡或函数库。"
            : "Error Code: %08x\nThe DLL can not be used on this board!\nCurrent DLL version: V "
              "%d.%d.%d.%d ；\nBoard version : V %d.%d.%d.%d ；\nPlease contact with the provider "
              "to update your system.";
    // Takes one byte as a number: 0x03000412 shifted by 8 and masked gives 4, shifted by 0 it
    // gives 0x12, printed as 18.
    const auto byte = [](uint32_t word, int shift) { return static_cast<int>((word >> shift) & 0xFF); };
    return Format(format, static_cast<unsigned>(kVersionMismatch), byte(kLibraryVersion, 24), byte(kLibraryVersion, 16),
                  byte(kLibraryVersion, 8), byte(kLibraryVersion, 0), byte(boardVersion, 24), byte(boardVersion, 16),
                  byte(boardVersion, 8), byte(boardVersion, 0));
}

void report_fatal_error(int code) {
    // Recorded before the test of messages_on, so a silent failure still reaches the history.
    PushErrorCode(code);
    LibraryState& state = State();
    if (!state.messages_on && code != kCommandTransferFailed) return;
    const FatalMessage* message = FindFatalMessage(code);
    // Set before the box, so code that runs while the box is open already sees the failure. A
    // failed transfer has endedProgram false and is not latched here.
    if (message && message->endedProgram && state.board_open) state.send_failed = true;
    ShowLibraryBox(FatalErrorText(code, win::SystemLanguageId()), MB_ICONERROR);
}

void report_version_mismatch(uint32_t boardVersion) {
    if (State().messages_on)
        ShowLibraryBox(VersionMismatchText(boardVersion, win::SystemLanguageId()), MB_ICONERROR);
    else
        PushErrorCode(kVersionMismatch);
}

}  // namespace kmx
