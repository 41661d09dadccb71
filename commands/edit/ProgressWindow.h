#pragma once
// The "Processing Data" window of a long editing command, shown for the command's run and gone on
// every way out of it. Without the library's localisation manager (a library that failed to start)
// the command runs without a window.
#include <memory>
#include <string>

#include "shell/progress/CProcessingDlg.h"

class QWidget;

namespace kestrix {

class ProgressWindow {
public:
    // Shows the window centred over `parent` with the library's string `message`.
    ProgressWindow(int message, QWidget* parent);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Changes the message to the library's string.
    void SetMessage(int message);
    // Shows the message with the marks of the counter and pumps the window; true once the operator
    // asked to cancel.
    bool Step(int counter);
    bool Cancelled() const { return window_ && window_->m_cancel != 0; }

    // The window for the helpers that show their own progress; null without one.
    shell::CProcessingDlg* Window() const { return window_.get(); }

private:
    std::string message_;
    std::unique_ptr<shell::CProcessingDlg> window_;
};

}  // namespace kestrix
