#pragma once
// The debug-message window (185): the controller library's debug text, refreshed every 200 ms by
// the window's timer 4. While the stand-alone controller link is in use the library has no board
// to tell of, and the text stays empty.
#include <functional>

#include "shell/localisation/TemplateDialog.h"

class QTimer;

namespace machine {

class CDebugMsgDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 185;
    static constexpr int kText = 1025;
    static constexpr int kRefreshTimer = 4;
    static constexpr int kRefreshMilliseconds = 200;

    explicit CDebugMsgDlg(QWidget* parent = nullptr);

    // Whether the stand-alone link is in use; the frame's link number unless a test sets another.
    void SetLinkInUse(std::function<bool()> linkInUse) { linkInUse_ = std::move(linkInUse); }

    void RefreshText();
    QTimer* RefreshTimer() const { return timer_; }

protected:
    bool OnInitDialog() override;

private:
    std::function<bool()> linkInUse_;
    QTimer* timer_ = nullptr;
};

}  // namespace machine
