#pragma once
// The list from which the operator picks one of several host installations found.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/localisation/TemplateDialog.h"

namespace setup {

class CChooseEditionDlg : public shell::TemplateDialog {
public:
    static constexpr int IDD = 129;
    static constexpr int kGroupFrame = 1021;
    static constexpr int kEditionList = 1001;
    static constexpr int kOkButton = 1006;
    static constexpr int kCancelButton = 1008;

    explicit CChooseEditionDlg(QWidget* parent = nullptr);

    // Filled by the caller before the dialog runs; each entry is offered trimmed.
    std::vector<std::string> m_strings;
    // 1 after Ok, 0 after Cancel.
    int32_t m_result = 0;
    // The list's selection at Ok; -1 when nothing was selected.
    int32_t m_chosen = 0;

protected:
    bool OnInitDialog() override;

private:
    void OnOk();
    void OnCancel();
};

// Runs the dialog on the names; the chosen index, or -1 after Cancel or for an index outside the
// list.
int ChooseFromList(const std::vector<std::string>& names);

// One of the host installations found, by their names: none gives -1, one is taken without a
// question, several go through the dialog.
template <typename Product>
int ChooseProduct(const std::vector<Product>& products) {
    if (products.size() <= 1) return products.empty() ? -1 : 0;
    std::vector<std::string> names;
    for (const Product& product : products) names.push_back(product.name);
    return ChooseFromList(names);
}

}  // namespace setup
