/*
 * Shows a processing window for as long as the object lives and reports whether the operator
 * cancelled. Without resources, or when the window cannot be created, the object works without one
 * and never reports a cancel.
 */
#include "commands/formats/io/ReadingProgress.h"

#include "commands/base/library/KestrixModule.h"
#include "shell/progress/CProcessingDlg.h"
#include "shell/progress/ProgressText.h"

namespace kestrix {

ReadingProgress::ReadingProgress(int textNumber) {
    if (!g_ResourceManager) return;
    window_ = std::make_unique<shell::CProcessingDlg>(*g_ResourceManager);
    if (!window_->Create()) {
        window_.reset();
        return;
    }
    window_->CenterWindow();
    window_->show();
    window_->m_text = shell::MakeProgressText(LibraryString(textNumber), 0);
    window_->Pump();
}

ReadingProgress::~ReadingProgress() {
    if (window_) window_->hide();
}

bool ReadingProgress::Pump() {
    if (!window_) return false;
    window_->Pump();
    return window_->m_cancel != 0;
}

// Reads the flag without pumping, so it sees only input already handled.
bool ReadingProgress::Cancelled() const { return window_ && window_->m_cancel != 0; }

}  // namespace kestrix
