#pragma once
// The options of a frame cut as the operator edits them (the "Cut Frame Options" dialog): four
// texts and how the dialog closed. The frame cut fills the texts, shows the dialog through the
// installed door and takes the texts back only when the operator chose Cut or Save.
#include <string>

namespace machine {

struct CutFrameFields {
    std::string power;         // "%.1f"
    std::string power2;        // "%.1f"
    std::string offsetLength;  // "%.2f"
    std::string speed;         // "%.1f"
};

enum class CutFrameAnswer { Cut, Save, Closed };

class CutFrameOptionsDialog {
public:
    virtual ~CutFrameOptionsDialog() = default;
    // Shows the dialog modally over the fields; edits them in place.
    virtual CutFrameAnswer Run(CutFrameFields& fields) = 0;
};

// Installed by the program (and by tests); not owned. Without one a frame cut does not start.
void SetCutFrameOptionsDialog(CutFrameOptionsDialog* dialog);
CutFrameOptionsDialog* GetCutFrameOptionsDialog();

}  // namespace machine
