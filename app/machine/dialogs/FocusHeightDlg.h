#pragma once
// "Focus Position" (291): the height of the material on the table, asked before the Z datum run
// of a machine that focuses the laser with its Z axis. OK takes the field when it is a number
// (else "Parameter error!" and the dialog stays open); Cancel takes nothing.
#include "app/machine/panel/LaserControlPanel.h"
#include "shell/localisation/TemplateDialog.h"

namespace machine {

class CFocusHeightDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 291;
    static constexpr int kHeightLabel = 513;
    static constexpr int kHeight = 1000;
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit CFocusHeightDlg(double height, QWidget* parent = nullptr);

    // Runs the dialog through the modal door; true with the height on OK.
    bool Run(double& height);

protected:
    bool OnInitDialog() override;

private:
    void Accept();

    double height_;
    bool accepted_ = false;
};

class FocusHeightRunner : public FocusHeightDialog {
public:
    bool Ask(double& height) override;
};

}  // namespace machine
