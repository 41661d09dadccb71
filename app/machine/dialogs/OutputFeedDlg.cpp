#include "app/machine/dialogs/OutputFeedDlg.h"

#include <QPushButton>
#include <optional>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "app/technics/LaserDataApp.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
constexpr int kFeedDecimals = 2;
// A new feed changes the output, not the paths.
constexpr int kFeedChangeLevel = 1;
}  // namespace

COutputFeedDlg::COutputFeedDlg(Machine& machine, technics::LaserDataApp& dataApp, QWidget* parent)
    : TemplateDialog(shell::OrvaneResources(), IDD, parent), machine_(machine), dataApp_(dataApp) {}

bool COutputFeedDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    SetFieldText(*this, kLength, shell::FormatFixed(dataApp_.feedLength, kFeedDecimals));
    SetFieldText(*this, kSpeed, shell::FormatFixed(dataApp_.feedSpeed, kFeedDecimals));
    SetFieldText(*this, kDelay, std::to_string(dataApp_.feedDelayTime));
    const bool withFeedSystem = machine_.CoordSystems().Count() > 1;
    EnableField(*this, kLength, withFeedSystem);
    EnableField(*this, kSpeed, withFeedSystem);
    OnClick(*this, kOk, [this] { OnOk(); });
    OnClick(*this, kCancel, [this] { reject(); });
    CenterWindow();
    return true;
}

bool COutputFeedDlg::OnOk() {
    const std::optional<double> length = shell::ParseFiniteNumber(FieldText(*this, kLength));
    const std::optional<double> speed = shell::ParseFiniteNumber(FieldText(*this, kSpeed));
    const auto delay = shell::ParseWholeNumber(FieldText(*this, kDelay));
    if (!length || !speed || !delay) {
        ShowParameterError(this);
        return false;
    }
    if (*length != dataApp_.feedLength || *speed != dataApp_.feedSpeed || *delay != dataApp_.feedDelayTime) {
        dataApp_.feedLength = *length;
        dataApp_.feedSpeed = *speed;
        dataApp_.feedDelayTime = *delay;
        dataApp_.Technics().MarkModified(kFeedChangeLevel);
    }
    done(kOk);
    return true;
}

void COutputFeedDlg::Run() {
    if (!IsCreated() && !Create()) return;
    ui::RunModal(*this);
}

}  // namespace machine
