#pragma once
// "MoveTo" (288): sends the head to typed table coordinates. OK keeps the dialog open so that
// several targets can be sent in a row; Exit closes it. The move is made only by an idle machine
// whose table has found its datum, inside the table, and waited for as a jog is.
#include "shell/localisation/TemplateDialog.h"

namespace machine {

class Machine;

class CMoveToDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 288;
    static constexpr int kX = 202;
    static constexpr int kY = 8113;
    static constexpr int kOk = 1;
    static constexpr int kExit = 2;

    explicit CMoveToDlg(Machine& machine, QWidget* parent = nullptr);

    void Run();
    // True when a move was sent.
    bool OnOk();

protected:
    bool OnInitDialog() override;

private:
    Machine& machine_;
};

}  // namespace machine
