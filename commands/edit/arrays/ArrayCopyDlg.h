#pragma once
// The "Array copy options" dialog (template 174): rows and columns of the grid and the gaps
// between them, starting from 1, 1, 0 and 0 at every showing. An empty field keeps its starting
// value; a field that holds no finite number is refused and the dialog stays open. Counts take the
// whole part of the number typed.
#include <optional>

#include "shell/localisation/TemplateDialog.h"

namespace kestrix {

struct ArrayCopyRequest {
    double rows = 1;
    double columns = 1;
    double rowGap = 0.0;
    double columnGap = 0.0;
};

class ArrayCopyDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 174;
    static constexpr int kRowsEdit = 1021;
    static constexpr int kRowGapEdit = 1022;
    static constexpr int kColumnsEdit = 1020;
    static constexpr int kColumnGapEdit = 1023;

    explicit ArrayCopyDlg(QWidget* parent);

    // Runs the dialog; the request after OK, nothing after Cancel.
    std::optional<ArrayCopyRequest> Ask();

protected:
    bool OnInitDialog() override;

private:
    void OnOK();
    // The values of the edits; nothing when a field holds no number, which is refused on screen
    // when `showRefusal` is set.
    std::optional<ArrayCopyRequest> ReadFields(bool showRefusal);
};

}  // namespace kestrix
