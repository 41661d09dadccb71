/*
 * Ties each process type to its own dialog and page classes through two function templates, so one
 * body serves them all. InstallTechnicsDialogs stores the instantiations in static slots, and a
 * window is built only when a slot is called with the technics to edit. Installing again replaces
 * what the slots held.
 */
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
    // The parent is looked up at each call, so the dialog opens over the window active at that
    // moment.
    Dialog dialog(technics, QApplication::activeWindow());
    dialog.DoModal();
    return dialog.changeFlag;
}

// A settings page; the host makes it a child of its page tab control.
template <class Page, class Technics>
std::unique_ptr<shell::COptionPage> MakePage(Technics& technics) {
    // Without a parent, the returned pointer is the page's only owner until the host takes it.
    return std::make_unique<Page>(technics, nullptr);
}

}  // namespace

void InstallTechnicsDialogs() {
    // Setter and template argument must name the same process type: the slots exist once per type,
    // and a type left out keeps empty ones.
    OrvaneTechnics::SetOptionsDialog(&RunLayerDialog<CCutOptionsDlg, OrvaneTechnics>);
    OrvaneTechnics::SetParameterPage(&MakePage<CCutParamPage, OrvaneTechnics>);
    PenCutTechnics::SetOptionsDialog(&RunLayerDialog<CPenOptionsDlg, PenCutTechnics>);
    PenCutTechnics::SetParameterPage(&MakePage<CPenParamPage, PenCutTechnics>);
    LaserHitPointTechnics::SetOptionsDialog(&RunLayerDialog<CHoleOptionsDlg, LaserHitPointTechnics>);
    LaserHitPointTechnics::SetParameterPage(&MakePage<CHitPointParamPage, LaserHitPointTechnics>);
    LaserEngraveTechnics::SetOptionsDialog(&RunLayerDialog<CEngraveOptionsDlg, LaserEngraveTechnics>);
    LaserEngraveTechnics::SetParameterPage(&MakePage<CEngraveParamPage, LaserEngraveTechnics>);
    LaserGradeEngraveTechnics::SetOptionsDialog(&RunLayerDialog<CGradeEngraveOptionsDlg, LaserGradeEngraveTechnics>);
    LaserGradeEngraveTechnics::SetParameterPage(&MakePage<CGradeEngraveParamPage, LaserGradeEngraveTechnics>);
}

}  // namespace technics::dialogs
