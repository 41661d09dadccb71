#pragma once
// The one door through which every message box and every modal dialog of the system passes, so
// that every interactive path can run headless: tests queue the answers, the runner records what
// was asked.
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

// Message box buttons, icons and default buttons, and the answers, with their Windows values.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box and answers the button pressed (IDOK, IDYES, ...). Texts are plain text.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type);

namespace ui {

// How many message boxes have been put to the operator (shown, or answered by the script) so far;
// prompts held back by a PromptDeferral count once they are shown. For a caller that must know
// whether what it ran has told the operator something already.
std::uint64_t MessagesShown();

// Runs a modal dialog and answers its result code (the QDialog result, or the code a dialog
// class passes to done()).
int RunModal(QDialog& dialog);

// What was asked through the door, for tests.
struct AskedPrompt {
    enum class Kind { MessageBox, Dialog } kind;
    QString text;       // the message, or the dialog's window title
    QString caption;    // the message box caption
    unsigned type = 0;  // message box flags
    int answer = 0;
    bool answered = true;  // false when a scripted run had no answer queued
};

// While scripted (tests), prompts take their answers from the queue instead of waiting for a
// person; a prompt with no answer queued answers IDCANCEL and is recorded as unanswered.
class ModalScript {
public:
    static ModalScript& Instance();

    void Start();  // scripted from now on, with an empty queue and record
    void Stop();
    bool IsScripted() const { return scripted_; }

    // The next prompt answers `answer`; for a dialog, `prepare` (when given) runs on the dialog
    // first, to fill its fields as a person would.
    void Answer(int answer, std::function<void(QDialog&)> prepare = {});
    size_t Pending() const { return queue_.size(); }
    const std::vector<AskedPrompt>& Asked() const { return asked_; }

    // Used by the door itself.
    int Take(AskedPrompt prompt, QDialog* dialog);

private:
    struct Entry {
        int answer;
        std::function<void(QDialog&)> prepare;
    };
    bool scripted_ = false;
    std::deque<Entry> queue_;
    std::vector<AskedPrompt> asked_;
};

// While one lives, message boxes are not shown: each is kept here and answers its first button
// (Yes, OK, Abort, Retry), so that work run ahead of time (a file read for a preview) goes on
// silently. The holder shows the kept prompts later, when the operator has asked for the work.
// One at a time, on the user-interface thread.
class PromptDeferral {
public:
    struct Prompt {
        QString text;
        QString caption;
        unsigned type = 0;
    };

    PromptDeferral();
    ~PromptDeferral();
    PromptDeferral(const PromptDeferral&) = delete;
    PromptDeferral& operator=(const PromptDeferral&) = delete;

    static PromptDeferral* Active();

    std::vector<Prompt> prompts;

private:
    PromptDeferral* outer_;
};

}  // namespace ui
