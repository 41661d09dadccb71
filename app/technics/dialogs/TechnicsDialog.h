#pragma once
// What the technics dialogs and pages share: the main program's templates and texts, the
// localisation of the caption and the labelled controls, the button wiring, "Parameter error!",
// the gating of the advanced dialogs by UserHighConfige and the rule for second-laser powers.
//
// A modal dialog shows its bindings when it opens. Its OK reads them back: text that is no number
// is "Parameter error!"; unchanged values close it without a store (change flag stays); otherwise
// the dialog's range rule may refuse them with "Parameter error!" (the dialog stays open),
// the dialog may adjust them, and they are stored with change flag 2. Dialogs run through the
// modal door (platform/ui/ModalRunner.h) and never write settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/technics/dialogs/FieldBindings.h"
#include "app/technics/hooks/MotionRange.h"
#include "shell/localisation/TemplateDialog.h"
#include "shell/widgets/COptionPage.h"

namespace technics::dialogs {

// Caption texts of the messages.
inline constexpr int kLaserOutputCaption = 174;
inline constexpr int kKnifeCutCaption = 61521;
inline constexpr int kParameterErrorText = 61464;

const shell::ResourceCatalogue& TechnicsResources();

// "Parameter error!" with the caption text, information icon.
void ShowParameterError(QWidget* parent, int captionText);
// A warning of the text with the caption text.
void ShowWarning(QWidget* parent, int text, int captionText);

// The speeds and accelerations of a dialog or page, each with what it holds.
using MotionValues = std::vector<std::pair<MotionValue, double>>;
// True when each lies in what the card of the machine's main coordinate system runs (or there is
// none to ask); otherwise the first that does not is named with the range under the caption
// text, and false.
bool MotionValuesRunnable(QWidget* parent, const MotionValues& values, int captionText);

// UserHighConfige of the data-side application (its section "ApplicationSetting" when no
// laser data application runs) is not 0.
bool AdvancedOptionsAllowed();
// False only on a machine whose main coordinate system is a two-axis system with no second laser
// (OneAxisOverLapLength not above 0).
bool SecondLaserAvailable();

// Localises the caption and the controls of a built template.
void LocalizeTemplate(shell::TemplateDialog& dialog, const std::vector<int>& controls);
// Runs the handler when the button or check box is clicked.
void OnClicked(shell::TemplateDialog& dialog, int control, std::function<void()> handler);

// The path-order controls of the cut, pen and advanced cut dialogs: "Optimize" enables
// inner-to-outer and down-to-up, and down-to-up the block height; gap optimisation ticks the
// automatic direction and locks it. Controls numbered 0 are not there.
struct OrderControls {
    int original = 0;
    int optimize = 0;
    int innerToOuter = 0;
    int downToUp = 0;
    int blockHeight = 0;
    int gapOptimise = 0;
    int autoDirection = 0;
};
void ApplyOrderRules(const shell::TemplateDialog& dialog, const OrderControls& controls);
// Applies the rules again at each click of the controls they depend on.
void ConnectOrderRules(shell::TemplateDialog& dialog, const OrderControls& controls, std::function<void()> update);

struct DialogRules {
    int errorCaption = kLaserOutputCaption;
    int okButton = 1;
    int cancelButton = 2;
    // The range rule is applied before the values are compared with the fields.
    bool checkBeforeCompare = false;
    // Cancel sets the change flag back to 0 (a change made through "..." is not written).
    bool cancelClearsFlag = false;
};

class TechnicsDialog : public shell::TemplateDialog {
public:
    TechnicsDialog(int templateNumber, DialogRules rules, QWidget* parent);

    // Builds the window (once) and runs it through the modal door; the answer.
    int DoModal();

    std::int16_t changeFlag = 0;

protected:
    bool OnInitDialog() override;

    // The controls localised besides the caption.
    virtual std::vector<int> LocalisedControls() const = 0;
    virtual std::vector<FieldBinding> Bindings() = 0;
    // Fills the lists and connects the dialog's own buttons, before the fields are shown;
    // UpdateControls applies the enabling rules after them.
    virtual void ConnectControls() {}
    virtual void UpdateControls() {}
    // The range rule: false refuses the values.
    virtual bool Acceptable(const FieldValues&) const { return true; }
    // The values that the card runs as speeds or accelerations: one outside what it can run is
    // refused with the range, whether it changed or not.
    virtual MotionValues MotionValuesOf(const FieldValues&) const { return {}; }
    // Changes the values before they are stored (absolute values, limits).
    virtual void Adjust(FieldValues&) {}

    // Runs an advanced dialog and takes its change flag (used by "...").
    void RunAdvanced(TechnicsDialog& advanced);

private:
    void OnOk();
    void OnCancel();

    DialogRules rules_;
};

// A settings page of a process type: localises itself and connects its buttons when created,
// then loads its values (LoadPage).
class TechnicsPage : public shell::COptionPage {
public:
    TechnicsPage(int templateNumber, int errorCaption, QWidget* parent);

protected:
    bool OnInitDialog() override;
    virtual std::vector<int> LocalisedControls() const = 0;
    virtual void ConnectControls() {}
    // The controls' values, or none after "Parameter error!" has been shown.
    std::optional<FieldValues> TakeOrComplain(const std::vector<FieldBinding>& bindings);

    int errorCaption_;
};

}  // namespace technics::dialogs
