#pragma once
// "Cut Frame Options" (8260): the speed, the two lasers' powers and the blank around the frame.
// Cut and Save take the four texts, when each is a number (else "Parameter error!" and the
// dialog stays open); Escape or closing the window takes nothing. The second power is open only
// on a machine with a second laser.
#include "app/machine/CutFrameOptions.h"
#include "shell/localisation/TemplateDialog.h"

namespace machine {

class CoordSystemManager;

// Whether the machine cuts with a second laser: its main system is the two-axis table with a
// laser spacing above 0.
bool HasSecondLaser(const CoordSystemManager& systems);

class CCutFrameOptionsDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 8260;
    static constexpr int kSpeed = 418;
    static constexpr int kPower = 419;
    static constexpr int kBlank = 420;
    static constexpr int kPower2 = 421;
    static constexpr int kCut = 1;
    static constexpr int kSave = 8217;

    CCutFrameOptionsDlg(const CutFrameFields& fields, bool secondLaser, QWidget* parent = nullptr);

    // Runs the dialog through the modal door; the fields change only on Cut or Save.
    CutFrameAnswer Run(CutFrameFields& fields);

protected:
    bool OnInitDialog() override;

private:
    void Close(CutFrameAnswer answer);

    CutFrameFields fields_;
    bool secondLaser_;
    CutFrameAnswer answer_ = CutFrameAnswer::Closed;
};

// What the frame cut calls: the dialog over the machine's own systems.
class CutFrameOptionsRunner : public CutFrameOptionsDialog {
public:
    CutFrameAnswer Run(CutFrameFields& fields) override;
};

}  // namespace machine
