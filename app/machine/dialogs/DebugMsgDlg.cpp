#include "app/machine/dialogs/DebugMsgDlg.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <array>

#include "app/shell/frame/MainFrame.h"
#include "app/shell/program/ProgramResources.h"
#include "controller/kmx40ls.h"
#include "shell/localisation/ControlNumbers.h"

namespace machine {

namespace {

// The library writes at most this much, its end included.
constexpr std::size_t kDebugTextBytes = 2048;

bool FrameLinkInUse() {
    const orvane::CMainFrame* frame = orvane::CMainFrame::Current();
    return frame && frame->StandAloneOutput() != 0;
}

// The template's edit field holds one line; the text runs over many, so a read-only text box
// takes its place and its number.
QPlainTextEdit* ReplaceWithTextBox(QWidget* field) {
    auto* box = new QPlainTextEdit(field->parentWidget());
    box->setReadOnly(true);
    box->setGeometry(field->geometry());
    shell::SetControlNumber(box, CDebugMsgDlg::kText);
    delete field;
    return box;
}

}  // namespace

CDebugMsgDlg::CDebugMsgDlg(QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), linkInUse_(FrameLinkInUse) {
    // Modeless beside the frame, gone when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
}

bool CDebugMsgDlg::OnInitDialog() {
    if (QWidget* field = GetDlgItem(kText)) ReplaceWithTextBox(field);
    timer_ = new QTimer(this);
    timer_->setObjectName(QString::number(kRefreshTimer));
    timer_->setInterval(kRefreshMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] { RefreshText(); });
    timer_->start();
    return true;
}

void CDebugMsgDlg::RefreshText() {
    std::array<char, kDebugTextBytes> buffer{};
    if (!linkInUse_ || !linkInUse_()) get_debug_info(buffer.data());
    buffer.back() = '\0';
    if (auto* box = qobject_cast<QPlainTextEdit*>(GetDlgItem(kText))) {
        const QString text = QString::fromUtf8(buffer.data());
        if (box->toPlainText() != text) box->setPlainText(text);
    }
}

}  // namespace machine
