#pragma once
// The stand-alone file manager (template 8091): the modal dialog through which the operator lists,
// downloads and deletes the work files kept in a stand-alone controller, and through which the
// control panel chooses the work file that Start runs. Its result is the chosen file's number.
//
// Only the dialog's frame is here so far: its file list and commands are not built, so it chooses
// no file.
#include "app/shell/localisation/TemplateDialog.h"

class QWidget;

namespace machine {

class CStandAloneFileManagerDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 8091;

    explicit CStandAloneFileManagerDlg(QWidget* parent = nullptr);
};

// Shows the file manager modally when the flag (the frame's "OutPutWorkFile") is 1 and answers
// its result; 0 without showing anything otherwise.
int ShowStandAloneFileManager(int flag);

}  // namespace machine
