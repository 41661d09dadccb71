/*
 * Edits the feed length, speed and delay that the planning object holds. OnInitDialog copies them
 * into the fields, and OnOk parses the fields and assigns back through the references the object's
 * accessors return.
 */
#include "app/machine/dialogs/OutputFeedDlg.h"

#include <QPushButton>
#include <optional>

#include "app/machine/Machine.h"
#include "app/machine/coords/CoordSystemManager.h"
#include "app/machine/dialogs/DialogFields.h"
#include "app/shell/program/ProgramResources.h"
#include "app/technics/MachinePlanning.h"
#include "app/technics/processes/TechnicsManager.h"
#include "platform/ui/ModalRunner.h"
#include "shell/settings/NumberText.h"

namespace machine {

namespace {
constexpr int kFeedDecimals = 2;
// A new feed changes the output, not the paths.
constexpr int kFeedChangeLevel = 1;
}  // namespace

COutputFeedDlg::COutputFeedDlg(Machine& machine, technics::MachinePlanning& dataApp, QWidget* parent)
    : TemplateDialog(orvane::OrvaneResources(), IDD, parent), machine_(machine), dataApp_(dataApp) {}

bool COutputFeedDlg::OnInitDialog() {
    LocalizeTemplate(*this);
    SetFieldText(*this, kLength, shell::FormatFixed(dataApp_.FeedLength(), kFeedDecimals));
    SetFieldText(*this, kSpeed, shell::FormatFixed(dataApp_.FeedSpeed(), kFeedDecimals));
    SetFieldText(*this, kDelay, std::to_string(dataApp_.FeedDelayTime()));
    const bool withFeedSystem = machine_.CoordSystems().Count() > 1;
    // Disabled fields keep the text filled in above, which matters because OnOk parses all three
    // whatever their state.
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
    // All three are parsed before the first assignment, so a bad delay also leaves length and
    // speed unchanged.
    if (!length || !speed || !delay) {
        ShowParameterError(this);
        return false;
    }
    if (*length != dataApp_.FeedLength() || *speed != dataApp_.FeedSpeed() || *delay != dataApp_.FeedDelayTime()) {
        dataApp_.FeedLength() = *length;
        dataApp_.FeedSpeed() = *speed;
        dataApp_.FeedDelayTime() = *delay;
        // Marked once for all three values, after they are assigned; an OK without a change skips
        // this and still closes the dialog.
        dataApp_.Technics().MarkModified(kFeedChangeLevel);
    }
    done(kOk);
    return true;
}

void COutputFeedDlg::Run() {
    // A window that already exists is used again; if it cannot be created, Run returns with
    // nothing changed.
    if (!IsCreated() && !Create()) return;
    ui::RunModal(*this);
}

}  // namespace machine
