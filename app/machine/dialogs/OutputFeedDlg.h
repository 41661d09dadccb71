#pragma once
// "Output options(advanced)" (8005): the automatic feed of the output: length, speed and the
// delay after it. Length and speed matter only to a machine with a feed system, so they are
// enabled only with two or more coordinate systems. OK marks the output for rebuilding only when
// a value changed; a field that is no number refuses the entry.
#include "shell/localisation/TemplateDialog.h"

namespace technics {
class MachinePlanning;
}

namespace machine {

class Machine;

class COutputFeedDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 8005;
    static constexpr int kLength = 247;
    static constexpr int kSpeed = 8112;
    static constexpr int kDelay = 248;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    COutputFeedDlg(Machine& machine, technics::MachinePlanning& dataApp, QWidget* parent = nullptr);

    void Run();
    // True when the values were taken (the dialog closes).
    bool OnOk();

protected:
    bool OnInitDialog() override;

private:
    Machine& machine_;
    technics::MachinePlanning& dataApp_;
};

}  // namespace machine
