/*
 * Decides how a modal prompt gets its answer. A message box is first offered to an active
 * PromptDeferral, which records it, then to ModalScript, which answers from a queue, and only then
 * shown as a real QMessageBox. RunModal knows just the last two ways. The script and the active
 * deferral are program-wide state, so they affect every prompt raised while they are in force.
 */
#include "platform/ui/ModalRunner.h"

#include <QDialog>
#include <QMessageBox>

#include <atomic>

namespace ui {

namespace {
// Counts message boxes that were shown or answered by the script; deferred ones and RunModal
// dialogs are left out. Relaxed order is enough because no other data is published through the
// counter.
std::atomic<std::uint64_t> messagesShown{0};

void CountMessageShown() { messagesShown.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t MessagesShown() { return messagesShown.load(std::memory_order_relaxed); }

ModalScript& ModalScript::Instance() {
    static ModalScript script;
    return script;
}

void ModalScript::Start() {
    scripted_ = true;
    queue_.clear();
    asked_.clear();
}

// Unlike Start, this keeps asked_, so the recorded prompts outlive the scripted run.
void ModalScript::Stop() {
    scripted_ = false;
    queue_.clear();
}

void ModalScript::Answer(int answer, std::function<void(QDialog&)> prepare) {
    queue_.push_back({answer, std::move(prepare)});
}

int ModalScript::Take(AskedPrompt prompt, QDialog* dialog) {
    // With no answer queued, the prompt is cancelled and marked as unanswered instead of waiting
    // for a user.
    if (queue_.empty()) {
        prompt.answer = IDCANCEL;
        prompt.answered = false;
    } else {
        // The entry leaves the queue before prepare runs, so a prompt raised from inside prepare
        // takes the next answer, not this one again. Such an inner prompt is also recorded before
        // the outer one.
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        if (dialog && entry.prepare) entry.prepare(*dialog);
        prompt.answer = entry.answer;
    }
    asked_.push_back(prompt);
    return prompt.answer;
}

namespace {

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton byIndex[3];
};

// The low four bits of type choose the buttons. byIndex lists them in the order the default-button
// index counts, padded with NoButton; an unknown value gets OK alone.
ButtonSet ButtonsFor(unsigned type) {
    using B = QMessageBox;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {B::Ok | B::Cancel, {B::Ok, B::Cancel, B::NoButton}};
    case MB_ABORTRETRYIGNORE:
        return {B::Abort | B::Retry | B::Ignore, {B::Abort, B::Retry, B::Ignore}};
    case MB_YESNOCANCEL:
        return {B::Yes | B::No | B::Cancel, {B::Yes, B::No, B::Cancel}};
    case MB_YESNO:
        return {B::Yes | B::No, {B::Yes, B::No, B::NoButton}};
    case MB_RETRYCANCEL:
        return {B::Retry | B::Cancel, {B::Retry, B::Cancel, B::NoButton}};
    default:
        return {B::Ok, {B::Ok, B::NoButton, B::NoButton}};
    }
}

// The icon sits in the next four bits: MB_YESNO | MB_ICONQUESTION is 0x24, where 0x20 picks the
// icon and 0x4 the buttons.
QMessageBox::Icon IconFor(unsigned type) {
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerFor(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

}  // namespace

int RunModal(QDialog& dialog) {
    auto& script = ModalScript::Instance();
    // A scripted dialog is never executed; only the queued prepare function touches it, and the
    // queued answer is returned as it is.
    if (script.IsScripted()) return script.Take({AskedPrompt::Kind::Dialog, dialog.windowTitle(), {}, 0}, &dialog);
    return dialog.exec();
}

}  // namespace ui

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) {
    // Checked before the counter and the script, so a deferred prompt uses up no queued answer.
    // The caller goes on at once as if the first button had been pressed: IDYES for MB_YESNO, IDOK
    // for MB_OKCANCEL.
    if (auto* deferral = ui::PromptDeferral::Active()) {
        deferral->prompts.push_back({text, caption, type});
        return ui::AnswerFor(ui::ButtonsFor(type).byIndex[0]);
    }
    ui::CountMessageShown();
    auto& script = ui::ModalScript::Instance();
    if (script.IsScripted()) return script.Take({ui::AskedPrompt::Kind::MessageBox, text, caption, type}, nullptr);

    const auto set = ui::ButtonsFor(type);
    QMessageBox box(ui::IconFor(type), caption, text, set.buttons, parent);
    box.setTextFormat(Qt::PlainText);  // texts come from files; never interpret them as markup
    // Bits 8 to 11 hold the default button's index: 0x100 gives 1, which is No for MB_YESNO. An
    // index without a button leaves the choice to Qt.
    const unsigned defaultIndex = (type >> 8) & 0xF;
    if (defaultIndex < 3 && set.byIndex[defaultIndex] != QMessageBox::NoButton)
        box.setDefaultButton(set.byIndex[defaultIndex]);
    const int pressed = box.exec();
    // Closing the box without a button answers Cancel where there is one, else the only button.
    if (pressed == QMessageBox::NoButton || pressed == 0)
        return (set.buttons & QMessageBox::Cancel) ? IDCANCEL : ui::AnswerFor(set.byIndex[0]);
    return ui::AnswerFor(pressed);
}

namespace ui {

namespace {
PromptDeferral* activeDeferral = nullptr;
}  // namespace

// Deferrals nest: each remembers the one active before it and puts it back when destroyed, so
// prompts go to the innermost. They must be destroyed in reverse order of creation, as local
// variables are.
PromptDeferral::PromptDeferral() : outer_(activeDeferral) { activeDeferral = this; }
PromptDeferral::~PromptDeferral() { activeDeferral = outer_; }
PromptDeferral* PromptDeferral::Active() { return activeDeferral; }

}  // namespace ui
