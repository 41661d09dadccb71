#pragma once
// The modeless "Processing Data" window that long operations show while they work on the
// user-interface thread: one line of text and a Cancel button that sets a flag the operation
// polls. The window stays alive only because the operation calls Pump between its steps.
//
// Use: create it on the heap, Create() and show it; set m_text (MakeProgressText) and Pump()
// every few steps; leave the loop when m_cancel is 1; at the end hide and delete it.
#include <cstdint>
#include <string>

#include "shell/localisation/ResourceManager.h"
#include "shell/localisation/TemplateDialog.h"

namespace shell {

// The template of the window and the numbers of its two controls. The installer carries a
// template of its own under other numbers.
struct ProcessingTemplate {
    int dialog;
    int messageControl;
    int cancelButton;
};

class CProcessingDlg : public TemplateDialog {
public:
    static constexpr int IDD = 30729;
    static constexpr int kMessageControl = 561;
    static constexpr int kCancelButton = 1191;
    static constexpr ProcessingTemplate kProgramTemplate{IDD, kMessageControl, kCancelButton};

    // localiser: the manager of the module that shows the window; its catalogue holds the
    // template.
    explicit CProcessingDlg(const ResourceManager& localiser, QWidget* parent = nullptr,
                            ProcessingTemplate layout = kProgramTemplate);

    // Shows m_text in the window, then dispatches the waiting events. Returns 1, or 0 when a
    // request to quit was met (it stays queued for the main loop). The cancel flag, not this
    // result, is what stops an operation.
    int Pump();
    // How many times a window of this kind was brought up to date (Pump) since the program
    // started: what the benchmarks of long operations count.
    static std::uint64_t Pumps() { return pumps_; }

    std::string m_text;
    // 1 once the operator asked to cancel (Cancel, Escape, or closing the window); never reset
    // by the window.
    int32_t m_cancel = 0;

protected:
    bool OnInitDialog() override;
    // Escape and the close box ask to cancel like the Cancel button; the window stays until
    // the operation hides it.
    void reject() override;

private:
    void OnCancel();

    const ResourceManager& localiser_;
    ProcessingTemplate layout_;
    static inline std::uint64_t pumps_ = 0;
};

}  // namespace shell
