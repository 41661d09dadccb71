#pragma once
// "Material size options" (template 146): the width and height of the sheet that the auto-cover
// calculation of the array output fills, shown first with the table's size. OK (button 3) takes
// them only when both hold a finite number; otherwise the refusal is shown and the dialog stays.
#include <optional>

#include "shell/localisation/TemplateDialog.h"

namespace kestrix {

struct MaterialSize {
    double width = 0;
    double height = 0;
};

class MaterialSizeDlg final : public shell::TemplateDialog {
public:
    static constexpr int kTemplate = 146;
    static constexpr int kWidthEdit = 233;
    static constexpr int kHeightEdit = 238;
    static constexpr int kOkButton = 3;

    MaterialSizeDlg(const MaterialSize& start, QWidget* parent);

    // The size after OK; nothing after Cancel.
    std::optional<MaterialSize> Ask();

protected:
    bool OnInitDialog() override;

private:
    void OnOK();
    // The size in the fields; nothing when one holds no number, which is refused on screen when
    // `showRefusal` is set.
    std::optional<MaterialSize> ReadFields(bool showRefusal);

    MaterialSize size_;
};

}  // namespace kestrix
