#include "app/technics/dialogs/TechnicsDialogs.h"

#include <QApplication>
#include <memory>

#include "app/technics/dialogs/CutDialogs.h"
#include "app/technics/dialogs/EngraveDialogs.h"
#include "app/technics/dialogs/HitPointDialogs.h"
#include "app/technics/dialogs/PenDialogs.h"

namespace technics::dialogs {

namespace {

// A layer dialog over the active window; its change flag.
template <class Dialog, class Technics>
std::int16_t RunLayerDialog(Technics& technics) {
    Dialog dialog(technics, QApplication::activeWindow());
    dialog.DoModal();
    return dialog.changeFlag;
}

// A settings page; the host makes it a child of its page tab control.
template <class Page, class Technics>
std::unique_ptr<shell::COptionPage> MakePage(Technics& technics) {
    return std::make_unique<Page>(technics, nullptr);
}

}  // namespace

void InstallTechnicsDialogs() {
    SetCutOptionsDialog(&RunLayerDialog<CCutOptionsDlg, OrvaneTechnics>);
    SetCutParameterPage(&MakePage<CCutParamPage, OrvaneTechnics>);
    SetPenOptionsDialog(&RunLayerDialog<CPenOptionsDlg, PenCutTechnics>);
    SetPenParameterPage(&MakePage<CPenParamPage, PenCutTechnics>);
    SetHitPointOptionsDialog(&RunLayerDialog<CHoleOptionsDlg, LaserHitPointTechnics>);
    SetHitPointParameterPage(&MakePage<CHitPointParamPage, LaserHitPointTechnics>);
    LaserEngraveTechnics::optionsDialog = &RunLayerDialog<CEngraveOptionsDlg, LaserEngraveTechnics>;
    LaserEngraveTechnics::parameterPageMaker = &MakePage<CEngraveParamPage, LaserEngraveTechnics>;
    LaserGradeEngraveTechnics::optionsDialog = &RunLayerDialog<CGradeEngraveOptionsDlg, LaserGradeEngraveTechnics>;
    LaserGradeEngraveTechnics::parameterPageMaker = &MakePage<CGradeEngraveParamPage, LaserGradeEngraveTechnics>;
}

}  // namespace technics::dialogs
