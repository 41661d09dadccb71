/*
 * Ties a progress window to a C++ scope: the constructor creates and shows it, later calls write
 * the text before pumping, so that the pump works on the new text, and the destructor hides it.
 */
#include "commands/edit/ProgressWindow.h"

#include "commands/base/library/KestrixModule.h"
#include "shell/progress/ProgressText.h"

namespace kestrix {

ProgressWindow::ProgressWindow(int message, QWidget* parent) : message_(LibraryString(message)) {
    if (!g_ResourceManager) return;
    window_ = std::make_unique<shell::CProcessingDlg>(*g_ResourceManager, parent);
    // A window that cannot be created is dropped, so later calls find window_ null and Step
    // reports no cancel.
    if (!window_->Create()) {
        window_.reset();
        return;
    }
    window_->CenterWindow();
    window_->show();
    window_->m_text = message_;
    window_->Pump();
}

ProgressWindow::~ProgressWindow() {
    if (window_) window_->hide();
}

void ProgressWindow::SetMessage(int message) {
    message_ = LibraryString(message);
    if (!window_) return;
    window_->m_text = message_;
    window_->Pump();
}

bool ProgressWindow::Step(int counter) {
    if (!window_) return false;
    window_->m_text = shell::MakeProgressText(message_, counter);
    window_->Pump();
    return window_->m_cancel != 0;
}

}  // namespace kestrix
